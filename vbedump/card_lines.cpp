// The card report's lines: the controller's facts, and one line per answered mode under column titles.
#include "vbedump/card_lines.h"

#include "kit/bytes.h"
#include "vbedump/report_line.h"
#include "vbedump/same_answer.h"

using namespace capture;

namespace {

// Turns the decoded facts into the report's text. WriteControllerLines prints the head from the
// controller block. WriteModeTable then pulls each mode from the source, decodes it with
// ModeFactsOf and passes it to ModeLine together with its listed state and any lower mode it
// copies. The table pass also leaves results behind: answered marks in the list, and the mode
// count and first 640x480x8 mode in facts. Lines are built in a ReportLine and leave through
// EmitLine, and the small Put helpers keep the columns aligned.
void PutRight(ReportLine& line, uint32_t value, uint16_t width) {
    // Ten digits hold the largest 32-bit value, 4294967295.
    TextBuf<10> digits;
    digits.PutDecimal(value);
    // A number wider than its column is printed whole and pushes the rest of the line to the
    // right; 640 in a width of 5 gets two spaces.
    for (uint16_t i = digits.len; i < width; ++i) line.Put(' ');
    line.Put(digits.AsBytes());
}

void PutVersion(ReportLine& line, uint16_t version) {
    // The major number is in the high byte and the minor in the low one, so 0x0102 reads 1.2.
    line.PutHex(version >> 8);
    line.Put('.');
    line.PutHex(version & 0xFF);
}

// A string of the capture: printable bytes as they are, control bytes as '?'.
void PutString(ReportLine& line, const uint8_t* block, uint16_t field) {
    switch (PointerTargetOf(block, field)) {
        case PointerTarget::NONE: line.Put("(none)"); return;
        case PointerTarget::OUTSIDE: line.Put("(unknown: outside the capture)"); return;
        case PointerTarget::INSIDE: break;
    }
    // Stops at the terminating zero, the end of the block or a line length of 140, whichever comes
    // first. That length includes the title already in the line.
    for (uint16_t at = ReadLe16(block + field); at < CONTROLLER_SIZE && block[at] != 0 && line.len < 140; ++at)
        line.Put(block[at] < 0x20 ? uint8_t{'?'} : block[at]);
}

// Prints three characters whatever the bits, so the columns after it stay in place: 0x07 gives
// "erw" and 0x05 gives "e-w".
void PutWindow(ReportLine& line, uint8_t attributes) {
    line.Put(attributes & 0x01 ? 'e' : '-');
    line.Put(attributes & 0x02 ? 'r' : '-');
    line.Put(attributes & 0x04 ? 'w' : '-');
}

// An empty name tells ModeLine to print the number instead, such as "model 9".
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
    // The pad positions 6, 21 and 31 are where Resolution, Model and Pitch begin in the title line
    // of WriteModeTable; change them together.
    PadLine(line, 6);
    if (f.empty && !f.inferred) {
        line.Put("unknown");
    } else {
        line.PutDecimal(f.width);
        line.Put('x');
        line.PutDecimal(f.height);
        line.Put('x');
        line.PutDecimal(f.bpp);
        if (f.inferred) line.Put('*');
    }
    PadLine(line, 21);
    Bytes model = ModelName(f.model);
    if (model.len) {
        line.Put(model);
    } else {
        line.Put("model ");
        line.PutDecimal(f.model);
    }
    PadLine(line, 31);
    PutRight(line, f.pitch, 5);
    // The field holds the number of pages less one, so 0 prints as 1 and 255 as 256.
    PutRight(line, uint32_t{f.pages} + 1, 6);
    line.Put("  ");
    // Both texts of each pair have the same length, so a clear bit doesn't shift the later
    // columns.
    PutEither(line, f.attributes & SUPPORTED, "sup ", "--- ");
    PutEither(line, f.attributes & COLOUR, "col ", "--- ");
    PutEither(line, f.attributes & GRAPHICS, "gfx ", "--- ");
    PutEither(line, BankedAccess(f), "bank ", "---- ");
    PutEither(line, f.attributes & LINEAR_BUFFER, "lfb", "---");
    line.Put("  ");
    PutWindow(line, f.winA);
    line.Put("  ");
    PutWindow(line, f.winB);
    PutRight(line, f.granularity, 5);
    line.Put('K');
    PutRight(line, f.winSize, 5);
    line.Put('K');
    line.Put("  ");
    // Without the list, neither column can be known: listed would be false for every mode and
    // would wrongly read as found by probing.
    if (list.target == PointerTarget::OUTSIDE) {
        line.Put("?      ?");
    } else {
        PutEither(line, listed, "yes    no", "no     yes");
    }
    if (copyOf != 0xFFFF) {
        line.Put("  same as ");
        PutModeNumber(line, copyOf);
    }
    EmitLine(out, line);
}

}  // namespace

