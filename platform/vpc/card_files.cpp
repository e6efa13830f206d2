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

#include "platform/vpc/bounded_file.h"
#include "platform/vpc/card_profiles.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/named_captures.h"
#include "platform/vpc/vbe_layout.h"
#include "platform/capture/capture_trailer.h"

namespace vpc {

namespace {

constexpr size_t kCaptureEntry = 2 + vbe::kModeInfoSize;
constexpr size_t kLargestCapture = vbe::kControllerSize + kCaptureEntry * 0x4000;
constexpr const char* kTextMagic = "pixmora-card";

std::string hex(uint32_t v) {
    std::ostringstream s;
    s << std::hex << std::uppercase << v << "h";
    return s.str();
}

[[noreturn]] void fail(const std::string& file, const std::string& problem) {
    throw CardError{"card profile " + file + ": " + problem};
}

bool parseNumber(const std::string& text, int base, uint32_t max, uint32_t& value) {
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
    uint16_t bankStepKb = 0;  // 0: the block's granularity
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
bool parseWindow(const std::string& text, int& attributes) {
    if (text == "rw") attributes = 0x07;
    else if (text == "r") attributes = 0x03;
    else if (text == "w") attributes = 0x05;
    else if (text == "-") attributes = 0x00;
    else return false;
    return true;
}

void applyTruths(const std::vector<ModeTruth>& truths, Card& card) {
    for (const ModeTruth& truth : truths) {
        for (CardMode& mode : card.modes) {
            if (mode.number != truth.number) continue;
            mode.settable = truth.settable;
            mode.realGranularityKb = truth.bankStepKb;
            if (truth.winA >= 0) mode.info[vbe::kWinAAttributes] = static_cast<uint8_t>(truth.winA);
            if (truth.winB >= 0) mode.info[vbe::kWinBAttributes] = static_cast<uint8_t>(truth.winB);
            if (truth.winB > 0) WriteLe16(&mode.info[vbe::kWinBSegment], 0xA000);
        }
    }
}

// monitor MAKER PRODUCT WIDTH HEIGHT [NAME]: three capital letters, the
// product code in hexadecimal, the preferred size, up to 13 characters of name.
std::vector<uint8_t> parseMonitor(std::istringstream& words, const std::string& where) {
    std::string maker, product, width, height, name;
    words >> maker >> product >> width >> height;
    std::getline(words >> std::ws, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    uint32_t p = 0, w = 0, h = 0;
    bool letters = maker.size() == 3 && std::all_of(maker.begin(), maker.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!letters || !parseNumber(product, 16, 0xFFFF, p) || !parseNumber(width, 10, 4095, w) || w == 0 ||
        !parseNumber(height, 10, 4095, h) || h == 0 || name.size() > 13)
        fail(where, "a monitor line is \"monitor MAKER PRODUCT WIDTH HEIGHT [NAME]\": three capital letters, "
                    "a hexadecimal product code, a size from 1 to 4095, a name of at most 13 characters");
    return monitorEdid(maker.c_str(), static_cast<uint16_t>(p), name.c_str(), static_cast<uint16_t>(w),
                       static_cast<uint16_t>(h));
}

// faults FIELD=VALUE...: where the card breaks the VBE functions.
struct FaultField {
    const char* field;
    void (*apply)(CardFaults&);
};
constexpr FaultField kFaultFields[] = {
    {"lfb=refused", [](CardFaults& f) { f.lfb = CardFaults::Lfb::refused; }},
    {"lfb=broken", [](CardFaults& f) { f.lfb = CardFaults::Lfb::broken; }},
    {"lfb=shifted", [](CardFaults& f) { f.lfb = CardFaults::Lfb::shifted; }},
    {"winfunc=null", [](CardFaults& f) { f.winFunc = CardFaults::WinFunc::null; }},
    {"winfunc=inert", [](CardFaults& f) { f.winFunc = CardFaults::WinFunc::inert; }},
    {"pitch=ignored", [](CardFaults& f) { f.pitchIgnored = true; }},
    {"start=ignored", [](CardFaults& f) { f.startIgnored = true; }},
    {"dac8=no", [](CardFaults& f) { f.dacStays6 = true; }},
    {"palette=ignored", [](CardFaults& f) { f.paletteIgnored = true; }},
    {"pm=none", [](CardFaults& f) { f.pmTable = CardFaults::PmTable::none; }},
    {"pm=malformed", [](CardFaults& f) { f.pmTable = CardFaults::PmTable::malformed; }},
    {"state=lost", [](CardFaults& f) { f.stateLost = true; }},
    {"pages=wrong", [](CardFaults& f) { f.pagesWrong = true; }},
};

// False at the first field that is not one of kFaultFields.
bool parseFaults(std::istringstream& words, CardFaults& faults, std::string& bad) {
    while (words >> bad) {
        const FaultField* known = nullptr;
        for (const FaultField& f : kFaultFields)
            if (bad == f.field) known = &f;
        if (!known) return false;
        known->apply(faults);
    }
    return true;
}

void parseModeLine(std::istringstream& words, TextProfile& profile, const std::string& where) {
    std::string number, width, height, bpp;
    words >> number >> width >> height >> bpp;
    uint32_t n = 0, w = 0, h = 0, b = 0;
    if (!parseNumber(number, 16, 0x3FFF, n) || n < 0x100)
        fail(where, "mode number \"" + number + "\" is not a hexadecimal number from 100 to 3FFF");
    if (!parseNumber(width, 10, 65535, w) || w == 0 || !parseNumber(height, 10, 65535, h) || h == 0)
        fail(where, "mode " + hex(n) + " needs a width and height from 1 to 65535");
    if (!parseNumber(bpp, 10, 32, b) || b == 0) fail(where, "mode " + hex(n) + " needs bits per pixel from 1 to 32");
    ModeRow row{static_cast<uint16_t>(n), static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint8_t>(b), 0, 0, 0, 0, 0};
    ModeTruth truth{static_cast<uint16_t>(n)};
    std::string field;
    while (words >> field) {
        size_t eq = field.find('=');
        std::string key = field.substr(0, eq), value = eq == std::string::npos ? "" : field.substr(eq + 1);
        uint32_t v = 0;
        bool ok = eq != std::string::npos;
        if (key == "model" && ok && (ok = parseNumber(value, 10, 255, v))) row.model = static_cast<uint8_t>(v);
        else if (key == "attributes" && ok && (ok = parseNumber(value, 16, 0xFFFF, v))) row.attributes = static_cast<uint16_t>(v);
        else if (key == "granularity" && ok && (ok = parseNumber(value, 10, 64, v) && v)) row.granularityKb = static_cast<uint16_t>(v);
        else if (key == "window" && ok && (ok = parseNumber(value, 10, 64, v) && v)) row.winSizeKb = static_cast<uint16_t>(v);
        else if (key == "pitch" && ok && (ok = parseNumber(value, 10, 65535, v) && v)) row.pitch = static_cast<uint16_t>(v);
        else if (key == "set" && ok && (ok = value == "no")) truth.settable = false;
        else if (key == "banks" && ok && (ok = parseNumber(value, 10, 64, v) && v)) truth.bankStepKb = static_cast<uint16_t>(v);
        else if (key == "winA" && ok) ok = parseWindow(value, truth.winA);
        else if (key == "winB" && ok) ok = parseWindow(value, truth.winB);
        else ok = false;
        if (!ok) fail(where, "mode " + hex(n) + " has a bad field \"" + field + "\"");
    }
    if (!profile.rows.empty() && profile.rows.back().mode >= n)
        fail(where, "mode " + hex(n) + " does not follow " + hex(profile.rows.back().mode) + " in ascending order");
    row = completeRow(row);
    if (modeBytes(row) > uint64_t{profile.memoryKb} * 1024)
        fail(where, "mode " + hex(n) + " needs " + std::to_string(modeBytes(row)) + " bytes, more than the card's memory");
    profile.rows.push_back(row);
    profile.truths.push_back(truth);
}

Card parseText(const std::string& file, const std::string& content) {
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
            if (key != kTextMagic || version != "1" || !rest.empty())
                fail(where, "the first line must be \"pixmora-card 1\"");
            continue;
        }
        if (!(words >> key)) continue;
        if (key == "mode") {
            parseModeLine(words, profile, where);
            continue;
        }
        if (key == "monitor") {
            profile.edid = parseMonitor(words, where);
            continue;
        }
        if (key == "faults") {
            std::string bad;
            if (!parseFaults(words, profile.faults, bad)) fail(where, "unknown fault \"" + bad + "\"");
            continue;
        }
        std::string value, rest;
        if (key == "oem") {
            std::getline(words >> std::ws, value);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            if (value.empty() || value.size() > kOemRoom) fail(where, "the OEM string needs 1 to 31 characters");
            profile.oem = value;
            continue;
        }
        words >> value >> rest;
        uint32_t v = 0;
        if (key == "version" && rest.empty() && (value == "1.2" || value == "2.0" || value == "3.0")) {
            profile.version = value == "1.2" ? 0x0102 : value == "2.0" ? 0x0200 : 0x0300;
        } else if (key == "lfb" && rest.empty() && parseNumber(value, 16, 0xFFFFFFFF, v) && v >= 0x100000) {
            profile.hardware.lfbBase = v;
        } else if (key == "dac" && rest.empty() && (value == "6" || value == "8")) {
            profile.hardware.dacSwitches = value == "8";
        } else if (key == "memory" && rest.empty() && parseNumber(value, 10, 65535 * 64, v) && v && v % 64 == 0) {
            if (!profile.rows.empty()) fail(where, "memory must come before the first mode");
            profile.memoryKb = v;
        } else {
            fail(where, "cannot understand \"" + line + "\"");
        }
    }
    if (number == 0) fail(file, "the file is empty");
    if (profile.hardware.lfbBase && uint64_t{profile.hardware.lfbBase} + uint64_t{profile.memoryKb} * 1024 > 1ull << 32)
        fail(file, "the linear frame buffer at " + hex(profile.hardware.lfbBase) + " passes the end of the 4 GB");
    Card card = buildCard(file, profile.version, profile.memoryKb, profile.rows, profile.oem, "Profile " + file,
                          profile.hardware);
    applyTruths(profile.truths, card);
    card.edid = profile.edid;
    card.faults = profile.faults;
    applyBlockFaults(card);
    return card;
}

// Where the mode entries end: at the size, or at a word FFFFh that starts a trailing block.
size_t entriesEnd(const uint8_t* bytes, size_t size) {
    size_t at = vbe::kControllerSize;
    while (at + kCaptureEntry <= size && ReadLe16(bytes + at) != 0xFFFF) at += kCaptureEntry;
    return at + 2 <= size && ReadLe16(bytes + at) == 0xFFFF ? at : size;
}

// A trailing block belongs to the capture it follows: VBEDUMP's flags only,
// an EDID state exactly where one was asked for, no verdicts without a mode
// test, and with one a verdict for each mode in the capture's order (the
// first kMostVerdicts, marked cut where there are more).
void checkTrailerFits(const std::string& file, const CaptureTrailer& t, const Card& card) {
    constexpr uint8_t kKnownFlags =
        kTrailerEdidAsked | kTrailerTested | kTrailerEscaped | kTrailerVerdictsCut | kTrailerChecked;
    const std::string block = "the trailing block ";
    if (t.flags & ~kKnownFlags) fail(file, block + "has flags " + hex(t.flags) + " that VBEDUMP does not write");
    if (((t.flags & kTrailerEdidAsked) != 0) != (t.edidState != EDID_NOT_ASKED))
        fail(file, block + "has an EDID state that its flags do not ask for");
    size_t modes = card.modes.size();
    if (!(t.flags & kTrailerTested)) {
        if (t.count != 0 || (t.flags & (kTrailerEscaped | kTrailerVerdictsCut)))
            fail(file, block + "has mode test verdicts or flags but no mode test");
        return;
    }
    if (t.count != std::min<size_t>(modes, kMostVerdicts))
        fail(file, block + "has " + std::to_string(t.count) + " verdicts for the capture's " + std::to_string(modes) +
                       " modes");
    if (((t.flags & kTrailerVerdictsCut) != 0) != (modes > kMostVerdicts))
        fail(file, block + (modes > kMostVerdicts ? "keeps " + std::to_string(kMostVerdicts) + " verdicts without saying so"
                                                  : "says its verdicts are cut, but there is one for each mode"));
    for (uint16_t i = 0; i < t.count; ++i)
        if (t.verdicts[i].mode != card.modes[i].number)
            fail(file, block + "has verdict " + std::to_string(i + 1) + " for mode " + hex(t.verdicts[i].mode) +
                           ", but the capture's mode " + std::to_string(i + 1) + " is " + hex(card.modes[i].number));
}

void readTrailer(const std::string& file, const uint8_t* bytes, size_t size, Card& card) {
    auto trailer = std::make_unique<CaptureTrailer>();
    if (size > kTrailerHeadSize + size_t{kVerdictSize} * kMostStoredVerdicts ||
        !ParseTrailer(bytes, static_cast<uint32_t>(size), *trailer))
        fail(file, "the block after the mode entries is not a whole VBEDUMP trailing block");
    checkTrailerFits(file, *trailer, card);
    card.trailer.assign(bytes, bytes + size);
    if (trailer->edidState == EDID_READ) card.edid.assign(trailer->edid, trailer->edid + kEdidSize);
}

Card parseCapture(const std::string& file, const std::string& content) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    size_t size = content.size();
    size_t end = size >= vbe::kControllerSize ? entriesEnd(bytes, size) : size;
    if (size < vbe::kControllerSize || (end - vbe::kControllerSize) % kCaptureEntry != 0 || size > kLargestCapture)
        fail(file, "size " + std::to_string(size) + " bytes is not 512 + 258 k (controller block, then mode entries)");
    if (content.compare(0, 4, "VESA") != 0) fail(file, "no \"VESA\" signature at offset 0");
    Card card;
    card.name = file;
    std::copy(bytes, bytes + vbe::kControllerSize, card.controller.begin());
    for (size_t at = vbe::kControllerSize; at < end; at += kCaptureEntry) {
        uint16_t number = ReadLe16(bytes + at);
        if (!card.modes.empty() && card.modes.back().number >= number)
            fail(file, "mode " + hex(number) + " at offset " + std::to_string(at) + " does not follow " +
                           hex(card.modes.back().number) + " in ascending order");
        CardMode mode{number, {}};
        std::copy(bytes + at + 2, bytes + at + kCaptureEntry, mode.info.begin());
        card.modes.push_back(mode);
    }
    if (end < size) readTrailer(file, bytes + end, size - end, card);
    return card;
}

}  // namespace

