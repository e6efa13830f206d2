// The card report (VBEINFO.TXT): controller facts, one line per answered mode, then warnings.
#include "vbedump/card_report.h"

#include "kit/bytes.h"
#include "platform/capture/capture_layout.h"
#include "vbedump/edid.h"
#include "vbedump/mode_test_text.h"
#include "vbedump/report_line.h"
#include "vbedump/same_answer.h"

using namespace capture;

namespace {

// The far pointer at field leads into the block itself: segment 0, offset below 512.
enum class Target : uint8_t { None, Inside, Outside };

Target TargetOf(const uint8_t* block, uint16_t field) {
    uint16_t off = ReadLe16(block + field), seg = ReadLe16(block + field + 2);
    if (seg == 0 && off == 0) return Target::None;
    return seg == 0 && off < kControllerSize ? Target::Inside : Target::Outside;
}

// The controller's list as the capture holds it.
constexpr uint16_t kMostListed = (kControllerSize - kListAt) / 2;
struct ModeList {
    Target target;
    uint16_t count;
    bool ended;  // FFFFh seen before the end of the block
    uint16_t modes[kMostListed];
    bool answered[kMostListed];
};

void ReadList(const uint8_t* block, ModeList& list) {
    list.target = TargetOf(block, kModeList);
    list.count = 0;
    list.ended = list.target != Target::Inside;
    if (list.target != Target::Inside) return;
    for (uint16_t at = ReadLe16(block + kModeList); at + 2u <= kControllerSize && list.count < kMostListed; at += 2) {
        uint16_t mode = ReadLe16(block + at);
        if (mode == 0xFFFF) {
            list.ended = true;
            return;
        }
        list.answered[list.count] = false;
        list.modes[list.count++] = mode;
    }
}

// Marks every entry of mode as answered (a list may repeat a number).
bool MarkListed(ModeList& list, uint16_t mode) {
    bool listed = false;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.modes[i] != mode) continue;
        list.answered[i] = true;
        listed = true;
    }
    return listed;
}

// Width, height and bits of the VBE 1.2 standard numbers (text modes in characters).
struct StandardMode {
    uint16_t mode, width, height;
    uint8_t bpp;
};
constexpr StandardMode kStandardModes[] = {
    {0x100, 640, 400, 8},   {0x101, 640, 480, 8},    {0x102, 800, 600, 4},    {0x103, 800, 600, 8},
    {0x104, 1024, 768, 4},  {0x105, 1024, 768, 8},   {0x106, 1280, 1024, 4},  {0x107, 1280, 1024, 8},
    {0x108, 80, 60, 4},     {0x109, 132, 25, 4},     {0x10A, 132, 43, 4},     {0x10B, 132, 50, 4},
    {0x10C, 132, 60, 4},    {0x10D, 320, 200, 15},   {0x10E, 320, 200, 16},   {0x10F, 320, 200, 24},
    {0x110, 640, 480, 15},  {0x111, 640, 480, 16},   {0x112, 640, 480, 24},   {0x113, 800, 600, 15},
    {0x114, 800, 600, 16},  {0x115, 800, 600, 24},   {0x116, 1024, 768, 15},  {0x117, 1024, 768, 16},
    {0x118, 1024, 768, 24}, {0x119, 1280, 1024, 15}, {0x11A, 1280, 1024, 16}, {0x11B, 1280, 1024, 24},
};

// A mode's fields as the report uses them.
struct ModeFacts {
    uint16_t number, attributes, granularity, winSize, pitch, width, height;
    uint8_t winA, winB, bpp, model, pages;
    bool empty;     // VBE 1.x optional fields missing
    bool inferred;  // width, height and bits then taken from the standard number
};

ModeFacts FactsOf(uint16_t number, const uint8_t* info) {
    ModeFacts f;
    f.number = number;
    ModeInfoBlock block = DecodeModeInfo(info);
    f.attributes = block.modeAttributes;
    f.winA = block.winAAttributes;
    f.winB = block.winBAttributes;
    f.granularity = block.winGranularity;
    f.winSize = block.winSize;
    f.pitch = block.bytesPerScanLine;
    f.width = block.xResolution;
    f.height = block.yResolution;
    f.bpp = block.bitsPerPixel;
    f.model = block.memoryModel;
    f.pages = block.numberOfImagePages;
    f.empty = !(f.attributes & kOptionalInfo) || f.width == 0 || f.height == 0 || f.bpp == 0;
    f.inferred = false;
    if (!f.empty) return f;
    for (const StandardMode& s : kStandardModes) {
        if (s.mode != number) continue;
        f.width = s.width;
        f.height = s.height;
        f.bpp = s.bpp;
        f.inferred = true;
    }
    return f;
}

