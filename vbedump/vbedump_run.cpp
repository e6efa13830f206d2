// VBEDUMP.COM's run: options, capture to VBEDUMP.BIN, mode test and EDID on request, report, summary, status.
#include "vbedump/vbedump_run.h"

#include "kit/bytes.h"
#include "kit/fatal.h"
#include "platform/pc.h"
#include "platform/capture/capture_layout.h"
#include "platform/capture/capture_trailer.h"
#include "vbedump/card_report.h"
#include "vbedump/edid.h"
#include "vbedump/mode_test.h"
#include "vbedump/mode_test_text.h"
#include "vbedump/vbe_capture.h"

using namespace capture;

namespace {

constexpr char kCaptureName[] = "VBEDUMP.BIN";
constexpr char kReportName[] = "VBEINFO.TXT";
constexpr char kTestName[] = "VBETEST.TXT";
constexpr char kEdidName[] = "EDID.BIN";
// VBETEST.TXT's verdict lines and warnings as they come, put together at the end.
constexpr char kLinesName[] = "VBETEST.$$1";
constexpr char kWarningsName[] = "VBETEST.$$2";
constexpr uint16_t kReadFault = 30;  // DOS "read fault": the file ended inside an entry

uint8_t controller[kControllerSize];
uint8_t info[kModeInfoSize];
CaptureTrailer trailer;
ModeTestText testText;

constexpr char kUsage[] =
    "VBEDUMP [/TEST] [/EDID]\r\n"
    "Writes the card's VBE answers to VBEDUMP.BIN and its report to VBEINFO.TXT.\r\n"
    "  /TEST  sets every supported graphics mode, checks its banked window, times\r\n"
    "         it and shows it for a second (Esc ends it); verdicts in VBETEST.TXT\r\n"
    "  /EDID  reads the monitor's EDID (VBE/DDC 4F15h) into EDID.BIN\r\n"
    "ERRORLEVEL: 0 a 640x480x8 mode exists, 1 no VBE, 2 no 640x480x8 mode,\r\n"
    "3 file error, 4 unknown option, 5 a mode failed /TEST\r\n";
constexpr uint8_t kStatusUsage = 4;

struct Choices {
    bool test, edid;
};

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
        uint16_t ax = ProbeMode(mode, info);
        if (ax == kAnswered || ax == kFailed) continue;
        if (count == 0) firstAx = ax;
        vary = vary || ax != firstAx;
        if (count < 0xFFFF) ++count;
    }
    WriteLe16(controller + kNoteOddFailures, count);
    WriteLe16(controller + kNoteOddFailureAx, firstAx);
    if (vary) controller[kNoteFlags] = static_cast<uint8_t>(controller[kNoteFlags] | kNoteOddFailuresVary);
}

void WriteCapture() {
    NoteOddFailures();
    uint16_t handle = Create(kCaptureName);
    Write(handle, controller, kControllerSize, kCaptureName);
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        if (ProbeMode(mode, info) != kAnswered) continue;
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
    if (done == 0 || (done == 2 && ReadLe16(word) == 0xFFFF)) return false;
    uint16_t rest;
    Read(file.handle, block, kModeInfoSize, rest);
    if (done != 2 || rest != kModeInfoSize) FailFile(kReadFault, kCaptureName);
    number = ReadLe16(word);
    return true;
}

void WriteToFile(void* context, const char* text, uint16_t len) {
    Write(*static_cast<uint16_t*>(context), text, len, kReportName);
}

void Say(Bytes text) { pc::textWrite(text.data, text.len); }

