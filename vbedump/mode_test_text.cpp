// The mode test as text: VBETEST.TXT, and the same lines in the card report.
#include "vbedump/mode_test_text.h"

#include "platform/capture/capture_layout.h"
#include "vbedump/check_window.h"
#include "vbedump/mode_timing.h"
#include "vbedump/report_line.h"

namespace {

// One plane's bytes rounded up to whole KB, then times the planes: in a planar mode pitch covers a
// single plane and bpp is the number of planes. Pitch 100 and height 600 at 4 planes give 61023 /
// 1024 = 59, times 4 = 236 KB.
uint32_t NeededKb(const ModeVerdict& v) {
    return (uint32_t{v.pitch} * v.height + 1023) / 1024 * (v.model == capture::MODEL_PLANAR ? v.bpp : 1);
}

// The other answers are no failure: a mode may have no frame buffer at all, and LFB_NOT_TRIED is
// what a skipped or unset mode keeps.
bool LfbFailed(const ModeVerdict& v) {
    return v.lfb == LFB_SET_REFUSED || v.lfb == LFB_READBACK_DIFFERS || v.lfb == LFB_WINDOW_DISAGREES ||
           v.lfb == LFB_MOVE_FAILED;
}

// WINDOW_NOT_TRIED is let through because a mode whose set failed keeps it; that failure is
// already told by v.set.
bool WindowFailed(const ModeVerdict& v) { return !(mode_test::WindowPassed(v.window) || v.window == WINDOW_NOT_TRIED); }

// A null pointer or a single bank leaves nothing to compare, so neither counts against the mode.
bool WinfuncFailed(const ModeVerdict& v) { return v.winfunc == WINFUNC_DIFFERS || v.winfunc == WINFUNC_BREAKS_STACK; }

// TEST_SKIP_TOO_LARGE counts as a failure although nothing was set, since the BIOS listed a mode
// the card has no room for. The other skips are not failures, so the caller has to tell them from
// passes by the outcome.
bool Failed(const ModeVerdict& v) {
    if (v.outcome == TEST_SKIP_TOO_LARGE) return true;
    if (v.outcome != TEST_TRIED) return false;
    return v.set != SET_OK || WindowFailed(v) || LfbFailed(v) || WinfuncFailed(v);
}

void PutHexValue(ReportLine& line, uint32_t value) {
    line.PutHex(value);
    line.Put('h');
}

// lfbDetail changes its meaning with the verdict: an answer for a refused set, a place for the two
// mismatches, an AH value for a failed move. LFB_NOT_TRIED writes nothing, so the caller puts no
// separator before it.
void PutLfb(ReportLine& line, const ModeVerdict& v) {
    switch (v.lfb) {
        case LFB_OK: line.Put("lfb ok"); break;
        case LFB_NONE: line.Put("no lfb"); break;
        case LFB_VGA_NUMBER: line.Put("no lfb for a VGA number"); break;
        case LFB_SET_REFUSED:
            line.Put("lfb set refused (");
            PutHexValue(line, v.lfbDetail);
            line.Put(')');
            break;
        case LFB_READBACK_DIFFERS:
            line.Put("lfb readback differs at ");
            PutHexValue(line, v.lfbDetail);
            break;
        case LFB_WINDOW_DISAGREES:
            line.Put("lfb and window disagree at ");
            PutHexValue(line, v.lfbDetail);
            break;
        case LFB_MOVE_FAILED:
            line.Put("lfb block move fails (AH=");
            PutHexValue(line, v.lfbDetail);
            line.Put(')');
            break;
        default: break;
    }
}

void PutWinfunc(ReportLine& line, const ModeVerdict& v) {
    switch (v.winfunc) {
        case WINFUNC_OK: line.Put("winfunc ok"); break;
        case WINFUNC_NULL: line.Put("winfunc null"); break;
        case WINFUNC_DIFFERS: line.Put("winfunc differs from 4F05h"); break;
        case WINFUNC_BREAKS_STACK: line.Put("winfunc takes a word too many off the stack"); break;
        case WINFUNC_ONE_BANK: line.Put("winfunc one bank"); break;
        default: break;
    }
}

// "; winfunc ok, lfb ok": the window function's and the frame buffer's
// checks, where they were tried.
void PutChecks(ReportLine& line, const ModeVerdict& v) {
    // Whichever check comes first opens with "; " and a second one follows with ", ", so a line
    // with the frame buffer check alone still reads "; lfb ok".
    bool tried = v.winfunc != WINFUNC_NOT_TRIED;
    if (tried) {
        line.Put("; ");
        PutWinfunc(line, v);
    }
    if (v.lfb == LFB_NOT_TRIED) return;
    line.Put(tried ? Bytes(", ") : Bytes("; "));
    PutLfb(line, v);
}

void PutSize(ReportLine& line, const ModeVerdict& v) {
    line.PutDecimal(v.width);
    line.Put('x');
    line.PutDecimal(v.height);
    line.Put('x');
    line.PutDecimal(v.bpp);
}

// Also used by PutWarnings for the modes that are too large, so the words have to read well after
// "listed as supported, but " as well as after "skipped: ".
void PutSkipReason(ReportLine& line, const ModeVerdict& v, uint32_t memoryKb) {
    switch (v.outcome) {
        case TEST_SKIP_UNSUPPORTED: line.Put("not supported (attribute bit 0 clear)"); break;
        case TEST_SKIP_TEXT: line.Put("text mode"); break;
        case TEST_SKIP_DEPTH:
            line.PutDecimal(v.bpp);
            // Both arms are made Bytes first: on two literals of different sizes ?: would yield a
            // bare char pointer, which no longer carries the length.
            line.Put(v.bpp == 1 ? Bytes(" bit per pixel") : Bytes(" bits per pixel"));
            break;
        case TEST_SKIP_TOO_LARGE:
            line.Put("needs ");
            line.PutDecimal(NeededKb(v));
            line.Put(" KB, the card has ");
            line.PutDecimal(memoryKb);
            line.Put(" KB");
            break;
        case TEST_SKIP_NO_WINDOW: line.Put("no banked window"); break;
        case TEST_SKIP_SIZE_UNKNOWN: line.Put("size unknown"); break;
        case TEST_SKIP_SAME:
            line.Put("same answer as ");
            // For this outcome setDetail is no BIOS answer but the lower mode number that CopyOf
            // found.
            PutModeNumber(line, v.setDetail);
            break;
        case TEST_SKIP_FIXED_WINDOW: line.Put("the window does not move and the page is larger"); break;
        // Stands for TEST_SKIP_ESC; an outcome added without a case of its own would be reported
        // as Esc too.
        default: line.Put("Esc ended the test"); break;
    }
}

void PutSkip(ReportLine& line, const ModeVerdict& v, uint32_t memoryKb) {
    line.Put("skipped: ");
    PutSkipReason(line, v, memoryKb);
}

// setDetail is the AX of 4F02h when the set was refused. Otherwise it is the BX of 4F03h, or its
// AX if that call itself did not answer.
void PutSetFailure(ReportLine& line, const ModeVerdict& v) {
    if (v.set == SET_REFUSED) {
        line.Put("set fails: 4F02h answers AX=");
    } else {
        line.Put("set wrong: 4F03h gives ");
    }
    // Pads to four hex digits: 14Fh has nothing above bit 11, so one '0' goes first and it reads
    // 014Fh. The loop ends before shift 0 because PutHex writes at least one digit itself, even
    // for 0.
    for (uint16_t shift = 12; shift > 0 && (v.setDetail >> shift) == 0; shift -= 4) line.Put('0');
    line.PutHex(v.setDetail);
    line.Put('h');
}

// v.bank is a bank position for a mismatch or a refusal, but the mode's granularity in KB for
// WINDOW_BAD_GRANULARITY, where TestMode stores it.
void PutWindow(ReportLine& line, const ModeVerdict& v) {
    switch (v.window) {
        case WINDOW_OK: line.Put("window ok"); break;
        case WINDOW_OK_READ_B: line.Put("window ok, read through B"); break;
        case WINDOW_OK_WRITE_B: line.Put("window ok, written through B"); break;
        case WINDOW_OK_FIXED: line.Put("window ok, not relocatable"); break;
        case WINDOW_UNMOVED: line.Put("window ok unmoved, 4F05h does not move it"); break;
        case WINDOW_DIFFERS:
            line.Put("readback differs at bank ");
            line.PutDecimal(v.bank);
            break;
        case WINDOW_NOT_READABLE: line.Put("window not readable"); break;
        case WINDOW_NOT_WRITABLE: line.Put("window not writable"); break;
        case WINDOW_REFUSED:
            line.Put("4F05h refuses bank ");
            line.PutDecimal(v.bank);
            break;
        case WINDOW_BAD_GRANULARITY:
            line.Put("granularity ");
            line.PutDecimal(v.bank);
            line.Put(" KB unusable");
            break;
        default: line.Put("window not tried"); break;
    }
}

// Bytes x 1193182 / counts / 100000, in 32 bits: both halved until the
// bytes fit 18 bits, which keeps four significant digits.
uint32_t TenthsOfMBs(uint32_t bytes, uint32_t counts) {
    // Halving both keeps their ratio; counts > 1 keeps the divisor from being halved to 0. A
    // counts of 0 on entry would still divide by zero, so callers test for it and write '-'
    // instead.
    while (bytes >= 0x40000 && counts > 1) {
        bytes >>= 1;
        counts >>= 1;
    }
    // 11932 / 1000 stands for 1193182 / 100000, and 262143 x 11932 = 3127890276 still fits 32
    // bits. 307200 bytes in 11932 counts (10 ms) are halved once to 153600 and 5966, which gives
    // 307, written as 30.7.
    return bytes * 11932 / counts / 1000;
}

// Set time in ms, the write speed in MB/s (millions of bytes), one 4F05h call in us.
void PutFigures(ReportLine& line, const ModeVerdict& v) {
    line.Put(" | set ");
    // The clock runs at 1193182 counts a second, so 1193 counts are a millisecond and the factor
    // 10 gives tenths: 59650 counts become 500, written as 50.0.
    PutTenths(line, v.setCounts * 10 / 1193);
    line.Put(" ms");
    // TimeWrites sets fillBytes only once the whole page is written, so a bank switch refused
    // midway leaves 0 and the line ends with the set time.
    if (v.window == WINDOW_NOT_TRIED || v.fillBytes == 0) return;
    line.Put(", ");
    if (v.fillCounts == 0) {
        line.Put('-');
    } else {
        PutTenths(line, TenthsOfMBs(v.fillBytes, v.fillCounts));
    }
    line.Put(" MB/s, 4F05h ");
    // Stays 0 for a window that is used without 4F05h, where TimeWrites returns before timing any
    // call.
    if (v.bankCounts == 0) {
        line.Put('-');
        return;
    }
    // One count is 0.8381 us, or 8.381 tenths. 1600 counts for the 16 calls make 100 each, then
    // 838, written as 83.8. Dividing by the calls first keeps the product small at the cost of a
    // fraction of a count.
    PutTenths(line, v.bankCounts / mode_test::BANK_CALLS_TIMED * 8381 / 1000);
    line.Put(" us");
}

// One WinFuncPtr call in us, the frame buffer's write speed.
void PutCheckFigures(ReportLine& line, const ModeVerdict& v) {
    if (v.winfunc == WINFUNC_OK || v.winfunc == WINFUNC_DIFFERS) {
        line.Put(", winfunc ");
        if (v.winfuncCounts == 0) {
            line.Put('-');
        } else {
            PutTenths(line, v.winfuncCounts / mode_test::BANK_CALLS_TIMED * 8381 / 1000);
            line.Put(" us");
        }
    }
    // No bytes means no speed was taken, so the figure is left out; bytes without counts are too
    // quick to measure and get '-'.
    if (v.lfbBytes == 0) return;
    line.Put(", lfb ");
    if (v.lfbCounts == 0) {
        line.Put('-');
    } else {
        PutTenths(line, TenthsOfMBs(v.lfbBytes, v.lfbCounts));
    }
    // The way of writing is named for INT 15h moves because their speed includes the BIOS call and
    // is not comparable with plain stores.
    line.Put(v.lfbAccess == LFB_BY_MOVES ? Bytes(" MB/s by INT 15h 87h") : Bytes(" MB/s"));
}

// Needs an empty line, as PadLine counts columns from its start: the size begins at column 6, the
// verdict at 21. Reusing one line for many verdicts works because EmitLine empties it.
void VerdictLine(ReportLine& line, const ModeVerdict& v, uint32_t memoryKb) {
    PutModeNumber(line, v.mode);
    PadLine(line, 6);
    PutSize(line, v);
    PadLine(line, 21);
    if (v.outcome != TEST_TRIED) {
        PutSkip(line, v, memoryKb);
        return;
    }
    if (v.set != SET_OK) {
        PutSetFailure(line, v);
        // The window was never tried here, so PutFigures stops after the set time.
        PutFigures(line, v);
        return;
    }
    line.Put("set ok, ");
    PutWindow(line, v);
    if (v.seen == SEEN_SHOWN) line.Put(", shown");
    if (v.seen == SEEN_ESC) line.Put(", Esc");
    PutChecks(line, v);
    PutFigures(line, v);
    PutCheckFigures(line, v);
}

void StartWarning(ReportLine& line, const ModeVerdict& v) {
    line.Put("  ");
    PutModeNumber(line, v.mode);
    line.Put(": ");
}

// Every warning of one verdict; returns how many lines were written.
uint16_t PutWarnings(const ModeVerdict& v, uint32_t memoryKb, const TextSink& out) {
    // The chain below writes at most one line, for the first thing that went wrong with the size,
    // the set or the window. The checks after it are independent and may each add another.
    uint16_t count = 0;
    ReportLine line;
    StartWarning(line, v);
    if (v.outcome == TEST_SKIP_TOO_LARGE) {
        line.Put("listed as supported, but ");
        PutSkipReason(line, v, memoryKb);
    } else if (v.outcome == TEST_TRIED && v.set != SET_OK) {
        line.Put("listed as supported, but ");
        // The same words as in the verdict line, so both places name a failure alike.
        PutSetFailure(line, v);
    } else if (v.outcome == TEST_TRIED && v.window == WINDOW_UNMOVED) {
        line.Put("banked window: 4F05h answers, but the window does not move (the page fits it unmoved)");
    } else if (v.outcome == TEST_TRIED && WindowFailed(v)) {
        line.Put("banked window: ");
        PutWindow(line, v);
    } else {
        // Nothing to warn of: the mode number already put in is dropped, and the empty line tells
        // the next test to write nothing.
        line.Clear();
    }
    if (line.len) {
        EmitLine(out, line);
        ++count;
    }
    if (v.outcome == TEST_TRIED && WinfuncFailed(v)) {
        StartWarning(line, v);
        line.Put("window function: ");
        PutWinfunc(line, v);
        EmitLine(out, line);
        ++count;
    }
    if (v.outcome == TEST_TRIED && v.set == SET_OK && LfbFailed(v)) {
        StartWarning(line, v);
        line.Put("linear frame buffer: ");
        PutLfb(line, v);
        EmitLine(out, line);
        ++count;
    }
    // The block's own size against the card's memory figure: a mode the BIOS
    // sets anyway says the figure is short, or the mode is.
    if (v.outcome == TEST_TRIED && NeededKb(v) > memoryKb) {
        // Does not make the mode fail: Failed ignores it, so a mode can pass and still be warned
        // about here.
        StartWarning(line, v);
        line.Put("needs ");
        line.PutDecimal(NeededKb(v));
        line.Put(" KB, the card reports ");
        line.PutDecimal(memoryKb);
        line.Put(" KB");
        EmitLine(out, line);
        ++count;
    }
    return count;
}

}  // namespace