bool Is640x480x8(const ModeFacts& f) {
    return (f.attributes & kSupported) && f.model == kModelPacked && f.width == 640 && f.height == 480 && f.bpp == 8;
}

uint32_t ExpectedPitch(const ModeFacts& f) {
    if (f.model == kModelText) return uint32_t{f.width} * 2;
    if (f.model == kModelPlanar) return (uint32_t{f.width} + 7) / 8;
    uint32_t bits = f.bpp == 15 ? 16 : f.bpp;
    return (uint32_t{f.width} * bits + 7) / 8;
}

bool PowerOfTwoUpTo64(uint16_t kb) { return kb != 0 && kb <= 64 && (kb & (kb - 1)) == 0; }

bool BankedAccess(const ModeFacts& f) { return !(f.attributes & kNoBankedWindow) && (f.winA & 0x01); }

void PutEither(ReportLine& line, bool first, Bytes a, Bytes b) { line.put(first ? a : b); }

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
    switch (TargetOf(block, field)) {
        case Target::None: line.put("(none)"); return;
        case Target::Outside: line.put("(unknown: outside the capture)"); return;
        case Target::Inside: break;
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

void Header(const TextSink& out, const uint8_t* block, const ModeList& list) {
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
    if (list.target == Target::Outside) {
        line.put("unknown: outside the capture");
    } else {
        line.putDecimal(list.count);
        PutEither(line, list.count == 1, " mode", " modes");
        if (list.target == Target::Inside) line.put(", inside the information block");
    }
    EmitLine(out, line);
}

void ModeLine(const TextSink& out, const ModeFacts& f, const ModeList& list, bool listed, uint16_t copyOf) {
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
    if (list.target == Target::Outside) {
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

void ModeWarnings(const TextSink& out, const ModeFacts& f, bool listed, uint16_t& count) {
    ReportLine line;
    auto start = [&] {
        line.put("  ");
        PutModeNumber(line, f.number);
        line.put(": ");
        ++count;
    };
    if (f.winA & 0x01) {
        if (!PowerOfTwoUpTo64(f.granularity)) {
            start();
            line.put("window granularity ");
            line.putDecimal(f.granularity);
            line.put(" KB is not a power of two from 1 to 64");
            EmitLine(out, line);
        } else if (f.granularity != 64) {
            start();
            line.put("window granularity ");
            line.putDecimal(f.granularity);
            line.put(" KB, not 64 KB: bank numbers count in ");
            line.putDecimal(f.granularity);
            line.put(" KB steps");
            EmitLine(out, line);
        }
    }
    if (!(f.empty && !f.inferred) && f.pitch != ExpectedPitch(f)) {
        start();
        line.put("pitch ");
        line.putDecimal(f.pitch);
        line.put(" bytes, not ");
        line.putDecimal(ExpectedPitch(f));
        line.put(" (width x bytes per pixel): step rows by the pitch");
        EmitLine(out, line);
    }
    if (listed && !(f.attributes & kSupported)) {
        start();
        line.put("in the controller's list but not supported by the hardware (attribute bit 0 clear)");
        EmitLine(out, line);
    }
    if (!BankedAccess(f)) {
        start();
        PutEither(line, f.attributes & kNoBankedWindow, "no banked access (attribute bit 6 set)",
                  "no banked access (window A does not exist)");
        EmitLine(out, line);
    }
    if (f.empty) {
        start();
        PutEither(line, f.inferred,
                  "optional VBE 1.x fields empty: width, height and bits inferred from the standard mode number",
                  "optional VBE 1.x fields empty and not a standard mode number: size unknown");
        EmitLine(out, line);
    }
}

void ListWarnings(const TextSink& out, const uint8_t* block, const ModeList& list, uint16_t& count) {
    ReportLine line;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.answered[i]) continue;
        line.put("  ");
        PutModeNumber(line, list.modes[i]);
        line.put(": in the controller's list but function 01h does not answer");
        EmitLine(out, line);
        ++count;
    }
    auto warn = [&](Bytes text) {
        line.put("  ");
        line.put(text);
        EmitLine(out, line);
        ++count;
    };
    if (list.target == Target::Outside) {
        warn("the OEM strings and the controller's mode list lie outside the capture: unknown");
        return;
    }
    if (list.count == 0) warn("the controller's mode list is empty: probe 100h to 3FFFh with function 01h");
    if (!list.ended) warn("the controller's mode list has no FFFFh end inside the block: bound the walk");
    bool noted = SameBytes(Bytes(block + kNoteAt, 8), Bytes("VBEDUMP\0", 8));
    if (!noted) return;
    uint16_t held = ReadLe16(block + kNoteListCount);
    uint8_t flags = block[kNoteFlags];
    if (flags & kNoteListUnended) {
        line.put("  the controller's mode list has no FFFFh end within ");
        line.putDecimal(kListWalkBound);
        line.put(" entries: bound the walk");
        EmitLine(out, line);
        ++count;
    } else if (held > kListRoom) {
        line.put("  the controller's mode list is too long: ");
        line.putDecimal(held);
        line.put(" modes, the capture keeps the first ");
        line.putDecimal(kListRoom);
        EmitLine(out, line);
        ++count;
    }
    if (flags & kNoteListInCallerBuffer)
        warn("the controller's mode list lies in the caller's own buffer: copy it before the next VBE call");
    if (uint16_t failures = ReadLe16(block + kNoteOddFailures)) {
        line.put("  function 01h failed with AX=");
        uint16_t ax = ReadLe16(block + kNoteOddFailureAx);
        for (uint16_t shift = 12; shift > 0 && (ax >> shift) == 0; shift -= 4) line.put('0');
        line.putHex(ax);
        PutEither(line, flags & kNoteOddFailuresVary, "h and other values", "h");
        line.put(", not 014Fh, for ");
        line.putDecimal(failures);
        PutEither(line, failures == 1, " mode number", " mode numbers");
        line.put(": take any AX but 004Fh as a failure");
        EmitLine(out, line);
        ++count;
    }
}

// Mode numbers below 100h are the VGA's own modes, which some BIOSes list.
void VgaModeWarning(const TextSink& out, const ModeList& list, uint16_t& count) {
    ReportLine line;
    bool any = false;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.modes[i] >= 0x100) continue;
        if (!any) line.put("  VGA mode numbers (below 100h) in the controller's list:");
        any = true;
        // A long list goes on over lines that the line buffer holds.
        if (line.len > 72) {
            EmitLine(out, line);
            line.put("   ");
        }
        line.put(' ');
        PutModeNumber(line, list.modes[i]);
    }
    if (!any) return;
    EmitLine(out, line);
    ++count;
}