uint8_t Upper(char c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// Words of the command line, any case; /? shows the usage and ends.
Choices ReadChoices() {
    char tail[127];
    uint8_t len = pc::commandTail(tail, sizeof tail);
    Choices c = {false, false};
    for (uint8_t at = 0; at < len;) {
        if (tail[at] == ' ' || tail[at] == '\t') {
            ++at;
            continue;
        }
        uint8_t end = at;
        while (end < len && tail[end] != ' ' && tail[end] != '\t') ++end;
        TextBuf<16> word;
        for (uint8_t i = at; i < end && i - at < 16; ++i) word.put(Upper(tail[i]));
        if (end - at <= 16 && SameBytes(word.bytes(), "/TEST")) {
            c.test = true;
        } else if (end - at <= 16 && SameBytes(word.bytes(), "/EDID")) {
            c.edid = true;
        } else if (SameBytes(word.bytes(), "/?")) {
            Say(kUsage);
            pc::exitProgram(VBEDUMP_HAS_640x480x8);
        } else {
            TextBuf<80> line;
            line.put("Unknown option: ");
            for (uint8_t i = at; i < end && line.len < 76; ++i) line.put(static_cast<uint8_t>(tail[i]));
            line.put("\r\n");
            Say(line.bytes());
            Say(kUsage);
            pc::exitProgram(kStatusUsage);
        }
        at = end;
    }
    return c;
}

void KeepVerdict(void* context, const ModeVerdict& verdict) {
    CaptureTrailer& t = *static_cast<CaptureTrailer*>(context);
    if (t.count < kMostVerdicts) {
        t.verdicts[t.count++] = verdict;
    } else {
        t.flags |= kTrailerVerdictsCut;
    }
    PutVerdictText(testText, verdict);
}

// The trailing block goes after the entries: read to the end, then write on.
void AppendTrailer() {
    uint16_t handle;
    if (uint16_t error = pc::fileOpen(kCaptureName, pc::kOpenReadWrite, handle)) FailFile(error, kCaptureName);
    uint16_t done;
    do {
        Read(handle, info, kModeInfoSize, done);
    } while (done == kModeInfoSize);
    uint8_t block[kTrailerHeadSize];
    PutTrailerHead(trailer, block);
    Write(handle, block, kTrailerHeadSize, kCaptureName);
    for (uint16_t i = 0; i < trailer.count; ++i) {
        PutVerdict(trailer.verdicts[i], block);
        Write(handle, block, kVerdictSize, kCaptureName);
    }
    pc::fileClose(handle);
}

void WriteFile(const char* name, const void* data, uint16_t len) {
    uint16_t handle = Create(name);
    Write(handle, data, len, name);
    pc::fileClose(handle);
}

struct NamedFile {
    uint16_t handle;
    const char* name;
};

void WriteToNamed(void* context, const char* text, uint16_t len) {
    NamedFile& file = *static_cast<NamedFile*>(context);
    Write(file.handle, text, len, file.name);
}

void CopyFile(void* context, const TextSink& out) {
    const char* name = static_cast<const char*>(context);
    uint16_t handle, done;
    if (uint16_t error = pc::fileOpen(name, pc::kOpenRead, handle)) FailFile(error, Bytes(name, 11));
    do {
        uint16_t error;
        done = pc::fileRead(handle, info, kModeInfoSize, error);
        if (error) FailFile(error, Bytes(name, 11));
        out.write(out.context, reinterpret_cast<const char*>(info), done);
    } while (done == kModeInfoSize);
    pc::fileClose(handle);
}

void RunModeTestToFile() {
    trailer.flags |= kTrailerTested;
    NamedFile lines = {Create(kLinesName), kLinesName}, warnings = {Create(kWarningsName), kWarningsName};
    testText = StartModeTestText(controller, TextSink{&lines, WriteToNamed}, TextSink{&warnings, WriteToNamed});
    CaptureFile file = {0, false};
    ModeSource modes = {&file, Rewind, Next};
    if (!RunModeTests(controller, modes, VerdictSink{&trailer, KeepVerdict})) trailer.flags |= kTrailerEscaped;
    pc::fileClose(file.handle);
    pc::fileClose(lines.handle);
    pc::fileClose(warnings.handle);
    NamedFile text = {Create(kTestName), kTestName};
    WriteModeTestFile(controller, testText, TextCopy{const_cast<char*>(kLinesName), CopyFile},
                      TextCopy{const_cast<char*>(kWarningsName), CopyFile}, TextSink{&text, WriteToNamed});
    pc::fileClose(text.handle);
    pc::fileDelete(kLinesName);
    pc::fileDelete(kWarningsName);
}

void RunTests(const Choices& choices) {
    if (choices.edid) {
        trailer.flags |= kTrailerEdidAsked;
        ReadEdid(trailer);
        if (trailer.edidState == EDID_READ) WriteFile(kEdidName, trailer.edid, kEdidSize);
    }
    if (choices.test) RunModeTestToFile();
    AppendTrailer();
}

void SayTests(const Choices& choices) {
    ReportLine line;
    if (choices.test) {
        line.put("Mode test: ");
        PutTestTally(line, testText.tally);
        if (trailer.flags & kTrailerEscaped) line.put(" (ended by Esc)");
        line.put("\r\n");
        Say(line.bytes());
        line.clear();
    }
    if (!choices.edid) return;
    line.put("EDID: ");
    if (trailer.edidState == EDID_NO_DDC) {
        line.put("no DDC");
    } else if (trailer.edidState == EDID_READ_FAILED) {
        line.put("not read");
    } else {
        EdidFacts f = DecodeEdid(trailer.edid);
        if (!f.header) {
            line.put("no EDID header");
        } else if (f.sum != 0) {
            line.put("checksum wrong");
        } else {
            line.put(Bytes(f.maker, 3));
            line.put(' ');
            line.putHex(f.product);
            line.put("h, preferred ");
            line.putDecimal(f.preferredWidth);
            line.put('x');
            line.putDecimal(f.preferredHeight);
        }
    }
    line.put("\r\n");
    Say(line.bytes());
}

}  // namespace

void RunVbeDump() {
    Choices choices = ReadChoices();
    if (!CaptureController(controller)) {
        Say("VESA not supported\r\n");
        pc::exitProgram(VBEDUMP_NO_VBE);
    }
    WriteCapture();
    bool trailing = choices.test || choices.edid;
    if (trailing) RunTests(choices);

    CaptureFile file = {0, false};
    uint16_t report = Create(kReportName);
    Rewind(&file);
    ModeSource modes = {&file, Rewind, Next};
    TextSink sink = {&report, WriteToFile};
    ReportFacts facts = WriteCardReport(controller, modes, sink, trailing ? &trailer : nullptr);
    pc::fileClose(file.handle);
    pc::fileClose(report);

    // The card's line comes last: a boot loader shows VBEDUMP's last line as the card.
    SayTests(choices);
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
    if (!facts.mode640x480x8) pc::exitProgram(VBEDUMP_NO_640x480x8);
    pc::exitProgram(choices.test && testText.tally.failed ? VBEDUMP_MODE_FAILED : VBEDUMP_HAS_640x480x8);
}
