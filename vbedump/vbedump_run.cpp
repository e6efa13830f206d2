// VBEDUMP.COM's run: capture to VBEDUMP.BIN, report to VBEINFO.TXT, one summary line, an exit status.
#include "vbedump/vbedump_run.h"

#include "kit/bytes.h"
#include "kit/fatal.h"
#include "platform/pc.h"
#include "vbedump/capture_layout.h"
#include "vbedump/card_report.h"
#include "vbedump/vbe_capture.h"

using namespace capture;

namespace {

constexpr char kCaptureName[] = "VBEDUMP.BIN";
constexpr char kReportName[] = "VBEINFO.TXT";
constexpr uint16_t kReadFault = 30;  // DOS "read fault": the file ended inside an entry

uint8_t controller[kControllerSize];
uint8_t info[kModeInfoSize];

uint16_t Create(const char* name) {
    uint16_t handle;
    if (uint16_t error = pc::fileCreate(name, handle)) FailFile(error, Bytes(name, 11));
    return handle;
}

void Write(uint16_t handle, const void* data, uint16_t len, const char* name) {
    uint16_t error;
    uint16_t done = pc::fileWrite(handle, data, len, error);
    if (error) FailFile(error, Bytes(name, 11));
    if (done != len) FailFile(DOS_ERROR_DISK_FULL, Bytes(name, 11));
}

void Read(uint16_t handle, void* data, uint16_t len, uint16_t& done) {
    uint16_t error;
    done = pc::fileRead(handle, data, len, error);
    if (error) FailFile(error, kCaptureName);
}

// The controller block is written first, so a first round of questions
// notes the failures that did not come back as 014Fh.
void NoteOddFailures() {
    uint16_t count = 0, firstAx = 0;
    bool vary = false;
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        uint16_t ax = CaptureMode(mode, info);
        if (ax == kAnswered || ax == kFailed) continue;
        if (count == 0) firstAx = ax;
        vary = vary || ax != firstAx;
        if (count < 0xFFFF) ++count;
    }
    PutWord(controller + kNoteOddFailures, count);
    PutWord(controller + kNoteOddFailureAx, firstAx);
    if (vary) controller[kNoteFlags] = static_cast<uint8_t>(controller[kNoteFlags] | kNoteOddFailuresVary);
}

void WriteCapture() {
    NoteOddFailures();
    uint16_t handle = Create(kCaptureName);
    Write(handle, controller, kControllerSize, kCaptureName);
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        if (CaptureMode(mode, info) != kAnswered) continue;
        Write(handle, &mode, 2, kCaptureName);
        Write(handle, info, kModeInfoSize, kCaptureName);
    }
    pc::fileClose(handle);
}

// The report reads the modes back from VBEDUMP.BIN, so that it is built from
// exactly the bytes the host reads.
struct CaptureFile {
    uint16_t handle;
    bool open;
};

void Rewind(void* context) {
    CaptureFile& file = *static_cast<CaptureFile*>(context);
    if (file.open) pc::fileClose(file.handle);
    if (uint16_t error = pc::fileOpen(kCaptureName, pc::kOpenRead, file.handle)) FailFile(error, kCaptureName);
    file.open = true;
    uint16_t done;
    Read(file.handle, controller, kControllerSize, done);
    if (done != kControllerSize) FailFile(kReadFault, kCaptureName);
}

bool Next(void* context, uint16_t& number, uint8_t block[256]) {
    CaptureFile& file = *static_cast<CaptureFile*>(context);
    uint8_t word[2];
    uint16_t done;
    Read(file.handle, word, 2, done);
    if (done == 0) return false;
    uint16_t rest;
    Read(file.handle, block, kModeInfoSize, rest);
    if (done != 2 || rest != kModeInfoSize) FailFile(kReadFault, kCaptureName);
    number = Word(word);
    return true;
}

void WriteToFile(void* context, const char* text, uint16_t len) {
    Write(*static_cast<uint16_t*>(context), text, len, kReportName);
}

void Say(Bytes text) { pc::textWrite(text.data, text.len); }

}  // namespace

void RunVbeDump() {
    if (!CaptureController(controller)) {
        Say("VESA not supported\r\n");
        pc::exitProgram(VBEDUMP_NO_VBE);
    }
    WriteCapture();

    CaptureFile file = {0, false};
    uint16_t report = Create(kReportName);
    Rewind(&file);
    ModeSource modes = {&file, Rewind, Next};
    TextSink sink = {&report, WriteToFile};
    ReportFacts facts = WriteCardReport(controller, modes, sink);
    pc::fileClose(file.handle);
    pc::fileClose(report);

    TextBuf<96> line;
    line.put("VBE ");
    line.putHex(facts.version >> 8);
    line.put('.');
    line.putHex(facts.version & 0xFF);
    line.put(", ");
    line.putDecimal(facts.memoryKb);
    line.put(" KB, ");
    line.putDecimal(facts.modes);
    line.put(" modes, 640x480x8: ");
    if (facts.mode640x480x8) {
        line.putHex(facts.mode640x480x8);
        line.put('h');
    } else {
        line.put("none");
    }
    line.put("\r\n");
    Say(line.bytes());
    pc::exitProgram(facts.mode640x480x8 ? VBEDUMP_HAS_640x480x8 : VBEDUMP_NO_640x480x8);
}
