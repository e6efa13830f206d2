// Card profile files: the built-in names, the text format and the binary capture of a real card.
//
// Text format (docs/card-format.md has the full description):
//   pixmora-card 1
//   # a comment; blank lines are skipped, "#" starts a comment anywhere
//   version 2.0          VBE version 1.2, 2.0 or 3.0 (default 2.0)
//   memory 4096          video memory in KB, a multiple of 64 (default 4096)
//   oem Some Card        OEM string, at most 31 characters
//   mode 101 640 480 8 model=4 attributes=1B granularity=64 window=64 pitch=640
//   mode 103 800 600 8 set=no banks=64 winA=w winB=r
//   monitor PXM 1701 1024 768 Pixmora 17
//   lfb E0000000         a linear frame buffer for the packed and direct-colour modes
//   dac 8                the DAC switches to 8 bits (default 6: fixed)
//   faults lfb=broken winfunc=null pitch=ignored start=ignored dac8=no palette=ignored
//          pm=malformed state=lost pages=wrong
// (granularity and window 1 to 64 KB; a left-out field is derived; set,
// banks, winA and winB say where the hardware differs from the block;
// monitor gives the card an EDID with that preferred size)
// A mode line gives the mode number (hex), width, height and bits per pixel,
// then optional fields; mode numbers and attributes are hexadecimal, all
// else decimal. Modes ascend without repeats and must fit the memory.
//
// Capture format: the 512-byte controller block ("VESA" at 0), then for each
// answered mode, ascending without repeats, a u16 LE mode number and its
// 256-byte ModeInfoBlock: 512 + 258 k bytes; then optionally the trailing
// block of VBEDUMP /TEST and /EDID (platform/capture/capture_trailer.h), whose EDID the
// card then gives through 4F15h.
#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/capture/capture_trailer.h"
#include "platform/vpc/bounded_file.h"
#include "platform/vpc/card_profiles.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/named_captures.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr size_t CAPTURE_ENTRY = 2 + vbe::MODE_INFO_SIZE;
constexpr size_t LARGEST_CAPTURE = vbe::CONTROLLER_SIZE + CAPTURE_ENTRY * 0x4000;
constexpr const char* TEXT_MAGIC = "pixmora-card";

std::string Hex(uint32_t v) {
    std::ostringstream s;
    s << std::hex << std::uppercase << v << "h";
    return s.str();
}

[[noreturn]] void Fail(const std::string& file, const std::string& problem) {
    throw CardError{"card profile " + file + ": " + problem};
}

