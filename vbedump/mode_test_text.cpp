// The mode test as text: VBETEST.TXT, and the same lines in the card report.
#include "vbedump/mode_test_text.h"

#include "platform/capture/capture_layout.h"
#include "vbedump/check_window.h"
#include "vbedump/mode_timing.h"
#include "vbedump/report_line.h"

namespace {

uint32_t NeededKb(const ModeVerdict& v) {
    return (uint32_t{v.pitch} * v.height + 1023) / 1024 * (v.model == capture::kModelPlanar ? v.bpp : 1);
}

bool LfbFailed(const ModeVerdict& v) {
    return v.lfb == LFB_SET_REFUSED || v.lfb == LFB_READBACK_DIFFERS || v.lfb == LFB_WINDOW_DISAGREES ||
           v.lfb == LFB_MOVE_FAILED;
}

bool WindowFailed(const ModeVerdict& v) { return !(mode_test::WindowPassed(v.window) || v.window == WINDOW_NOT_TRIED); }

bool WinfuncFailed(const ModeVerdict& v) { return v.winfunc == WINFUNC_DIFFERS || v.winfunc == WINFUNC_BREAKS_STACK; }

bool Failed(const ModeVerdict& v) {
    if (v.outcome == TEST_SKIP_TOO_LARGE) return true;
    if (v.outcome != TEST_TRIED) return false;
    return v.set != SET_OK || WindowFailed(v) || LfbFailed(v) || WinfuncFailed(v);
}

void PutHexValue(ReportLine& line, uint32_t value) {
    line.putHex(value);
    line.put('h');
}

void PutLfb(ReportLine& line, const ModeVerdict& v) {
    switch (v.lfb) {
        case LFB_OK: line.put("lfb ok"); break;
        case LFB_NONE: line.put("no lfb"); break;
        case LFB_VGA_NUMBER: line.put("no lfb for a VGA number"); break;
        case LFB_SET_REFUSED:
            line.put("lfb set refused (");
            PutHexValue(line, v.lfbDetail);
            line.put(')');
            break;
        case LFB_READBACK_DIFFERS: line.put("lfb readback differs at "); PutHexValue(line, v.lfbDetail); break;
        case LFB_WINDOW_DISAGREES: line.put("lfb and window disagree at "); PutHexValue(line, v.lfbDetail); break;
        case LFB_MOVE_FAILED:
            line.put("lfb block move fails (AH=");
            PutHexValue(line, v.lfbDetail);
            line.put(')');
            break;
        default: break;
    }
}

void PutWinfunc(ReportLine& line, const ModeVerdict& v) {
    switch (v.winfunc) {
        case WINFUNC_OK: line.put("winfunc ok"); break;
        case WINFUNC_NULL: line.put("winfunc null"); break;
        case WINFUNC_DIFFERS: line.put("winfunc differs from 4F05h"); break;
        case WINFUNC_BREAKS_STACK: line.put("winfunc takes a word too many off the stack"); break;
        case WINFUNC_ONE_BANK: line.put("winfunc one bank"); break;
        default: break;
    }
}

// "; winfunc ok, lfb ok": the window function's and the frame buffer's
// checks, where they were tried.
void PutChecks(ReportLine& line, const ModeVerdict& v) {
    bool tried = v.winfunc != WINFUNC_NOT_TRIED;
    if (tried) {
        line.put("; ");
        PutWinfunc(line, v);
    }
    if (v.lfb == LFB_NOT_TRIED) return;
    line.put(tried ? Bytes(", ") : Bytes("; "));
    PutLfb(line, v);
}

void PutSize(ReportLine& line, const ModeVerdict& v) {
    line.putDecimal(v.width);
    line.put('x');
    line.putDecimal(v.height);
    line.put('x');
    line.putDecimal(v.bpp);
}

void PutSkipReason(ReportLine& line, const ModeVerdict& v, uint32_t memoryKb) {
    switch (v.outcome) {
        case TEST_SKIP_UNSUPPORTED: line.put("not supported (attribute bit 0 clear)"); break;
        case TEST_SKIP_TEXT: line.put("text mode"); break;
        case TEST_SKIP_DEPTH:
            line.putDecimal(v.bpp);
            line.put(v.bpp == 1 ? Bytes(" bit per pixel") : Bytes(" bits per pixel"));
            break;
        case TEST_SKIP_TOO_LARGE:
            line.put("needs ");
            line.putDecimal(NeededKb(v));
            line.put(" KB, the card has ");
            line.putDecimal(memoryKb);
            line.put(" KB");
            break;
        case TEST_SKIP_NO_WINDOW: line.put("no banked window"); break;
        case TEST_SKIP_SIZE_UNKNOWN: line.put("size unknown"); break;
        case TEST_SKIP_SAME:
            line.put("same answer as ");
            PutModeNumber(line, v.setDetail);
            break;
        case TEST_SKIP_FIXED_WINDOW: line.put("the window does not move and the page is larger"); break;
        default: line.put("Esc ended the test"); break;
    }
}

void PutSkip(ReportLine& line, const ModeVerdict& v, uint32_t memoryKb) {
    line.put("skipped: ");
    PutSkipReason(line, v, memoryKb);
}

void PutSetFailure(ReportLine& line, const ModeVerdict& v) {
    if (v.set == SET_REFUSED) {
        line.put("set fails: 4F02h answers AX=");
    } else {
        line.put("set wrong: 4F03h gives ");
    }
    for (uint16_t shift = 12; shift > 0 && (v.setDetail >> shift) == 0; shift -= 4) line.put('0');
    line.putHex(v.setDetail);
    line.put('h');
}

void PutWindow(ReportLine& line, const ModeVerdict& v) {
    switch (v.window) {
        case WINDOW_OK: line.put("window ok"); break;
        case WINDOW_OK_READ_B: line.put("window ok, read through B"); break;
        case WINDOW_OK_WRITE_B: line.put("window ok, written through B"); break;
        case WINDOW_OK_FIXED: line.put("window ok, not relocatable"); break;
        case WINDOW_UNMOVED: line.put("window ok unmoved, 4F05h does not move it"); break;
        case WINDOW_DIFFERS: line.put("readback differs at bank "); line.putDecimal(v.bank); break;
        case WINDOW_NOT_READABLE: line.put("window not readable"); break;
        case WINDOW_NOT_WRITABLE: line.put("window not writable"); break;
        case WINDOW_REFUSED: line.put("4F05h refuses bank "); line.putDecimal(v.bank); break;
        case WINDOW_BAD_GRANULARITY:
            line.put("granularity ");
            line.putDecimal(v.bank);
            line.put(" KB unusable");
            break;
        default: line.put("window not tried"); break;
    }
}

// Bytes x 1193182 / counts / 100000, in 32 bits: both halved until the
// bytes fit 18 bits, which keeps four significant digits.
uint32_t TenthsOfMBs(uint32_t bytes, uint32_t counts) {
    while (bytes >= 0x40000 && counts > 1) {
        bytes >>= 1;
        counts >>= 1;
    }
    return bytes * 11932 / counts / 1000;
}

// Set time in ms, the write speed in MB/s (millions of bytes), one 4F05h call in us.
void PutFigures(ReportLine& line, const ModeVerdict& v) {
    line.put(" | set ");
    PutTenths(line, v.setCounts * 10 / 1193);
    line.put(" ms");
    if (v.window == WINDOW_NOT_TRIED || v.fillBytes == 0) return;
    line.put(", ");
    if (v.fillCounts == 0) {
        line.put('-');
    } else {
        PutTenths(line, TenthsOfMBs(v.fillBytes, v.fillCounts));
    }
    line.put(" MB/s, 4F05h ");
    if (v.bankCounts == 0) {
        line.put('-');
        return;
    }
    PutTenths(line, v.bankCounts / mode_test::kBankCallsTimed * 8381 / 1000);
    line.put(" us");
}

// One WinFuncPtr call in us, the frame buffer's write speed.
void PutCheckFigures(ReportLine& line, const ModeVerdict& v) {
    if (v.winfunc == WINFUNC_OK || v.winfunc == WINFUNC_DIFFERS) {
        line.put(", winfunc ");
        if (v.winfuncCounts == 0) {
            line.put('-');
        } else {
            PutTenths(line, v.winfuncCounts / mode_test::kBankCallsTimed * 8381 / 1000);
            line.put(" us");
        }
    }
    if (v.lfbBytes == 0) return;
    line.put(", lfb ");
    if (v.lfbCounts == 0) {
        line.put('-');
    } else {
        PutTenths(line, TenthsOfMBs(v.lfbBytes, v.lfbCounts));
    }
    line.put(v.lfbAccess == LFB_BY_MOVES ? Bytes(" MB/s by INT 15h 87h") : Bytes(" MB/s"));
}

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
        PutFigures(line, v);
        return;
    }
    line.put("set ok, ");
    PutWindow(line, v);
    if (v.seen == SEEN_SHOWN) line.put(", shown");
    if (v.seen == SEEN_ESC) line.put(", Esc");
    PutChecks(line, v);
    PutFigures(line, v);
    PutCheckFigures(line, v);
}

