// VBEDUMP.COM's run: options, capture to VBEDUMP.BIN, mode test and EDID on request, report, summary, status.
#include "vbedump/vbedump_run.h"

#include "kit/bytes.h"
#include "kit/fatal.h"
#include "kit/new_file.h"
#include "platform/capture/capture_layout.h"
#include "platform/capture/capture_trailer.h"
#include "platform/pc.h"
#include "vbedump/card_report.h"
#include "vbedump/edid.h"
#include "vbedump/mode_test.h"
#include "vbedump/mode_test_text.h"
#include "vbedump/vbe_capture.h"

using namespace capture;

namespace {

// Each file replaces its old one only once the whole run has written it;
// until then it waits under a temporary name (kit/new_file.h).
constexpr Bytes CAPTURE_NAME = "VBEDUMP.BIN";
constexpr Bytes REPORT_NAME = "VBEINFO.TXT";
constexpr Bytes TEST_NAME = "VBETEST.TXT";
constexpr Bytes EDID_NAME = "EDID.BIN";
// VBETEST.TXT's verdict lines and warnings as they come, put together at the
// end; these two are never committed, only their temporary files are used.
constexpr Bytes LINES_NAME = "VBELINES.TXT";
constexpr Bytes WARNINGS_NAME = "VBEWARNS.TXT";
constexpr uint16_t READ_FAULT = 30;  // DOS "read fault": the file ended inside an entry

// Filled by CaptureController, then overwritten by each Rewind with the block read back from the
// capture, so the tests and the report work from the file's bytes.
uint8_t controller[CONTROLLER_SIZE];
// Shared scratch: ProbeMode's answer while capturing, later the copy buffer of AppendTrailer and
// CopyPiece. Nothing may rely on its contents across those calls.
uint8_t info[MODE_INFO_SIZE];
CaptureTrailer trailer;
ModeTestText testText;
NewFile captureFile, edidFile, testFile, reportFile, linesFile, warningsFile;

constexpr char USAGE[] = "VBEDUMP [/TEST] [/EDID]\r\n"
                         "Writes the card's VBE answers to VBEDUMP.BIN and its report to VBEINFO.TXT.\r\n"
                         "  /TEST  sets every supported graphics mode, checks its banked window, times\r\n"
                         "         it and shows it for a second (Esc ends it); verdicts in VBETEST.TXT\r\n"
                         "  /EDID  reads the monitor's EDID (VBE/DDC 4F15h) into EDID.BIN\r\n"
                         "ERRORLEVEL: 0 a 640x480x8 mode exists, 1 no VBE, 2 no 640x480x8 mode,\r\n"
                         "3 file error, 4 unknown option, 5 a mode failed /TEST\r\n";
// Must stay apart from the values of VbeDumpStatus and from 3, the status of a file error.
constexpr uint8_t STATUS_USAGE = 4;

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
    // The result of this close is dropped on purpose, so that the first error is the one reported.
    if (reader.open) pc::FileClose(reader.handle);
    reader.open = false;
    FailFile(error, name);
}

// The length is dropped here, so the bytes must end in a zero for the open call to find the end of
// the name.
const char* WrittenName(const NewFile& file) { return reinterpret_cast<const char*>(file.written.data); }

void Start(Bytes name, NewFile& file) {
    if (uint16_t error = StartNewFile(name, file)) Fail(error, name);
}

// DOS reports a full disk as a short count without an error code, so the count is checked too and
// turned into an error of its own.
void Write(uint16_t handle, const void* data, uint16_t len, Bytes name) {
    uint16_t error;
    uint16_t done = pc::FileWrite(handle, data, len, error);
    if (error) Fail(error, name);
    if (done != len) Fail(DOS_ERROR_DISK_FULL, name);
}

void Shut(NewFile& file, Bytes name) {
    if (uint16_t error = ShutNewFile(file)) Fail(error, name);
}

void Commit(NewFile& file, Bytes name) {
    if (uint16_t error = CommitNewFile(file)) Fail(error, name);
}

// A short count is not an error here; done tells the caller, who decides whether it means the end
// of the file or a broken entry.
void Read(uint16_t handle, void* data, uint16_t len, uint16_t& done) {
    uint16_t error;
    done = pc::FileRead(handle, data, len, error);
    if (error) Fail(error, CAPTURE_NAME);
}

void CloseReader() {
    if (!reader.open) return;
    // Cleared before the close: if the close fails, Fail must not close the same handle a second
    // time.
    reader.open = false;
    if (uint16_t error = pc::FileClose(reader.handle)) Fail(error, CAPTURE_NAME);
}

