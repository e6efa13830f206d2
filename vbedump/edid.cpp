// The monitor's EDID: read through VBE/DDC 4F15h, decoded for the card report.
#include "vbedump/edid.h"

#include "platform/capture/capture_layout.h"
#include "platform/pc.h"
#include "vbedump/report_line.h"

using capture::ANSWERED;

namespace {

// Fetches the monitor's 128-byte EDID block through the BIOS, stores it raw in the capture trailer
// with a state and the returned AX, and turns it into report text later. ReadEdid has to fill the
// trailer first; WriteEdidSection and WriteEdidWarnings then each decode the stored bytes anew, so
// neither relies on the other having run. The state is looked at before the bytes, and decoded
// facts are printed only when header and checksum hold. The section ends by comparing the card's
// modes with the monitor's preferred size.
constexpr uint8_t HEADER[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint16_t DESCRIPTORS = 54;  // four 18-byte blocks; the first is the preferred timing
constexpr uint8_t NAME_TAG = 0xFC;
constexpr uint16_t MODES_PER_LINE = 12;

// A mode's size from its ModeInfoBlock, for graphics modes the BIOS supports.
bool GraphicsSize(const uint8_t* info, uint16_t& width, uint16_t& height) {
    ModeInfoBlock block = DecodeModeInfo(info);
    width = block.xResolution;
    height = block.yResolution;
    return (block.modeAttributes & capture::SUPPORTED) && (block.modeAttributes & capture::GRAPHICS) && width && height;
}

// A mode counts as beyond when either side is larger: against 1280x1024, a 1400x900 mode is listed
// for its width and 1024x768 is not. Without a preferred size there is nothing to compare, so no
// line appears. The mode source is rewound here and run to its end, which loses any position the
// caller had in it.
void MarkBeyond(const EdidFacts& f, const ModeSource& modes, const TextSink& out) {
    if (f.preferredWidth == 0) return;
    ReportLine line;
    uint16_t number, width, height, onLine = 0;
    uint8_t info[capture::MODE_INFO_SIZE];
    bool any = false;
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        if (!GraphicsSize(info, width, height)) continue;
        if (width <= f.preferredWidth && height <= f.preferredHeight) continue;
        if (!any) {
            line.Put("Beyond preferred");
            any = true;
        }
        // The break comes before a number is put, not after the twelfth, so exactly 12 modes leave
        // no empty continuation line.
        if (onLine == MODES_PER_LINE) {
            EmitLine(out, line);
            line.Put("                ");
            onLine = 0;
        }
        line.Put(' ');
        PutModeNumber(line, number);
        ++onLine;
    }
    if (!any) line.Put("Beyond preferred none");
    EmitLine(out, line);
}

}  // namespace

void ReadEdid(CaptureTrailer& t) {
    // Zeroed first so that a card without DDC leaves zeros in the trailer instead of old bytes.
    for (uint8_t& b : t.edid) b = 0;
    pc::Regs r = {};
    r.ax = 0x4F15;
    r.bx = 0x0000;  // report DDC capabilities
    pc::Int10(r, nullptr, 0);
    if (r.ax != ANSWERED) {
        t.edidState = EDID_NO_DDC;
        t.edidAx = r.ax;
        return;
    }
    // The first call left its results in the registers. CX and DX must be 0 again, or another
    // controller unit or block would be asked for.
    r = {};
    r.ax = 0x4F15;
    r.bx = 0x0001;  // read EDID, block 0 (DX) of the first controller unit (CX)
    pc::Int10(r, t.edid, EDID_SIZE);
    t.edidState = r.ax == ANSWERED ? EDID_READ : EDID_READ_FAILED;
    t.edidAx = r.ax;
}