// The cards made in code; the captures follow them in builtinCards().
struct MadeCard {
    const char* name;
    Card (*make)();
};
constexpr MadeCard kMadeCards[] = {
    {"default", defaultCard},
    {"novbe", cardNoVbe},
    {"vbe12", cardVbe12},
    {"liar", cardLiar},
    {"split-windows", cardSplitWindows},
    {"vbe3", cardVbe3},
};

// The VBE 3.0 card with one family of its functions broken, for testing
// programs like VBEDUMP /TEST; the faults are those of a profile's faults line.
struct FaultyCard {
    const char* name;
    const char* faults;
};
constexpr FaultyCard kFaultyCards[] = {
    {"lfb-broken", "lfb=broken"},
    {"winfunc-null", "winfunc=null"},
    {"pitch-ignored", "pitch=ignored"},
    {"start-ignored", "start=ignored"},
    {"dac-broken", "dac8=no palette=ignored"},
    {"pm-malformed", "pm=malformed"},
    {"state-lost", "state=lost"},
    {"pages-wrong", "pages=wrong"},
};

Card faultyCard(const FaultyCard& c) {
    Card card = cardVbe3();
    card.name = c.name;
    std::istringstream words(c.faults);
    std::string bad;
    parseFaults(words, card.faults, bad);
    applyBlockFaults(card);
    return card;
}

