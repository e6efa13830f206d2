// The built-in card profiles, and the VBE blocks a card derives from its mode rows.
#include "platform/vpc/card_profiles.h"

#include <algorithm>
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

using namespace vbe;

namespace {

constexpr uint16_t kStd = kSupported | kOptionalInfo | kColour | kGraphics;
constexpr uint8_t kPlanar = kModelPlanar, kPacked = kModelPacked, kDirect = kModelDirect;

// Every mode the built-in cards know: the VBE 1.2 graphics modes, then our
// own 32-bit numbers. A card offers those of its version that fit its memory.
constexpr ModeRow kKnownModes[] = {
//   mode   width height bpp  model    attributes gran  win  pitch
    {0x100,   640,  400,   8, kPacked, kStd,       64,  64,   640},
    {0x101,   640,  480,   8, kPacked, kStd,       64,  64,   640},
    {0x102,   800,  600,   4, kPlanar, kStd,       64,  64,   100},
    {0x103,   800,  600,   8, kPacked, kStd,       64,  64,   800},
    {0x104,  1024,  768,   4, kPlanar, kStd,       64,  64,   128},
    {0x105,  1024,  768,   8, kPacked, kStd,       64,  64,  1024},
    {0x106,  1280, 1024,   4, kPlanar, kStd,       64,  64,   160},
    {0x107,  1280, 1024,   8, kPacked, kStd,       64,  64,  1280},
    {0x10D,   320,  200,  15, kDirect, kStd,       64,  64,   640},
    {0x10E,   320,  200,  16, kDirect, kStd,       64,  64,   640},
    {0x10F,   320,  200,  24, kDirect, kStd,       64,  64,   960},
    {0x110,   640,  480,  15, kDirect, kStd,       64,  64,  1280},
    {0x111,   640,  480,  16, kDirect, kStd,       64,  64,  1280},
    {0x112,   640,  480,  24, kDirect, kStd,       64,  64,  1920},
    {0x113,   800,  600,  15, kDirect, kStd,       64,  64,  1600},
    {0x114,   800,  600,  16, kDirect, kStd,       64,  64,  1600},
    {0x115,   800,  600,  24, kDirect, kStd,       64,  64,  2400},
    {0x116,  1024,  768,  15, kDirect, kStd,       64,  64,  2048},
    {0x117,  1024,  768,  16, kDirect, kStd,       64,  64,  2048},
    {0x118,  1024,  768,  24, kDirect, kStd,       64,  64,  3072},
    {0x119,  1280, 1024,  15, kDirect, kStd,       64,  64,  2560},
    {0x11A,  1280, 1024,  16, kDirect, kStd,       64,  64,  2560},
    {0x11B,  1280, 1024,  24, kDirect, kStd,       64,  64,  3840},
    {0x120,   320,  200,  32, kDirect, kStd,       64,  64,  1280},
    {0x121,   640,  480,  32, kDirect, kStd,       64,  64,  2560},
    {0x122,   800,  600,  32, kDirect, kStd,       64,  64,  3200},
    {0x123,  1024,  768,  32, kDirect, kStd,       64,  64,  4096},
};
constexpr uint16_t kFirstOwnMode = 0x120;
constexpr const char* kOem = "Pixmora Virtual SVGA";
constexpr uint32_t kMostPixelClock = 135000000;
// Where the cards with a linear frame buffer put it: a PCI memory address, as QEMU's does.
constexpr uint32_t kLinearBase = 0xE0000000;

uint8_t modelFor(uint8_t bpp) {
    if (bpp < 8) return kPlanar;
    return bpp == 8 ? kPacked : kDirect;
}

void putString(std::array<uint8_t, 512>& block, int offset, const char* text) {
    std::memcpy(block.data() + offset, text, std::strlen(text) + 1);
}

// A far pointer into the block itself: segment 0, offset below 512.
void putInnerPointer(std::array<uint8_t, 512>& block, int field, int offset) {
    WriteLe16(&block[field], static_cast<uint16_t>(offset));
    WriteLe16(&block[field + 2], 0);
}

}  // namespace

ColourMasks defaultMasks(uint8_t bpp) {
    switch (bpp) {
    case 15: return {{5, 5, 5, 1}, {10, 5, 0, 15}};
    case 16: return {{5, 6, 5, 0}, {11, 5, 0, 0}};
    case 24: return {{8, 8, 8, 0}, {16, 8, 0, 0}};
    case 32: return {{8, 8, 8, 8}, {16, 8, 0, 24}};
    default: return {};
    }
}

ModeRow completeRow(ModeRow row) {
    if (row.model == 0) row.model = modelFor(row.bpp);
    if (row.attributes == 0) row.attributes = kStd;
    if (row.granularityKb == 0) row.granularityKb = 64;
    if (row.winSizeKb == 0) row.winSizeKb = 64;
    if (row.pitch == 0) {
        uint32_t bits = row.model == kPlanar ? 1u : (row.bpp == 15 ? 16u : row.bpp);
        row.pitch = static_cast<uint16_t>((uint32_t{row.width} * bits + 7) / 8);
    }
    return row;
}

