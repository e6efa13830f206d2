// The mode test as text: VBETEST.TXT, and the same lines in the card report.
#include "vbedump/mode_test_text.h"

#include "platform/capture/capture_layout.h"
#include "vbedump/mode_test.h"
#include "vbedump/report_line.h"

namespace {

uint32_t NeededKb(const ModeVerdict& v) {
    return (uint32_t{v.pitch} * v.height + 1023) / 1024 * (v.model == capture::kModelPlanar ? v.bpp : 1);
}

bool WindowPassed(uint8_t window) {
    return window == WINDOW_OK || window == WINDOW_OK_READ_B || window == WINDOW_OK_WRITE_B || window == WINDOW_NOT_TRIED;
}

bool Failed(const ModeVerdict& v) {
    if (v.outcome == TEST_SKIP_TOO_LARGE) return true;
    if (v.outcome != TEST_TRIED) return false;
    return v.set != SET_OK || !WindowPassed(v.window);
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
    PutTenths(line, v.bankCounts / kBankCallsTimed * 8381 / 1000);
    line.put(" us");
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
    PutFigures(line, v);
}

}  // namespace

TestTally TallyOf(const CaptureTrailer& trailer) {
    TestTally t = {0, 0, 0};
    for (uint16_t i = 0; i < trailer.count; ++i) {
        const ModeVerdict& v = trailer.verdicts[i];
        if (Failed(v)) {
            ++t.failed;
        } else if (v.outcome == TEST_TRIED) {
            ++t.passed;
        } else {
            ++t.skipped;
        }
    }
    return t;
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
    ReportLine line;
    for (uint16_t i = 0; i < trailer.count; ++i) {
        const ModeVerdict& v = trailer.verdicts[i];
        if (!Failed(v)) continue;
        line.put("  ");
        PutModeNumber(line, v.mode);
        line.put(": ");
        if (v.outcome == TEST_SKIP_TOO_LARGE) {
            line.put("listed as supported, but ");
            PutSkipReason(line, v, memoryKb);
        } else if (v.set != SET_OK) {
            line.put("listed as supported, but ");
            PutSetFailure(line, v);
        } else {
            line.put("banked window: ");
            PutWindow(line, v);
        }
        EmitLine(out, line);
        ++count;
    }
    return count;
}

void WriteModeTestFile(const uint8_t controller[512], const CaptureTrailer& trailer, const TextSink& out) {
    uint16_t version = ReadLe16(controller + capture::kVersion);
    uint32_t memoryKb = uint32_t{ReadLe16(controller + capture::kTotalMemory)} * 64;
    TestTally tally = TallyOf(trailer);
    EmitLine(out, "Pixmora mode test (VBEDUMP /TEST)");
    ReportLine line;
    line.put("VBE ");
    line.putHex(version >> 8);
    line.put('.');
    line.putHex(version & 0xFF);
    line.put(", ");
    line.putDecimal(memoryKb);
    line.put(" KB, ");
    line.putDecimal(trailer.count);
    line.put(" modes: ");
    line.putDecimal(tally.passed);
    line.put(" passed, ");
    line.putDecimal(tally.failed);
    line.put(" failed, ");
    line.putDecimal(tally.skipped);
    line.put(" skipped");
    EmitLine(out, line);
    EmitLine(out, "Measured, after each verdict: time of the mode set, write speed through");
    EmitLine(out, "the banks (rep stosd, MB/s of 1,000,000 bytes), one 4F05h bank switch");
    EmitLine(out, "");
    WriteVerdictLines(trailer, memoryKb, out);
    EmitLine(out, "");
    EmitLine(out, "Warnings");
    if (WriteVerdictWarnings(trailer, memoryKb, out) == 0) EmitLine(out, "  none");
}