// The controller block is written first, so a first round of questions
// notes the failures that did not come back as 014Fh.
void NoteOddFailures() {
    // Example: odd answers 0100h, 0100h and 024Fh leave count 3, firstAx 0100h and vary true.
    // Without odd answers all three stay zero and the flag is not set.
    uint16_t count = 0, firstAx = 0;
    bool vary = false;
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        uint16_t ax = ProbeMode(mode, info);
        if (ax == ANSWERED || ax == FAILED) continue;
        if (count == 0) firstAx = ax;
        vary = vary || ax != firstAx;
        // Stops at FFFFh instead of wrapping to 0, which would read as no odd failures and let
        // firstAx be overwritten.
        if (count < 0xFFFF) ++count;
    }
    WriteLe16(controller + NOTE_ODD_FAILURES, count);
    WriteLe16(controller + NOTE_ODD_FAILURE_AX, firstAx);
    if (vary) controller[NOTE_FLAGS] = static_cast<uint8_t>(controller[NOTE_FLAGS] | NOTE_ODD_FAILURES_VARY);
}

// Layout: the controller block, then for each answered mode its number as a 16-bit word and its
// information block. With a 512-byte controller block and 256-byte mode blocks, three answered
// modes make 512 + 3 * 258 = 1286 bytes. Next depends on this order.
void WriteCapture() {
    NoteOddFailures();
    Start(CAPTURE_NAME, captureFile);
    Write(captureFile.handle, controller, CONTROLLER_SIZE, CAPTURE_NAME);
    uint16_t mode = 0;
    for (bool first = true; NextModeToAsk(controller, first, mode); first = false) {
        if (ProbeMode(mode, info) != ANSWERED) continue;
        Write(captureFile.handle, &mode, 2, CAPTURE_NAME);
        Write(captureFile.handle, info, MODE_INFO_SIZE, CAPTURE_NAME);
    }
    Shut(captureFile, CAPTURE_NAME);
}

// Starts a pass over the capture: closes an earlier pass if one is open, opens the file afresh and
// reloads the controller block, which leaves the file position at the first mode entry. It must
// run before Next. The context is unused because the reader is global.
void Rewind(void*) {
    CloseReader();
    if (uint16_t error = pc::FileOpen(WrittenName(captureFile), pc::OPEN_READ, reader.handle))
        Fail(error, CAPTURE_NAME);
    reader.open = true;
    uint16_t done;
    Read(reader.handle, controller, CONTROLLER_SIZE, done);
    if (done != CONTROLLER_SIZE) Fail(READ_FAULT, CAPTURE_NAME);
}

// Gives one mode entry per call. The list ends cleanly at the end of the file or at the word
// FFFFh, which no entry's block may follow. A single leftover byte or a short block is a read
// fault, not an end.
bool Next(void*, uint16_t& number, uint8_t block[256]) {
    uint8_t word[2];
    uint16_t done;
    Read(reader.handle, word, 2, done);
    if (done == 0 || (done == 2 && ReadLe16(word) == 0xFFFF)) return false;
    uint16_t rest;
    Read(reader.handle, block, MODE_INFO_SIZE, rest);
    if (done != 2 || rest != MODE_INFO_SIZE) Fail(READ_FAULT, CAPTURE_NAME);
    number = ReadLe16(word);
    return true;
}

// Pairs a file with the name to show in errors, as the context of a text sink. It holds a
// reference, so the handle is looked up at each write and the file must outlive the sink.
struct NamedFile {
    NewFile& file;
    Bytes name;
};

void WriteToNamed(void* context, const char* text, uint16_t len) {
    NamedFile& named = *static_cast<NamedFile*>(context);
    Write(named.file.handle, text, len, named.name);
}

void Say(Bytes text) { pc::TextWrite(text.data, text.len); }