void CopyWarning(const TextSink& out, uint16_t& count) {
    if (AnswerCopies() == 0) return;
    ReportLine line;
    line.put("  ");
    line.putDecimal(AnswerCopies());
    PutEither(line, AnswerCopies() == 1, " mode number answers", " mode numbers answer");
    line.put(" with the very bytes of a lower one (same as): one mode, two numbers");
    EmitLine(out, line);
    ++count;
}

}  // namespace

ReportFacts WriteCardReport(const uint8_t controller[512], const ModeSource& modes, const TextSink& out,
                            const CaptureTrailer* trailer) {
    ModeList list;
    ReadList(controller, list);
    Header(out, controller, list);

    ReportFacts facts = {ReadLe16(controller + kVersion), uint32_t{ReadLe16(controller + kTotalMemory)} * 64, 0, 0};
    EmitLine(out, "");
    EmitLine(out, "Mode  Resolution     Model     Pitch Pages  Attributes            WinA WinB Gran  Size  Listed Probed");
    uint16_t number;
    uint8_t info[kModeInfoSize];
    ForgetAnswers();
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        ModeFacts f = FactsOf(number, info);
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
    if (trailer && (trailer->flags & kTrailerTested)) {
        EmitLine(out, "");
        EmitLine(out, "Mode test (VBEDUMP /TEST)");
        WriteVerdictLines(*trailer, facts.memoryKb, out);
    }
    if (trailer) WriteEdidSection(*trailer, modes, out);
    EmitLine(out, "");
    EmitLine(out, "Warnings");
    uint16_t count = 0;
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info))
        ModeWarnings(out, FactsOf(number, info), MarkListed(list, number), count);
    ListWarnings(out, controller, list, count);
    VgaModeWarning(out, list, count);
    CopyWarning(out, count);
    if (trailer) count += WriteVerdictWarnings(*trailer, facts.memoryKb, out) + WriteEdidWarnings(*trailer, out);
    if (count == 0) EmitLine(out, "  none");
    return facts;
}
