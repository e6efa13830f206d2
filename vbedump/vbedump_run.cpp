// VBEDUMP.COM's run: options, capture to VBEDUMP.BIN, mode test and EDID on request, report, summary, status.
#include "vbedump/vbedump_run.h"

#include "kit/bytes.h"
#include "kit/fatal.h"
#include "kit/new_file.h"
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

// Each file replaces its old one only once the whole run has written it;
// until then it waits under a temporary name (kit/new_file.h).
constexpr Bytes kCaptureName = "VBEDUMP.BIN";
constexpr Bytes kReportName = "VBEINFO.TXT";
constexpr Bytes kTestName = "VBETEST.TXT";
constexpr Bytes kEdidName = "EDID.BIN";
// VBETEST.TXT's verdict lines and warnings as they come, put together at the
// end; these two are never committed, only their temporary files are used.
constexpr Bytes kLinesName = "VBELINES.TXT";
constexpr Bytes kWarningsName = "VBEWARNS.TXT";
constexpr uint16_t kReadFault = 30;  // DOS "read fault": the file ended inside an entry

uint8_t controller[kControllerSize];
uint8_t info[kModeInfoSize];
CaptureTrailer trailer;
ModeTestText testText;
NewFile captureFile, edidFile, testFile, reportFile, linesFile, warningsFile;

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

// The capture as the mode test and the report read it back: the bytes the
// host reads.
struct CaptureReader {
    uint16_t handle;
    bool open;
};
CaptureReader reader;

// A file error ends the run; the reader is closed first, since DOS must not
// remove a file that is still open.
[[noreturn]] void Fail(uint16_t error, Bytes name) {
    if (reader.open) pc::fileClose(reader.handle);
    reader.open = false;
    FailFile(error, name);
}

const char* WrittenName(const NewFile& file) { return reinterpret_cast<const char*>(file.written.data); }

void Start(Bytes name, NewFile& file) {
    if (uint16_t error = StartNewFile(name, file)) Fail(error, name);
}

void Write(uint16_t handle, const void* data, uint16_t len, Bytes name) {
    uint16_t error;
    uint16_t done = pc::fileWrite(handle, data, len, error);
    if (error) Fail(error, name);
    if (done != len) Fail(DOS_ERROR_DISK_FULL, name);
}

void Shut(NewFile& file, Bytes name) {
    if (uint16_t error = ShutNewFile(file)) Fail(error, name);
}

void Commit(NewFile& file, Bytes name) {
    if (uint16_t error = CommitNewFile(file)) Fail(error, name);
}

void Read(uint16_t handle, void* data, uint16_t len, uint16_t& done) {
    uint16_t error;
    done = pc::fileRead(handle, data, len, error);
    if (error) Fail(error, kCaptureName);
}

void CloseReader() {
    if (!reader.open) return;
    reader.open = false;
    if (uint16_t error = pc::fileClose(reader.handle)) Fail(error, kCaptureName);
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
    Start(kCaptureName, captureFile);
    Write(captureFile.handle, controller, kControllerSize, kCaptureName);
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        if (ProbeMode(mode, info) != kAnswered) continue;
        Write(captureFile.handle, &mode, 2, kCaptureName);
        Write(captureFile.handle, info, kModeInfoSize, kCaptureName);
    }
    Shut(captureFile, kCaptureName);
}

void Rewind(void*) {
    CloseReader();
    if (uint16_t error = pc::fileOpen(WrittenName(captureFile), pc::kOpenRead, reader.handle))
        Fail(error, kCaptureName);
    reader.open = true;
    uint16_t done;
    Read(reader.handle, controller, kControllerSize, done);
    if (done != kControllerSize) Fail(kReadFault, kCaptureName);
}

bool Next(void*, uint16_t& number, uint8_t block[256]) {
    uint8_t word[2];
    uint16_t done;
    Read(reader.handle, word, 2, done);
    if (done == 0 || (done == 2 && ReadLe16(word) == 0xFFFF)) return false;
    uint16_t rest;
    Read(reader.handle, block, kModeInfoSize, rest);
    if (done != 2 || rest != kModeInfoSize) Fail(kReadFault, kCaptureName);
    number = ReadLe16(word);
    return true;
}

struct NamedFile {
    NewFile& file;
    Bytes name;
};