void PutTestTally(ReportLine& line, const TestTally& t) {
    line.PutDecimal(t.passed);
    line.Put(" passed, ");
    line.PutDecimal(t.failed);
    line.Put(" failed, ");
    line.PutDecimal(t.skipped);
    line.Put(" skipped");
}

void WriteVerdictLines(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out) {
    ReportLine line;
    for (uint16_t i = 0; i < trailer.count; ++i) {
        VerdictLine(line, trailer.verdicts[i], memoryKb);
        EmitLine(out, line);
    }
    // The flag is needed because a full block looks the same whether or not verdicts were dropped
    // after it.
    if (trailer.flags & TRAILER_VERDICTS_CUT) {
        line.Put("(more modes were tested; the capture keeps the first ");
        line.PutDecimal(MOST_VERDICTS);
        line.Put(')');
        EmitLine(out, line);
    }
}

uint16_t WriteVerdictWarnings(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out) {
    uint16_t count = 0;
    for (uint16_t i = 0; i < trailer.count; ++i) count += PutWarnings(trailer.verdicts[i], memoryKb, out);
    return count;
}

ModeTestText StartModeTestText(const uint8_t controller[512], const TextSink& lines, const TextSink& warnings) {
    // The controller block gives memory in units of 64 KB: 256 units are 16384 KB.
    ModeTestText text = {uint32_t{ReadLe16(controller + capture::TOTAL_MEMORY)} * 64, lines, warnings, {0, 0, 0}, 0, 0};
    return text;
}