uint8_t Upper(char c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// Words of the command line, any case; /? shows the usage and ends.
Choices ReadChoices() {
    char tail[127];
    uint8_t len = pc::CommandTail(tail, sizeof tail);
    Choices c = {false, false};
    for (uint8_t at = 0; at < len;) {
        if (tail[at] == ' ' || tail[at] == '\t') {
            ++at;
            continue;
        }
        uint8_t end = at;
        while (end < len && tail[end] != ' ' && tail[end] != '\t') ++end;
        TextBuf<16> word;
        // A longer word is cut to the buffer's 16 characters; the length tests below look at the
        // full word.
        for (uint8_t i = at; i < end && i - at < 16; ++i) word.Put(Upper(tail[i]));
        if (end - at <= 16 && SameBytes(word.AsBytes(), "/TEST")) {
            c.test = true;
        } else if (end - at <= 16 && SameBytes(word.AsBytes(), "/EDID")) {
            c.edid = true;
        } else if (SameBytes(word.AsBytes(), "/?")) {
            Say(USAGE);
            pc::ExitProgram(VBEDUMP_HAS_640x480x8);
        } else {
            TextBuf<80> line;
            line.Put("Unknown option: ");
            // The prefix takes 16 characters, so up to 60 of the word fit before the limit of 76,
            // which leaves room in the 80 for the line end.
            for (uint8_t i = at; i < end && line.len < 76; ++i) line.Put(static_cast<uint8_t>(tail[i]));
            line.Put("\r\n");
            Say(line.AsBytes());
            Say(USAGE);
            pc::ExitProgram(STATUS_USAGE);
        }
        at = end;
    }
    return c;
}

// Called for each verdict as the test runs. Once the trailer's table is full, further verdicts
// only set the cut flag there, but their text is still written.
void KeepVerdict(void* context, const ModeVerdict& verdict) {
    CaptureTrailer& t = *static_cast<CaptureTrailer*>(context);
    if (t.count < MOST_VERDICTS) {
        t.verdicts[t.count++] = verdict;
    } else {
        t.flags |= TRAILER_VERDICTS_CUT;
    }
    PutVerdictText(testText, verdict);
}

// The trailing block goes after the entries: read to the end, then write on.
void AppendTrailer() {
    if (uint16_t error = pc::FileOpen(WrittenName(captureFile), pc::OPEN_READ_WRITE, captureFile.handle))
        Fail(error, CAPTURE_NAME);
    captureFile.open = true;
    uint16_t done;
    // Reads in blocks until one comes back short, which puts the position at the end of the file.
    // For 1286 bytes that is five reads of 256 and one of 6; a file that is an exact multiple ends
    // with a read of 0.
    do {
        Read(captureFile.handle, info, MODE_INFO_SIZE, done);
    } while (done == MODE_INFO_SIZE);
    uint8_t block[TRAILER_HEAD_SIZE];
    PutTrailerHead(trailer, block);
    Write(captureFile.handle, block, TRAILER_HEAD_SIZE, CAPTURE_NAME);
    for (uint16_t i = 0; i < trailer.count; ++i) {
        PutVerdict(trailer.verdicts[i], block);
        Write(captureFile.handle, block, VERDICT_SIZE, CAPTURE_NAME);
    }
    Shut(captureFile, CAPTURE_NAME);
}

// Copies one finished temporary file into the sink. The file must have been shut before, since it
// is opened again by name and its handle field is reused.
void CopyPiece(void* context, const TextSink& out) {
    NamedFile& piece = *static_cast<NamedFile*>(context);
    if (uint16_t error = pc::FileOpen(WrittenName(piece.file), pc::OPEN_READ, piece.file.handle))
        Fail(error, piece.name);
    piece.file.open = true;
    uint16_t done;
    do {
        uint16_t error;
        done = pc::FileRead(piece.file.handle, info, MODE_INFO_SIZE, error);
        if (error) Fail(error, piece.name);
        out.write(out.context, reinterpret_cast<const char*>(info), done);
    } while (done == MODE_INFO_SIZE);
    piece.file.open = false;
    if (uint16_t error = pc::FileClose(piece.file.handle)) Fail(error, piece.name);
}

void RunModeTestToFile() {
    trailer.flags |= TRAILER_TESTED;
    Start(LINES_NAME, linesFile);
    Start(WARNINGS_NAME, warningsFile);
    // The sinks point at these locals, so no text may go through them after this function returns;
    // later code uses only the tally of testText.
    NamedFile lines = {linesFile, LINES_NAME}, warnings = {warningsFile, WARNINGS_NAME};
    testText = StartModeTestText(controller, TextSink{&lines, WriteToNamed}, TextSink{&warnings, WriteToNamed});
    ModeSource modes = {nullptr, Rewind, Next};
    if (!RunModeTests(controller, modes, VerdictSink{&trailer, KeepVerdict})) trailer.flags |= TRAILER_ESCAPED;
    // The test may stop midway through the list with the capture still open, and AppendTrailer
    // opens the same file for writing next.
    CloseReader();
    Shut(linesFile, LINES_NAME);
    Shut(warningsFile, WARNINGS_NAME);
    Start(TEST_NAME, testFile);
    NamedFile text = {testFile, TEST_NAME};
    WriteModeTestFile(controller, testText, TextCopy{&lines, CopyPiece}, TextCopy{&warnings, CopyPiece},
                      TextSink{&text, WriteToNamed});
    Shut(testFile, TEST_NAME);
    // Dropped only now, because WriteModeTestFile copies both through CopyPiece.
    DropNewFile(linesFile);
    DropNewFile(warningsFile);
}

// The trailer is appended last, after the EDID and the mode test have filled in its flags, states
// and verdicts.
void RunTests(const Choices& choices) {
    if (choices.edid) {
        trailer.flags |= TRAILER_EDID_ASKED;
        ReadEdid(trailer);
        // A block that was read is kept as it came; its header and checksum are judged only in
        // SayTests.
        if (trailer.edidState == EDID_READ) {
            Start(EDID_NAME, edidFile);
            Write(edidFile.handle, trailer.edid, EDID_SIZE, EDID_NAME);
            Shut(edidFile, EDID_NAME);
        }
    }
    if (choices.test) RunModeTestToFile();
    AppendTrailer();
}

void SayTests(const Choices& choices) {
    ReportLine line;
    if (choices.test) {
        line.Put("Mode test: ");
        PutTestTally(line, testText.tally);
        if (trailer.flags & TRAILER_ESCAPED) line.Put(" (ended by Esc)");
        line.Put("\r\n");
        Say(line.AsBytes());
        line.Clear();
    }
    if (!choices.edid) return;
    line.Put("EDID: ");
    if (trailer.edidState == EDID_NO_DDC) {
        line.Put("no DDC");
    } else if (trailer.edidState == EDID_READ_FAILED) {
        line.Put("not read");
    } else {
        EdidFacts f = DecodeEdid(trailer.edid);
        if (!f.header) {
            line.Put("no EDID header");
        } else if (f.sum != 0) {
            line.Put("checksum wrong");
        } else {
            line.Put(Bytes(f.maker, 3));
            line.Put(' ');
            line.PutHex(f.product);
            line.Put("h, preferred ");
            line.PutDecimal(f.preferredWidth);
            line.Put('x');
            line.PutDecimal(f.preferredHeight);
        }
    }
    line.Put("\r\n");
    Say(line.AsBytes());
}

}  // namespace