// Fills the fields even when header or checksum is wrong; callers must test usable, or header and
// sum, before they rely on the rest.
EdidFacts DecodeEdid(const uint8_t e[128]) {
    EdidFacts f = {};
    f.header = true;
    for (uint16_t i = 0; i < 8; ++i)
        if (e[i] != HEADER[i]) f.header = false;
    // The sum wraps at 256, and the block's last byte is chosen to bring it to 0: if the other 127
    // bytes sum to F0h, it is 10h.
    for (uint16_t i = 0; i < 128; ++i) f.sum = static_cast<uint8_t>(f.sum + e[i]);
    f.usable = f.header && f.sum == 0;
    // Three letters of 5 bits each, 1 = 'A', big-endian.
    uint16_t id = static_cast<uint16_t>(e[8] << 8 | e[9]);
    // The shifts are 10, 5 and 0: 0443h gives 1, 2, 3, thus "ABC". Values outside 1 to 26 become
    // '?', which keeps the report printable.
    for (uint16_t i = 0; i < 3; ++i) {
        uint8_t letter = (id >> (10 - 5 * i)) & 0x1F;
        f.maker[i] = letter >= 1 && letter <= 26 ? static_cast<char>('A' + letter - 1) : '?';
    }
    f.product = ReadLe16(e + 10);
    f.serial = ReadLe16(e + 12) | uint32_t{ReadLe16(e + 14)} << 16;
    f.week = e[16];
    f.year = static_cast<uint16_t>(1990 + e[17]);
    f.version = e[18];
    f.revision = e[19];
    f.widthCm = e[21];
    f.heightCm = e[22];
    const uint8_t* timing = e + DESCRIPTORS;
    f.clock10kHz = ReadLe16(timing);
    // A zero pixel clock marks a block that holds a descriptor, not a timing; the preferred size
    // then stays 0.
    if (f.clock10kHz != 0) {
        // Each size has its low 8 bits in one byte and its upper 4 in the high half of another:
        // 80h and 70h give 780h, 1920 pixels.
        f.preferredWidth = static_cast<uint16_t>(timing[2] | (timing[4] & 0xF0) << 4);
        f.preferredHeight = static_cast<uint16_t>(timing[5] | (timing[7] & 0xF0) << 4);
    }
    for (uint16_t d = 0; d < 4; ++d) {
        const uint8_t* block = e + DESCRIPTORS + 18 * d;
        // The zero test keeps a detailed timing whose fourth byte happens to equal the tag from
        // being read as a name. If several name blocks exist, the last one stands.
        if (ReadLe16(block) != 0 || block[3] != NAME_TAG) continue;
        uint16_t n = 0;
        // The text ends at a line feed, at the first unprintable byte or after 13 characters,
        // which leaves room for the closing zero.
        while (n < 13 && block[5 + n] != 0x0A && block[5 + n] >= 0x20 && block[5 + n] < 0x7F) {
            f.name[n] = static_cast<char>(block[5 + n]);
            ++n;
        }
        f.name[n] = 0;
    }
    return f;
}

void WriteEdidSection(const CaptureTrailer& t, const ModeSource& modes, const TextSink& out) {
    if (t.edidState == EDID_NOT_ASKED) return;
    ReportLine line;
    EmitLine(out, "");
    EmitLine(out, "EDID (VBE/DDC 4F15h)");
    if (t.edidState == EDID_NO_DDC) {
        EmitLine(out, "Monitor          no DDC: 4F15h BL=00h does not answer");
        return;
    }
    if (t.edidState == EDID_READ_FAILED) {
        EmitLine(out, "Monitor          DDC, but 4F15h BL=01h does not give block 0");
        return;
    }
    EdidFacts f = DecodeEdid(t.edid);
    if (!f.header) {
        EmitLine(out, "Monitor          not an EDID block (no 00 FF FF FF FF FF FF 00 header): not decoded");
        return;
    }
    if (f.sum != 0) {
        line.Put("Monitor          checksum wrong (the bytes sum to ");
        line.PutHex(f.sum);
        line.Put("h, not 0): not decoded");
        EmitLine(out, line);
        return;
    }
    line.Put("Manufacturer     ");
    line.Put(Bytes(f.maker, 3));
    EmitLine(out, line);
    line.Put("Product          ");
    line.PutHex(f.product);
    line.Put("h, serial ");
    line.PutDecimal(f.serial);
    line.Put(", week ");
    line.PutDecimal(f.week);
    line.Put(" of ");
    line.PutDecimal(f.year);
    line.Put(", EDID ");
    line.PutDecimal(f.version);
    line.Put('.');
    line.PutDecimal(f.revision);
    EmitLine(out, line);
    line.Put("Monitor name     ");
    uint16_t n = 0;
    while (f.name[n] != 0) ++n;
    line.Put(n ? Bytes(f.name, n) : Bytes("(none)"));
    EmitLine(out, line);
    line.Put("Screen size      ");
    if (f.widthCm && f.heightCm) {
        line.PutDecimal(f.widthCm);
        line.Put(" x ");
        line.PutDecimal(f.heightCm);
        line.Put(" cm");
    } else {
        line.Put("not given");
    }
    EmitLine(out, line);
    line.Put("Preferred timing ");
    if (f.preferredWidth) {
        line.PutDecimal(f.preferredWidth);
        line.Put('x');
        line.PutDecimal(f.preferredHeight);
        line.Put(", pixel clock ");
        line.PutDecimal(f.clock10kHz / 100);
        line.Put('.');
        // The clock counts 10 kHz units, so the remainder needs two digits: 6505 is 65.05 MHz and
        // would read 65.5 without this zero.
        if (f.clock10kHz % 100 < 10) line.Put('0');
        line.PutDecimal(f.clock10kHz % 100);
        line.Put(" MHz");
    } else {
        line.Put("none");
    }
    EmitLine(out, line);
    MarkBeyond(f, modes, out);
}

// Returns how many warnings were written, 0 or 1. A missing DDC or a failed read is no warning;
// the section reports those.
uint16_t WriteEdidWarnings(const CaptureTrailer& t, const TextSink& out) {
    if (t.edidState != EDID_READ) return 0;
    EdidFacts f = DecodeEdid(t.edid);
    if (f.usable) return 0;
    EmitLine(out, f.header ? Bytes("  EDID: checksum wrong, so nothing in it is trusted")
                           : Bytes("  EDID: block 0 has no EDID header, so nothing in it is trusted"));
    return 1;
}