// Call once for each verdict, in order, between StartModeTestText and WriteModeTestFile. The lines
// go out at once; only the counts are kept, so memory use does not grow with the number of modes.
void PutVerdictText(ModeTestText& text, const ModeVerdict& v) {
    ReportLine line;
    VerdictLine(line, v, text.memoryKb);
    EmitLine(text.lines, line);
    // Counts warning lines, not modes: one mode can add several.
    text.warned = static_cast<uint16_t>(text.warned + PutWarnings(v, text.memoryKb, text.warnings));
    ++text.modes;
    // Failed is asked first because a mode that is too large was not tried and would otherwise
    // land among the skipped. Each verdict enters exactly one count, so the three add up to
    // text.modes.
    if (Failed(v)) {
        ++text.tally.failed;
    } else if (v.outcome == TEST_TRIED) {
        ++text.tally.passed;
    } else {
        ++text.tally.skipped;
    }
}

void WriteModeTestFile(const uint8_t controller[512], const ModeTestText& text, const TextCopy& lines,
                       const TextCopy& warnings, const TextSink& out) {
    // The version is two bytes read as hex digits: 0102h is written as 1.2.
    uint16_t version = ReadLe16(controller + capture::VERSION);
    EmitLine(out, "Pixmora mode test (VBEDUMP /TEST)");
    ReportLine line;
    line.Put("VBE ");
    line.PutHex(version >> 8);
    line.Put('.');
    line.PutHex(version & 0xFF);
    line.Put(", ");
    line.PutDecimal(text.memoryKb);
    line.Put(" KB, ");
    line.PutDecimal(text.modes);
    line.Put(" modes: ");
    PutTestTally(line, text.tally);
    EmitLine(out, line);
    EmitLine(out, "Measured, after each verdict: time of the mode set, write speed through");
    EmitLine(out, "the banks (rep stosd, MB/s of 1,000,000 bytes), one 4F05h bank switch;");
    EmitLine(out, "after ';' the window function's and the linear frame buffer's checks: one");
    EmitLine(out, "WinFuncPtr call, the write speed (flat stores in real mode, else by INT 15h");
    EmitLine(out, "AH=87h) over the page's first megabyte");
    EmitLine(out, "");
    // Replays what PutVerdictText sent to text.lines; the caller has to pair this copy with that
    // sink, and warnings with the other.
    lines.copy(lines.context, out);
    EmitLine(out, "");
    EmitLine(out, "Warnings");
    if (text.warned == 0) {
        EmitLine(out, "  none");
    } else {
        warnings.copy(warnings.context, out);
    }
}