// Captures first, then runs the requested tests, then builds the report from the capture file, and
// only then commits the files and prints the summary. The order matters: the report reads the file
// after the trailer is on it, and the commits need every file shut.
void RunVbeDump() {
    trailer = CaptureTrailer{};  // the virtual PC runs it again and again in one process
    Choices choices = ReadChoices();
    if (!CaptureController(controller)) {
        Say("VESA not supported\r\n");
        pc::ExitProgram(VBEDUMP_NO_VBE);
    }
    WriteCapture();
    bool trailing = choices.test || choices.edid;
    if (trailing) RunTests(choices);

    Start(REPORT_NAME, reportFile);
    Rewind(nullptr);
    ModeSource modes = {nullptr, Rewind, Next};
    NamedFile report = {reportFile, REPORT_NAME};
    ReportFacts facts =
        WriteCardReport(controller, modes, TextSink{&report, WriteToNamed}, trailing ? &trailer : nullptr);
    CloseReader();
    Shut(reportFile, REPORT_NAME);
    // Every file is whole and closed: now each replaces its old one.
    Commit(captureFile, CAPTURE_NAME);
    // The conditions here must match those under which RunTests started the files; otherwise a
    // file that was never written would be committed.
    if (choices.edid && trailer.edidState == EDID_READ) Commit(edidFile, EDID_NAME);
    if (choices.test) Commit(testFile, TEST_NAME);
    Commit(reportFile, REPORT_NAME);

    // The card's line comes last: a boot loader shows VBEDUMP's last line as the card.
    SayTests(choices);
    TextBuf<96> line;
    line.Put("VBE ");
    // The version holds the major number in the high byte and the minor in the low byte, in BCD,
    // so hex output shows the right digits: 0200h gives 2 and 0.
    line.PutHex(facts.version >> 8);
    line.Put('.');
    line.PutHex(facts.version & 0xFF);
    line.Put(", ");
    line.PutDecimal(facts.memoryKb);
    line.Put(" KB, ");
    line.PutDecimal(facts.modes);
    line.Put(" modes, 640x480x8: ");
    // Zero stands for no such mode, both here and in the exit status below.
    if (facts.mode640x480x8) {
        line.PutHex(facts.mode640x480x8);
        line.Put('h');
    } else {
        line.Put("none");
    }
    line.Put("\r\n");
    Say(line.AsBytes());
    if (!facts.mode640x480x8) pc::ExitProgram(VBEDUMP_NO_640x480x8);
    // The tally counts only with /TEST: testText is not reset at the start of a run and may hold
    // the figures of an earlier one.
    pc::ExitProgram(choices.test && testText.tally.failed ? VBEDUMP_MODE_FAILED : VBEDUMP_HAS_640x480x8);
}