bool ParseNumber(const std::string& text, int base, uint32_t max, uint32_t& value) {
    std::string digits = text;
    if (base == 16 && !digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back();
    if (digits.empty() || digits.size() > 8) return false;
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(digits, &used, base);
    } catch (...) {
        return false;
    }
    if (used != digits.size() || v > max) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Where a mode's hardware differs from its ModeInfoBlock.
struct ModeTruth {
    uint16_t number;
    bool settable = true;
    uint16_t bankStepKb = 0;   // 0: the block's granularity
    int winA = -1, winB = -1;  // window attributes; -1: as derived
};

struct TextProfile {
    uint16_t version = 0x0200;
    uint32_t memoryKb = 4096;
    std::string oem = "Pixmora Virtual SVGA";
    std::vector<ModeRow> rows;
    std::vector<ModeTruth> truths;
    std::vector<uint8_t> edid;
    CardHardware hardware;
    CardFaults faults;
};

// "rw", "r", "w" or "-": a window's attributes (exists, readable, writable).
bool ParseWindow(const std::string& text, int& attributes) {
    if (text == "rw") attributes = 0x07;
    else if (text == "r") attributes = 0x03;
    else if (text == "w") attributes = 0x05;
    else if (text == "-") attributes = 0x00;
    else return false;
    return true;
}

void ApplyTruths(const std::vector<ModeTruth>& truths, Card& card) {
    for (const ModeTruth& truth : truths) {
        for (CardMode& mode : card.modes) {
            if (mode.number != truth.number) continue;
            mode.settable = truth.settable;
            mode.realGranularityKb = truth.bankStepKb;
            if (truth.winA >= 0) mode.info[vbe::WIN_A_ATTRIBUTES] = static_cast<uint8_t>(truth.winA);
            if (truth.winB >= 0) mode.info[vbe::WIN_B_ATTRIBUTES] = static_cast<uint8_t>(truth.winB);
            if (truth.winB > 0) WriteLe16(&mode.info[vbe::WIN_B_SEGMENT], 0xA000);
        }
    }
}

// monitor MAKER PRODUCT WIDTH HEIGHT [NAME]: three capital letters, the
// product code in hexadecimal, the preferred size, up to 13 characters of name.
std::vector<uint8_t> ParseMonitor(std::istringstream& words, const std::string& where) {
    std::string maker, product, width, height, name;
    words >> maker >> product >> width >> height;
    std::getline(words >> std::ws, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    uint32_t p = 0, w = 0, h = 0;
    bool letters =
        maker.size() == 3 && std::all_of(maker.begin(), maker.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!letters || !ParseNumber(product, 16, 0xFFFF, p) || !ParseNumber(width, 10, 4095, w) || w == 0 ||
        !ParseNumber(height, 10, 4095, h) || h == 0 || name.size() > 13)
        Fail(where, "a monitor line is \"monitor MAKER PRODUCT WIDTH HEIGHT [NAME]\": three capital letters, "
                    "a hexadecimal product code, a size from 1 to 4095, a name of at most 13 characters");
    return MonitorEdid(maker.c_str(), static_cast<uint16_t>(p), name.c_str(), static_cast<uint16_t>(w),
                       static_cast<uint16_t>(h));
}

// faults FIELD=VALUE...: where the card breaks the VBE functions.
struct FaultField {
    const char* field;
    void (*apply)(CardFaults&);
};
// clang-format off
constexpr FaultField FAULT_FIELDS[] = {
    {"lfb=refused", [](CardFaults& f) { f.lfb = CardFaults::Lfb::REFUSED; }},
    {"lfb=broken", [](CardFaults& f) { f.lfb = CardFaults::Lfb::BROKEN; }},
    {"lfb=shifted", [](CardFaults& f) { f.lfb = CardFaults::Lfb::SHIFTED; }},
    {"winfunc=null", [](CardFaults& f) { f.winFunc = CardFaults::WinFunc::null; }},
    {"winfunc=inert", [](CardFaults& f) { f.winFunc = CardFaults::WinFunc::INERT; }},
    {"pitch=ignored", [](CardFaults& f) { f.pitchIgnored = true; }},
    {"start=ignored", [](CardFaults& f) { f.startIgnored = true; }},
    {"dac8=no", [](CardFaults& f) { f.dacStays6 = true; }},
    {"palette=ignored", [](CardFaults& f) { f.paletteIgnored = true; }},
    {"pm=none", [](CardFaults& f) { f.pmTable = CardFaults::PmTable::NONE; }},
    {"pm=malformed", [](CardFaults& f) { f.pmTable = CardFaults::PmTable::MALFORMED; }},
    {"state=lost", [](CardFaults& f) { f.stateLost = true; }},
    {"pages=wrong", [](CardFaults& f) { f.pagesWrong = true; }},
};
// clang-format on

// False at the first field that is not one of FAULT_FIELDS.
bool ParseFaults(std::istringstream& words, CardFaults& faults, std::string& bad) {
    while (words >> bad) {
        const FaultField* known = nullptr;
        for (const FaultField& f : FAULT_FIELDS)
            if (bad == f.field) known = &f;
        if (!known) return false;
        known->apply(faults);
    }
    return true;
}

void ParseModeLine(std::istringstream& words, TextProfile& profile, const std::string& where) {
    std::string number, width, height, bpp;
    words >> number >> width >> height >> bpp;
    uint32_t n = 0, w = 0, h = 0, b = 0;
    if (!ParseNumber(number, 16, 0x3FFF, n) || n < 0x100)
        Fail(where, "mode number \"" + number + "\" is not a hexadecimal number from 100 to 3FFF");
    if (!ParseNumber(width, 10, 65535, w) || w == 0 || !ParseNumber(height, 10, 65535, h) || h == 0)
        Fail(where, "mode " + Hex(n) + " needs a width and height from 1 to 65535");
    if (!ParseNumber(bpp, 10, 32, b) || b == 0) Fail(where, "mode " + Hex(n) + " needs bits per pixel from 1 to 32");
    ModeRow row{static_cast<uint16_t>(n),
                static_cast<uint16_t>(w),
                static_cast<uint16_t>(h),
                static_cast<uint8_t>(b),
                0,
                0,
                0,
                0,
                0};
    ModeTruth truth{static_cast<uint16_t>(n)};
    std::string field;
    while (words >> field) {
        size_t eq = field.find('=');
        std::string key = field.substr(0, eq), value = eq == std::string::npos ? "" : field.substr(eq + 1);
        uint32_t v = 0;
        bool ok = eq != std::string::npos;
        if (key == "model" && ok && (ok = ParseNumber(value, 10, 255, v))) row.model = static_cast<uint8_t>(v);
        else if (key == "attributes" && ok && (ok = ParseNumber(value, 16, 0xFFFF, v)))
            row.attributes = static_cast<uint16_t>(v);
        else if (key == "granularity" && ok && (ok = ParseNumber(value, 10, 64, v) && v))
            row.granularityKb = static_cast<uint16_t>(v);
        else if (key == "window" && ok && (ok = ParseNumber(value, 10, 64, v) && v))
            row.winSizeKb = static_cast<uint16_t>(v);
        else if (key == "pitch" && ok && (ok = ParseNumber(value, 10, 65535, v) && v))
            row.pitch = static_cast<uint16_t>(v);
        else if (key == "set" && ok && (ok = value == "no")) truth.settable = false;
        else if (key == "banks" && ok && (ok = ParseNumber(value, 10, 64, v) && v))
            truth.bankStepKb = static_cast<uint16_t>(v);
        else if (key == "winA" && ok) ok = ParseWindow(value, truth.winA);
        else if (key == "winB" && ok) ok = ParseWindow(value, truth.winB);
        else ok = false;
        if (!ok) Fail(where, "mode " + Hex(n) + " has a bad field \"" + field + "\"");
    }
    if (!profile.rows.empty() && profile.rows.back().mode >= n)
        Fail(where, "mode " + Hex(n) + " does not follow " + Hex(profile.rows.back().mode) + " in ascending order");
    row = CompleteRow(row);
    if (ModeBytes(row) > uint64_t{profile.memoryKb} * 1024)
        Fail(where,
             "mode " + Hex(n) + " needs " + std::to_string(ModeBytes(row)) + " bytes, more than the card's memory");
    profile.rows.push_back(row);
    profile.truths.push_back(truth);
}

Card ParseText(const std::string& file, const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    TextProfile profile;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string where = file + " line " + std::to_string(number);
        line = line.substr(0, line.find('#'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (number == 1) {
            std::string version, rest;
            words >> key >> version >> rest;
            if (key != TEXT_MAGIC || version != "1" || !rest.empty())
                Fail(where, "the first line must be \"pixmora-card 1\"");
            continue;
        }
        if (!(words >> key)) continue;
        if (key == "mode") {
            ParseModeLine(words, profile, where);
            continue;
        }
        if (key == "monitor") {
            profile.edid = ParseMonitor(words, where);
            continue;
        }
        if (key == "faults") {
            std::string bad;
            if (!ParseFaults(words, profile.faults, bad)) Fail(where, "unknown fault \"" + bad + "\"");
            continue;
        }
        std::string value, rest;
        if (key == "oem") {
            std::getline(words >> std::ws, value);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            if (value.empty() || value.size() > OEM_ROOM) Fail(where, "the OEM string needs 1 to 31 characters");
            profile.oem = value;
            continue;
        }
        words >> value >> rest;
        uint32_t v = 0;
        if (key == "version" && rest.empty() && (value == "1.2" || value == "2.0" || value == "3.0")) {
            profile.version = value == "1.2" ? 0x0102 : value == "2.0" ? 0x0200 : 0x0300;
        } else if (key == "lfb" && rest.empty() && ParseNumber(value, 16, 0xFFFFFFFF, v) && v >= 0x100000) {
            profile.hardware.lfbBase = v;
        } else if (key == "dac" && rest.empty() && (value == "6" || value == "8")) {
            profile.hardware.dacSwitches = value == "8";
        } else if (key == "memory" && rest.empty() && ParseNumber(value, 10, 65535 * 64, v) && v && v % 64 == 0) {
            if (!profile.rows.empty()) Fail(where, "memory must come before the first mode");
            profile.memoryKb = v;
        } else {
            Fail(where, "cannot understand \"" + line + "\"");
        }
    }
    if (number == 0) Fail(file, "the file is empty");
    if (profile.hardware.lfbBase && uint64_t{profile.hardware.lfbBase} + uint64_t{profile.memoryKb} * 1024 > 1ull << 32)
        Fail(file, "the linear frame buffer at " + Hex(profile.hardware.lfbBase) + " passes the end of the 4 GB");
    Card card = BuildCard(file, profile.version, profile.memoryKb, profile.rows, profile.oem, "Profile " + file,
                          profile.hardware);
    ApplyTruths(profile.truths, card);
    card.edid = profile.edid;
    card.faults = profile.faults;
    ApplyBlockFaults(card);
    return card;
}

// Where the mode entries end: at the size, or at a word FFFFh that starts a trailing block.
size_t EntriesEnd(const uint8_t* bytes, size_t size) {
    size_t at = vbe::CONTROLLER_SIZE;
    while (at + CAPTURE_ENTRY <= size && ReadLe16(bytes + at) != 0xFFFF) at += CAPTURE_ENTRY;
    return at + 2 <= size && ReadLe16(bytes + at) == 0xFFFF ? at : size;
}

// A trailing block belongs to the capture it follows: VBEDUMP's flags only,
// an EDID state exactly where one was asked for, no verdicts without a mode
// test, and with one a verdict for each mode in the capture's order (the
// first MOST_VERDICTS, marked cut where there are more).
void CheckTrailerFits(const std::string& file, const CaptureTrailer& t, const Card& card) {
    constexpr uint8_t KNOWN_FLAGS =
        TRAILER_EDID_ASKED | TRAILER_TESTED | TRAILER_ESCAPED | TRAILER_VERDICTS_CUT | TRAILER_CHECKED;
    const std::string block = "the trailing block ";
    if (t.flags & ~KNOWN_FLAGS) Fail(file, block + "has flags " + Hex(t.flags) + " that VBEDUMP does not write");
    if (((t.flags & TRAILER_EDID_ASKED) != 0) != (t.edidState != EDID_NOT_ASKED))
        Fail(file, block + "has an EDID state that its flags do not ask for");
    size_t modes = card.modes.size();
    if (!(t.flags & TRAILER_TESTED)) {
        if (t.count != 0 || (t.flags & (TRAILER_ESCAPED | TRAILER_VERDICTS_CUT)))
            Fail(file, block + "has mode test verdicts or flags but no mode test");
        return;
    }
    if (t.count != std::min<size_t>(modes, MOST_VERDICTS))
        Fail(file, block + "has " + std::to_string(t.count) + " verdicts for the capture's " + std::to_string(modes) +
                       " modes");
    if (((t.flags & TRAILER_VERDICTS_CUT) != 0) != (modes > MOST_VERDICTS))
        Fail(file,
             block + (modes > MOST_VERDICTS ? "keeps " + std::to_string(MOST_VERDICTS) + " verdicts without saying so"
                                            : "says its verdicts are cut, but there is one for each mode"));
    for (uint16_t i = 0; i < t.count; ++i)
        if (t.verdicts[i].mode != card.modes[i].number)
            Fail(file, block + "has verdict " + std::to_string(i + 1) + " for mode " + Hex(t.verdicts[i].mode) +
                           ", but the capture's mode " + std::to_string(i + 1) + " is " + Hex(card.modes[i].number));
}

void ReadTrailer(const std::string& file, const uint8_t* bytes, size_t size, Card& card) {
    auto trailer = std::make_unique<CaptureTrailer>();
    if (size > TRAILER_HEAD_SIZE + size_t{VERDICT_SIZE} * MOST_STORED_VERDICTS ||
        !ParseTrailer(bytes, static_cast<uint32_t>(size), *trailer))
        Fail(file, "the block after the mode entries is not a whole VBEDUMP trailing block");
    CheckTrailerFits(file, *trailer, card);
    card.trailer.assign(bytes, bytes + size);
    if (trailer->edidState == EDID_READ) card.edid.assign(trailer->edid, trailer->edid + EDID_SIZE);
}

Card ParseCapture(const std::string& file, const std::string& content) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    size_t size = content.size();
    size_t end = size >= vbe::CONTROLLER_SIZE ? EntriesEnd(bytes, size) : size;
    if (size < vbe::CONTROLLER_SIZE || (end - vbe::CONTROLLER_SIZE) % CAPTURE_ENTRY != 0 || size > LARGEST_CAPTURE)
        Fail(file, "size " + std::to_string(size) + " bytes is not 512 + 258 k (controller block, then mode entries)");
    if (content.compare(0, 4, "VESA") != 0) Fail(file, "no \"VESA\" signature at offset 0");
    Card card;
    card.name = file;
    std::copy(bytes, bytes + vbe::CONTROLLER_SIZE, card.controller.begin());
    for (size_t at = vbe::CONTROLLER_SIZE; at < end; at += CAPTURE_ENTRY) {
        uint16_t number = ReadLe16(bytes + at);
        if (!card.modes.empty() && card.modes.back().number >= number)
            Fail(file, "mode " + Hex(number) + " at offset " + std::to_string(at) + " does not follow " +
                           Hex(card.modes.back().number) + " in ascending order");
        CardMode mode{number, {}};
        std::copy(bytes + at + 2, bytes + at + CAPTURE_ENTRY, mode.info.begin());
        card.modes.push_back(mode);
    }
    if (end < size) ReadTrailer(file, bytes + end, size - end, card);
    return card;
}

}  // namespace

// The cards made in code; the captures follow them in BuiltinCards().
struct MadeCard {
    const char* name;
    Card (*make)();
};
constexpr MadeCard MADE_CARDS[] = {
    {"default", DefaultCard},
    {"novbe", CardNoVbe},
    {"vbe12", CardVbe12},
    {"liar", CardLiar},
    {"split-windows", CardSplitWindows},
    {"vbe3", CardVbe3},
};

// The VBE 3.0 card with one family of its functions broken, for testing
// programs like VBEDUMP /TEST; the faults are those of a profile's faults line.
struct FaultyCard {
    const char* name;
    const char* faults;
};
constexpr FaultyCard FAULTY_CARDS[] = {
    {"lfb-broken", "lfb=broken"},
    {"winfunc-null", "winfunc=null"},
    {"pitch-ignored", "pitch=ignored"},
    {"start-ignored", "start=ignored"},
    {"dac-broken", "dac8=no palette=ignored"},
    {"pm-malformed", "pm=malformed"},
    {"state-lost", "state=lost"},
    {"pages-wrong", "pages=wrong"},
};

Card MakeFaultyCard(const FaultyCard& c) {
    Card card = CardVbe3();
    card.name = c.name;
    std::istringstream words(c.faults);
    std::string bad;
    ParseFaults(words, card.faults, bad);
    ApplyBlockFaults(card);
    return card;
}

std::vector<std::string> BuiltinCards() {
    std::vector<std::string> names;
    for (const MadeCard& c : MADE_CARDS) names.push_back(c.name);
    for (const FaultyCard& c : FAULTY_CARDS) names.push_back(c.name);
    for (const std::string& name : NamedCaptures()) names.push_back(name);
    return names;
}

Card LoadCard(const std::string& nameOrPath) {
    for (const MadeCard& c : MADE_CARDS)
        if (nameOrPath == c.name) return c.make();
    for (const FaultyCard& c : FAULTY_CARDS)
        if (nameOrPath == c.name) return MakeFaultyCard(c);
    if (const std::string* capture = NamedCapture(nameOrPath)) return ParseCapture(nameOrPath, *capture);
    std::string content;
    switch (ReadBoundedFile(nameOrPath, LARGEST_CAPTURE, content)) {
        case FileRead::OK: break;
        case FileRead::UNOPENABLE: {
            std::string list;
            for (const std::string& name : BuiltinCards()) list += (list.empty() ? "" : ", ") + name;
            Fail(nameOrPath, "is neither a built-in card (" + list + ") nor a readable file");
        }
        case FileRead::NOT_REGULAR: Fail(nameOrPath, "is not a regular file (a FIFO, a device or a directory)");
        case FileRead::TOO_LARGE:
            Fail(nameOrPath, "is far too large: more than " + std::to_string(LARGEST_CAPTURE) +
                                 " bytes, which the largest capture holds");
        case FileRead::FAILED: Fail(nameOrPath, "cannot be read");
    }
    if (content.compare(0, 12, TEXT_MAGIC) == 0) return ParseText(nameOrPath, content);
    return ParseCapture(nameOrPath, content);
}

}  // namespace vpc