void StartWarning(ReportLine& line, const ModeVerdict& v) {
    line.put("  ");
    PutModeNumber(line, v.mode);
    line.put(": ");
}

// Every warning of one verdict; returns how many lines were written.
uint16_t PutWarnings(const ModeVerdict& v, uint32_t memoryKb, const TextSink& out) {
    uint16_t count = 0;
    ReportLine line;
    StartWarning(line, v);
    if (v.outcome == TEST_SKIP_TOO_LARGE) {
        line.put("listed as supported, but ");
        PutSkipReason(line, v, memoryKb);
    } else if (v.outcome == TEST_TRIED && v.set != SET_OK) {
        line.put("listed as supported, but ");
        PutSetFailure(line, v);
    } else if (v.outcome == TEST_TRIED && v.window == WINDOW_UNMOVED) {
        line.put("banked window: 4F05h answers, but the window does not move (the page fits it unmoved)");
    } else if (v.outcome == TEST_TRIED && WindowFailed(v)) {
        line.put("banked window: ");
        PutWindow(line, v);
    } else {
        line.clear();
    }
    if (line.len) {
        EmitLine(out, line);
        ++count;
    }
    if (v.outcome == TEST_TRIED && WinfuncFailed(v)) {
        StartWarning(line, v);
        line.put("window function: ");
        PutWinfunc(line, v);
        EmitLine(out, line);
        ++count;
    }
    if (v.outcome == TEST_TRIED && v.set == SET_OK && LfbFailed(v)) {
        StartWarning(line, v);
        line.put("linear frame buffer: ");
        PutLfb(line, v);
        EmitLine(out, line);
        ++count;
    }
    // The block's own size against the card's memory figure: a mode the BIOS
    // sets anyway says the figure is short, or the mode is.
    if (v.outcome == TEST_TRIED && NeededKb(v) > memoryKb) {
        StartWarning(line, v);
        line.put("needs ");
        line.putDecimal(NeededKb(v));
        line.put(" KB, the card reports ");
        line.putDecimal(memoryKb);
        line.put(" KB");
        EmitLine(out, line);
        ++count;
    }
    return count;
}

}  // namespace