uint64_t modeBytes(const ModeRow& row) {
    uint64_t planes = row.model == kPlanar ? row.bpp : 1;
    return uint64_t{row.pitch} * row.height * planes;
}

std::array<uint8_t, 256> modeInfoFor(const ModeRow& given, uint32_t memoryBytes, uint16_t version,
                                     uint32_t lfbBase) {
    ModeRow row = completeRow(given);
    std::array<uint8_t, 256> b{};
    // Planar modes have no linear frame buffer.
    bool linear = lfbBase != 0 && row.model != kPlanar;
    WriteLe16(&b[kModeAttributes], static_cast<uint16_t>(row.attributes | (linear ? kLinearBuffer : 0)));
    b[kWinAAttributes] = 0x07;  // exists, readable, writable
    b[kWinBAttributes] = 0x00;
    WriteLe16(&b[kWinGranularity], row.granularityKb);
    WriteLe16(&b[kWinSize], row.winSizeKb);
    WriteLe16(&b[kWinASegment], kWindowSegment);
    WriteLe16(&b[kWinBSegment], 0);
    WriteLe16(&b[kWinFuncPtr], kRomWinFunc);
    WriteLe16(&b[kWinFuncPtr + 2], kRomSegment);
    WriteLe16(&b[kBytesPerScanLine], row.pitch);
    WriteLe16(&b[kXResolution], row.width);
    WriteLe16(&b[kYResolution], row.height);
    b[kXCharSize] = 8;
    b[kYCharSize] = 16;
    b[kNumberOfPlanes] = row.model == kPlanar ? row.bpp : 1;
    b[kBitsPerPixel] = row.bpp;
    b[kNumberOfBanks] = 1;
    b[kMemoryModel] = row.model;
    uint64_t bytes = std::max<uint64_t>(modeBytes(row), 1);
    uint64_t pages = memoryBytes / bytes;
    uint8_t morePages = static_cast<uint8_t>(std::min<uint64_t>(pages ? pages - 1 : 0, 255));
    b[kNumberOfImagePages] = morePages;
    b[kReserved1] = 1;
    ColourMasks m = row.model == kDirect ? defaultMasks(row.bpp) : ColourMasks{};
    for (int i = 0; i < 4; ++i) {
        b[kRedMaskSize + 2 * i] = m.sizes[i];
        b[kRedMaskSize + 2 * i + 1] = m.positions[i];
    }
    if (linear) WriteLe32(&b[kPhysBasePtr], lfbBase);
    // VBE 3.0: the linear frame buffer has the banked window's line and
    // pages; the pixel clock is the most a mode of the card may use.
    if (version >= 0x0300) {
        WriteLe16(&b[kLinBytesPerScanLine], row.pitch);
        b[kBnkNumberOfImagePages] = morePages;
        b[kLinNumberOfImagePages] = morePages;
        for (int i = 0; i < 8; ++i) b[kLinRedMaskSize + i] = b[kRedMaskSize + i];
        WriteLe32(&b[kMaxPixelClock], kMostPixelClock);
    }
    return b;
}

Card buildCard(const std::string& name, uint16_t version, uint32_t memoryKb, const std::vector<ModeRow>& rows,
               const std::string& oem, const std::string& product, const CardHardware& hardware) {
    Card card;
    card.name = name;
    std::array<uint8_t, 512>& c = card.controller;
    std::memcpy(&c[kSignature], "VESA", 4);
    WriteLe16(&c[kVersion], version);
    WriteLe32(&c[kCapabilities], hardware.dacSwitches ? kDacSwitchable : 0);
    putString(c, kOemDataArea, oem.substr(0, kOemRoom).c_str());
    putInnerPointer(c, kOemString, kOemDataArea);
    putInnerPointer(c, kModeList, kReservedArea);
    WriteLe16(&c[kTotalMemory], static_cast<uint16_t>(std::max<uint32_t>(memoryKb / 64, 1)));
    if (version >= 0x0200) {
        WriteLe16(&c[kOemSoftwareRev], 0x0100);
        putString(c, kOemDataArea + 0x20, "Pixmora");
        putInnerPointer(c, kOemVendor, kOemDataArea + 0x20);
        putString(c, kOemDataArea + 0x30, product.substr(0, kOemRoom).c_str());
        putInnerPointer(c, kOemProduct, kOemDataArea + 0x30);
        putString(c, kOemDataArea + 0x50, "1.0");
        putInnerPointer(c, kOemRevision, kOemDataArea + 0x50);
    }
    // The list fills the reserved area; a longer one is cut short there,
    // which function 01h does not mind.
    constexpr size_t kListRoom = (kOemDataArea - kReservedArea) / 2 - 1;
    size_t listed = 0;
    for (const ModeRow& row : rows) {
        if (listed < kListRoom) WriteLe16(&c[kReservedArea + 2 * listed++], row.mode);
        card.modes.push_back({row.mode, modeInfoFor(row, memoryKb * 1024, version, hardware.lfbBase)});
    }
    WriteLe16(&c[kReservedArea + 2 * listed], 0xFFFF);
    std::sort(card.modes.begin(), card.modes.end(),
              [](const CardMode& a, const CardMode& b) { return a.number < b.number; });
    return card;
}

