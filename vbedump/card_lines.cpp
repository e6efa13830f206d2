// The card report's lines: the controller's facts, and one line per answered mode under column titles.
#include "vbedump/card_lines.h"

#include "kit/bytes.h"
#include "vbedump/report_line.h"
#include "vbedump/same_answer.h"

using namespace capture;

namespace {

void PutRight(ReportLine& line, uint32_t value, uint16_t width) {
    TextBuf<10> digits;
    digits.putDecimal(value);
    for (uint16_t i = digits.len; i < width; ++i) line.put(' ');
    line.put(digits.bytes());
}

void PutVersion(ReportLine& line, uint16_t version) {
    line.putHex(version >> 8);
    line.put('.');
    line.putHex(version & 0xFF);
}

// A string of the capture: printable bytes as they are, control bytes as '?'.
void PutString(ReportLine& line, const uint8_t* block, uint16_t field) {
    switch (PointerTargetOf(block, field)) {
        case PointerTarget::None: line.put("(none)"); return;
        case PointerTarget::Outside: line.put("(unknown: outside the capture)"); return;
        case PointerTarget::Inside: break;
    }
    for (uint16_t at = ReadLe16(block + field); at < kControllerSize && block[at] != 0 && line.len < 140; ++at)
        line.put(block[at] < 0x20 ? uint8_t{'?'} : block[at]);
}

void PutWindow(ReportLine& line, uint8_t attributes) {
    line.put(attributes & 0x01 ? 'e' : '-');
    line.put(attributes & 0x02 ? 'r' : '-');
    line.put(attributes & 0x04 ? 'w' : '-');
}

Bytes ModelName(uint8_t model) {
    switch (model) {
        case 0: return "text";
        case 1: return "CGA";
        case 2: return "Hercules";
        case 3: return "planar";
        case 4: return "packed";
        case 5: return "non-chain4";
        case 6: return "direct";
        case 7: return "YUV";
        default: return "";
    }
}

// copyOf is the lower mode number with the same answer, 0xFFFF when none.
void ModeLine(const TextSink& out, const ModeFacts& f, const ControllerModeList& list, bool listed, uint16_t copyOf) {
    ReportLine line;
    PutModeNumber(line, f.number);
    PadLine(line, 6);
    if (f.empty && !f.inferred) {
        line.put("unknown");
    } else {
        line.putDecimal(f.width);
        line.put('x');
        line.putDecimal(f.height);
        line.put('x');
        line.putDecimal(f.bpp);
        if (f.inferred) line.put('*');
    }
    PadLine(line, 21);
    Bytes model = ModelName(f.model);
    if (model.len) {
        line.put(model);
    } else {
        line.put("model ");
        line.putDecimal(f.model);
    }
    PadLine(line, 31);
    PutRight(line, f.pitch, 5);
    PutRight(line, uint32_t{f.pages} + 1, 6);
    line.put("  ");
    PutEither(line, f.attributes & kSupported, "sup ", "--- ");
    PutEither(line, f.attributes & kColour, "col ", "--- ");
    PutEither(line, f.attributes & kGraphics, "gfx ", "--- ");
    PutEither(line, BankedAccess(f), "bank ", "---- ");
    PutEither(line, f.attributes & kLinearBuffer, "lfb", "---");
    line.put("  ");
    PutWindow(line, f.winA);
    line.put("  ");
    PutWindow(line, f.winB);
    PutRight(line, f.granularity, 5);
    line.put('K');
    PutRight(line, f.winSize, 5);
    line.put('K');
    line.put("  ");
    if (list.target == PointerTarget::Outside) {
        line.put("?      ?");
    } else {
        PutEither(line, listed, "yes    no", "no     yes");
    }
    if (copyOf != 0xFFFF) {
        line.put("  same as ");
        PutModeNumber(line, copyOf);
    }
    EmitLine(out, line);
}

}  // namespace

void WriteControllerLines(const TextSink& out, const uint8_t* block, const ControllerModeList& list) {
    uint16_t version = ReadLe16(block + kVersion);
    EmitLine(out, "Pixmora card report (VBEDUMP)");
    ReportLine line;
    line.put("VBE version      ");
    PutVersion(line, version);
    EmitLine(out, line);
    line.put("OEM string       ");
    PutString(line, block, kOemString);
    EmitLine(out, line);
    if (version >= 0x0200) {
        line.put("OEM software     ");
        PutVersion(line, ReadLe16(block + kOemSoftwareRev));
        EmitLine(out, line);
        line.put("Vendor           ");
        PutString(line, block, kOemVendor);
        EmitLine(out, line);
        line.put("Product          ");
        PutString(line, block, kOemProduct);
        EmitLine(out, line);
        line.put("Revision         ");
        PutString(line, block, kOemRevision);
        EmitLine(out, line);
    }
    uint32_t capabilities = ReadLe16(block + kCapabilities) | uint32_t{ReadLe16(block + kCapabilities + 2)} << 16;
    line.put("Capabilities     ");
    for (uint16_t shift = 28; shift > 0 && (capabilities >> shift) == 0; shift -= 4) line.put('0');
    line.putHex(capabilities);
    PutEither(line, capabilities & 1, "h: DAC switchable to 8 bits", "h: DAC 6 bits");
    PutEither(line, capabilities & 2, ", not VGA compatible", ", VGA compatible");
    EmitLine(out, line);
    line.put("Total memory     ");
    line.putDecimal(uint32_t{ReadLe16(block + kTotalMemory)} * 64);
    line.put(" KB");
    EmitLine(out, line);
    line.put("Mode list        ");
    if (list.target == PointerTarget::Outside) {
        line.put("unknown: outside the capture");
    } else {
        line.putDecimal(list.count);
        PutEither(line, list.count == 1, " mode", " modes");
        if (list.target == PointerTarget::Inside) line.put(", inside the information block");
    }
    EmitLine(out, line);
}

void WriteModeTable(const TextSink& out, const ModeSource& modes, ControllerModeList& list, ReportFacts& facts) {
    EmitLine(out, "Mode  Resolution     Model     Pitch Pages  Attributes            WinA WinB Gran  Size  Listed Probed");
    uint16_t number;
    uint8_t info[kModeInfoSize];
    ForgetAnswers();
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        ModeFacts f = ModeFactsOf(number, info);
        ModeLine(out, f, list, MarkListed(list, number), CopyOf(number, info));
        ++facts.modes;
        if (facts.mode640x480x8 == 0 && Is640x480x8(f)) facts.mode640x480x8 = number;
    }
    EmitLine(out, "Attributes: sup supported, col colour, gfx graphics, bank banked window usable,");
    EmitLine(out, "lfb linear frame buffer; windows: e exists, r readable, w writable; Listed: in");
    EmitLine(out, "the controller's mode list; Probed: found only by probing; * inferred");

    ReportLine line;
    EmitLine(out, "");
    line.put("640x480x8        ");
    if (facts.mode640x480x8) {
        PutModeNumber(line, facts.mode640x480x8);
    } else {
        line.put("none");
    }
    EmitLine(out, line);
}