void PutTestTally(ReportLine& line, const TestTally& t) {
    line.putDecimal(t.passed);
    line.put(" passed, ");
    line.putDecimal(t.failed);
    line.put(" failed, ");
    line.putDecimal(t.skipped);
    line.put(" skipped");
}

void WriteVerdictLines(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out) {
    ReportLine line;
    for (uint16_t i = 0; i < trailer.count; ++i) {
        VerdictLine(line, trailer.verdicts[i], memoryKb);
        EmitLine(out, line);
    }
    if (trailer.flags & kTrailerVerdictsCut) {
        line.put("(more modes were tested; the capture keeps the first ");
        line.putDecimal(kMostVerdicts);
        line.put(')');
        EmitLine(out, line);
    }
}

uint16_t WriteVerdictWarnings(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out) {
    uint16_t count = 0;
    for (uint16_t i = 0; i < trailer.count; ++i) count += PutWarnings(trailer.verdicts[i], memoryKb, out);
    return count;
}

ModeTestText StartModeTestText(const uint8_t controller[512], const TextSink& lines, const TextSink& warnings) {
    ModeTestText text = {uint32_t{ReadLe16(controller + capture::kTotalMemory)} * 64, lines, warnings, {0, 0, 0}, 0, 0};
    return text;
}

void PutVerdictText(ModeTestText& text, const ModeVerdict& v) {
    ReportLine line;
    VerdictLine(line, v, text.memoryKb);
    EmitLine(text.lines, line);
    text.warned = static_cast<uint16_t>(text.warned + PutWarnings(v, text.memoryKb, text.warnings));
    ++text.modes;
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
    uint16_t version = ReadLe16(controller + capture::kVersion);
    EmitLine(out, "Pixmora mode test (VBEDUMP /TEST)");
    ReportLine line;
    line.put("VBE ");
    line.putHex(version >> 8);
    line.put('.');
    line.putHex(version & 0xFF);
    line.put(", ");
    line.putDecimal(text.memoryKb);
    line.put(" KB, ");
    line.putDecimal(text.modes);
    line.put(" modes: ");
    PutTestTally(line, text.tally);
    EmitLine(out, line);
    EmitLine(out, "Measured, after each verdict: time of the mode set, write speed through");
    EmitLine(out, "the banks (rep stosd, MB/s of 1,000,000 bytes), one 4F05h bank switch;");
    EmitLine(out, "after ';' the window function's and the linear frame buffer's checks: one");
    EmitLine(out, "WinFuncPtr call, the write speed (flat stores in real mode, else by INT 15h");
    EmitLine(out, "AH=87h) over the page's first megabyte");
    EmitLine(out, "");
    lines.copy(lines.context, out);
    EmitLine(out, "");
    EmitLine(out, "Warnings");
    if (text.warned == 0) {
        EmitLine(out, "  none");
    } else {
        warnings.copy(warnings.context, out);
    }
}