namespace {

std::vector<ModeRow> knownModesThatFit(uint32_t memoryKb, bool ownModes) {
    std::vector<ModeRow> rows;
    for (const ModeRow& row : kKnownModes) {
        if (!ownModes && row.mode >= kFirstOwnMode) continue;
        if (modeBytes(row) <= memoryKb * 1024) rows.push_back(row);
    }
    return rows;
}

}  // namespace

Card defaultCard() {
    Card card = buildCard("default", 0x0200, 4096, knownModesThatFit(4096, true), kOem, "Virtual SVGA 4 MB");
    card.edid = monitorEdid("PXM", 0x1701, "Pixmora 17", 1024, 768);
    return card;
}

// Lists what it cannot do, as the Bochs Cirrus BIOS lists modes beyond its
// memory: 103h cannot be set, 107h needs 1.25 MB of its 1 MB, and 100h steps
// its banks by 64 KB though its block says 16 KB.
Card cardLiar() {
    constexpr uint32_t kMemoryKb = 1024;
    std::vector<ModeRow> rows = {
        {0x100, 640, 400, 8, 0, 0, 16}, {0x101, 640, 480, 8}, {0x103, 800, 600, 8},
        {0x105, 1024, 768, 8}, {0x107, 1280, 1024, 8}, {0x111, 640, 480, 16},
    };
    for (ModeRow& row : rows) row = completeRow(row);
    Card card = buildCard("liar", 0x0200, kMemoryKb, rows, kOem, "Liar 1 MB");
    for (CardMode& mode : card.modes) {
        if (mode.number == 0x103) mode.settable = false;
        if (mode.number == 0x100) mode.realGranularityKb = 64;
        if (mode.number == 0x107) mode.info[kNumberOfImagePages] = 0;
    }
    return card;
}

// Window A at A000h only writes, window B at A000h only reads, both 64 KB.
Card cardSplitWindows() {
    std::vector<ModeRow> rows = {{0x100, 640, 400, 8}, {0x101, 640, 480, 8}, {0x103, 800, 600, 8},
                                 {0x105, 1024, 768, 8}, {0x111, 640, 480, 16}};
    for (ModeRow& row : rows) row = completeRow(row);
    Card card = buildCard("split-windows", 0x0200, 1024, rows, kOem, "Split windows 1 MB");
    for (CardMode& mode : card.modes) {
        mode.info[kWinAAttributes] = 0x05;  // exists, writable
        mode.info[kWinBAttributes] = 0x03;  // exists, readable
        WriteLe16(&mode.info[kWinBSegment], kWindowSegment);
    }
    return card;
}

Card cardVbe3() {
    Card card = buildCard("vbe3", 0x0300, 4096, knownModesThatFit(4096, true), kOem, "Virtual SVGA 3.0 4 MB",
                          {kLinearBase, true});
    card.edid = monitorEdid("PXM", 0x1701, "Pixmora 17", 1024, 768);
    return card;
}

void applyBlockFaults(Card& card) {
    for (CardMode& mode : card.modes) {
        if (card.faults.winFunc != CardFaults::WinFunc::works) {
            bool null = card.faults.winFunc == CardFaults::WinFunc::null;
            WriteLe16(&mode.info[kWinFuncPtr], null ? 0 : kRomInertWinFunc);
            WriteLe16(&mode.info[kWinFuncPtr + 2], null ? 0 : kRomSegment);
        }
        // Counting the pages instead of the pages after the first: one too many.
        if (card.faults.pagesWrong) {
            for (uint16_t field : {kNumberOfImagePages, kBnkNumberOfImagePages, kLinNumberOfImagePages})
                if (field == kNumberOfImagePages || card.version() >= 0x0300)
                    mode.info[field] = static_cast<uint8_t>(std::min(mode.info[field] + 1, 255));
        }
    }
}

Card cardVbe12() {
    return buildCard("vbe12", 0x0102, 1024, knownModesThatFit(1024, false), kOem, "");
}

Card cardNoVbe() {
    Card card;
    card.name = "novbe";
    card.hasVbe = false;
    return card;
}

Card cardFromModes(std::vector<ModeRow> rows, uint32_t memoryKb) {
    for (ModeRow& row : rows) row = completeRow(row);
    return buildCard("test", 0x0200, memoryKb, rows, kOem, "Test card");
}

uint16_t Card::version() const { return ReadLe16(&controller[kVersion]); }

uint32_t Card::memoryBytes() const {
    return std::max<uint32_t>(uint32_t{ReadLe16(&controller[kTotalMemory])} * 65536, 256 * 1024);
}

// The modes are kept in ascending order, so a binary search finds a number.
const CardMode* Card::find(uint16_t mode) const {
    auto at = std::lower_bound(modes.begin(), modes.end(), mode,
                               [](const CardMode& m, uint16_t number) { return m.number < number; });
    return at != modes.end() && at->number == mode ? &*at : nullptr;
}

}  // namespace vpc