void WriteControllerLines(const TextSink& out, const uint8_t* block, const ControllerModeList& list) {
    uint16_t version = ReadLe16(block + VERSION);
    EmitLine(out, "Pixmora card report (VBEDUMP)");
    // This one line is reused for the whole head, which relies on EmitLine leaving it empty.
    ReportLine line;
    line.Put("VBE version      ");
    PutVersion(line, version);
    EmitLine(out, line);
    line.Put("OEM string       ");
    PutString(line, block, OEM_STRING);
    EmitLine(out, line);
    // Before VBE 2.0 these fields are part of the reserved area, so their bytes can't be read as a
    // revision or as pointers.
    if (version >= 0x0200) {
        line.Put("OEM software     ");
        PutVersion(line, ReadLe16(block + OEM_SOFTWARE_REV));
        EmitLine(out, line);
        line.Put("Vendor           ");
        PutString(line, block, OEM_VENDOR);
        EmitLine(out, line);
        line.Put("Product          ");
        PutString(line, block, OEM_PRODUCT);
        EmitLine(out, line);
        line.Put("Revision         ");
        PutString(line, block, OEM_REVISION);
        EmitLine(out, line);
    }
    uint32_t capabilities = ReadLe16(block + CAPABILITIES) | uint32_t{ReadLe16(block + CAPABILITIES + 2)} << 16;
    line.Put("Capabilities     ");
    // Pads to eight hex digits, as PutHex writes no leading zeros: 0x10 gets six zeros before its
    // "10". The loop stops short of the last digit, so a value of 0 still prints eight.
    for (uint16_t shift = 28; shift > 0 && (capabilities >> shift) == 0; shift -= 4) line.Put('0');
    line.PutHex(capabilities);
    PutEither(line, capabilities & 1, "h: DAC switchable to 8 bits", "h: DAC 6 bits");
    PutEither(line, capabilities & 2, ", not VGA compatible", ", VGA compatible");
    EmitLine(out, line);
    line.Put("Total memory     ");
    // The field counts 64 KB units: 16 gives 1024 KB. Widening first keeps large counts from being
    // cut to 16 bits.
    line.PutDecimal(uint32_t{ReadLe16(block + TOTAL_MEMORY)} * 64);
    line.Put(" KB");
    EmitLine(out, line);
    line.Put("Mode list        ");
    if (list.target == PointerTarget::OUTSIDE) {
        line.Put("unknown: outside the capture");
    } else {
        line.PutDecimal(list.count);
        PutEither(line, list.count == 1, " mode", " modes");
        if (list.target == PointerTarget::INSIDE) line.Put(", inside the information block");
    }
    EmitLine(out, line);
}

void WriteModeTable(const TextSink& out, const ModeSource& modes, ControllerModeList& list, ReportFacts& facts) {
    EmitLine(out,
             "Mode  Resolution     Model     Pitch Pages  Attributes            WinA WinB Gran  Size  Listed Probed");
    uint16_t number;
    uint8_t info[MODE_INFO_SIZE];
    ForgetAnswers();
    // The source is read again for the warnings, so each pass must rewind for itself.
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        ModeFacts f = ModeFactsOf(number, info);
        ModeLine(out, f, list, MarkListed(list, number), CopyOf(number, info));
        ++facts.modes;
        // 0 stands for "none yet", so the first match stays; with modes in ascending order that is
        // the lowest number.
        if (facts.mode640x480x8 == 0 && Is640x480x8(f)) facts.mode640x480x8 = number;
    }
    EmitLine(out, "Attributes: sup supported, col colour, gfx graphics, bank banked window usable,");
    EmitLine(out, "lfb linear frame buffer; windows: e exists, r readable, w writable; Listed: in");
    EmitLine(out, "the controller's mode list; Probed: found only by probing; * inferred");

    ReportLine line;
    EmitLine(out, "");
    line.Put("640x480x8        ");
    if (facts.mode640x480x8) {
        PutModeNumber(line, facts.mode640x480x8);
    } else {
        line.Put("none");
    }
    EmitLine(out, line);
}