void WriteToNamed(void* context, const char* text, uint16_t len) {
    NamedFile& named = *static_cast<NamedFile*>(context);
    Write(named.file.handle, text, len, named.name);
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
    if (uint16_t error = pc::fileOpen(WrittenName(captureFile), pc::kOpenReadWrite, captureFile.handle))
        Fail(error, kCaptureName);
    captureFile.open = true;
    uint16_t done;
    do {
        Read(captureFile.handle, info, kModeInfoSize, done);
    } while (done == kModeInfoSize);
    uint8_t block[kTrailerHeadSize];
    PutTrailerHead(trailer, block);
    Write(captureFile.handle, block, kTrailerHeadSize, kCaptureName);
    for (uint16_t i = 0; i < trailer.count; ++i) {
        PutVerdict(trailer.verdicts[i], block);
        Write(captureFile.handle, block, kVerdictSize, kCaptureName);
    }
    Shut(captureFile, kCaptureName);
}

void CopyPiece(void* context, const TextSink& out) {
    NamedFile& piece = *static_cast<NamedFile*>(context);
    if (uint16_t error = pc::fileOpen(WrittenName(piece.file), pc::kOpenRead, piece.file.handle))
        Fail(error, piece.name);
    piece.file.open = true;
    uint16_t done;
    do {
        uint16_t error;
        done = pc::fileRead(piece.file.handle, info, kModeInfoSize, error);
        if (error) Fail(error, piece.name);
        out.write(out.context, reinterpret_cast<const char*>(info), done);
    } while (done == kModeInfoSize);
    piece.file.open = false;
    if (uint16_t error = pc::fileClose(piece.file.handle)) Fail(error, piece.name);
}

void RunModeTestToFile() {
    trailer.flags |= kTrailerTested;
    Start(kLinesName, linesFile);
    Start(kWarningsName, warningsFile);
    NamedFile lines = {linesFile, kLinesName}, warnings = {warningsFile, kWarningsName};
    testText = StartModeTestText(controller, TextSink{&lines, WriteToNamed}, TextSink{&warnings, WriteToNamed});
    ModeSource modes = {nullptr, Rewind, Next};
    if (!RunModeTests(controller, modes, VerdictSink{&trailer, KeepVerdict})) trailer.flags |= kTrailerEscaped;
    CloseReader();
    Shut(linesFile, kLinesName);
    Shut(warningsFile, kWarningsName);
    Start(kTestName, testFile);
    NamedFile text = {testFile, kTestName};
    WriteModeTestFile(controller, testText, TextCopy{&lines, CopyPiece}, TextCopy{&warnings, CopyPiece},
                      TextSink{&text, WriteToNamed});
    Shut(testFile, kTestName);
    DropNewFile(linesFile);
    DropNewFile(warningsFile);
}

void RunTests(const Choices& choices) {
    if (choices.edid) {
        trailer.flags |= kTrailerEdidAsked;
        ReadEdid(trailer);
        if (trailer.edidState == EDID_READ) {
            Start(kEdidName, edidFile);
            Write(edidFile.handle, trailer.edid, kEdidSize, kEdidName);
            Shut(edidFile, kEdidName);
        }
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
    trailer = CaptureTrailer{};  // the virtual PC runs it again and again in one process
    Choices choices = ReadChoices();
    if (!CaptureController(controller)) {
        Say("VESA not supported\r\n");
        pc::exitProgram(VBEDUMP_NO_VBE);
    }
    WriteCapture();
    bool trailing = choices.test || choices.edid;
    if (trailing) RunTests(choices);

    Start(kReportName, reportFile);
    Rewind(nullptr);
    ModeSource modes = {nullptr, Rewind, Next};
    NamedFile report = {reportFile, kReportName};
    ReportFacts facts = WriteCardReport(controller, modes, TextSink{&report, WriteToNamed}, trailing ? &trailer : nullptr);
    CloseReader();
    Shut(reportFile, kReportName);
    // Every file is whole and closed: now each replaces its old one.
    Commit(captureFile, kCaptureName);
    if (choices.edid && trailer.edidState == EDID_READ) Commit(edidFile, kEdidName);
    if (choices.test) Commit(testFile, kTestName);
    Commit(reportFile, kReportName);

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