std::vector<std::string> builtinCards() {
    std::vector<std::string> names;
    for (const MadeCard& c : kMadeCards) names.push_back(c.name);
    for (const FaultyCard& c : kFaultyCards) names.push_back(c.name);
    for (const std::string& name : namedCaptures()) names.push_back(name);
    return names;
}

Card loadCard(const std::string& nameOrPath) {
    for (const MadeCard& c : kMadeCards)
        if (nameOrPath == c.name) return c.make();
    for (const FaultyCard& c : kFaultyCards)
        if (nameOrPath == c.name) return faultyCard(c);
    if (const std::string* capture = namedCapture(nameOrPath)) return parseCapture(nameOrPath, *capture);
    std::string content;
    switch (readBoundedFile(nameOrPath, kLargestCapture, content)) {
        case FileRead::ok: break;
        case FileRead::unopenable: {
            std::string list;
            for (const std::string& name : builtinCards()) list += (list.empty() ? "" : ", ") + name;
            fail(nameOrPath, "is neither a built-in card (" + list + ") nor a readable file");
        }
        case FileRead::notRegular: fail(nameOrPath, "is not a regular file (a FIFO, a device or a directory)");
        case FileRead::tooLarge:
            fail(nameOrPath, "is far too large: more than " + std::to_string(kLargestCapture) +
                                 " bytes, which the largest capture holds");
        case FileRead::failed: fail(nameOrPath, "cannot be read");
    }
    if (content.compare(0, 12, kTextMagic) == 0) return parseText(nameOrPath, content);
    return parseCapture(nameOrPath, content);
}

}  // namespace vpc
