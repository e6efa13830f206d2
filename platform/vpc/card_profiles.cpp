// The built-in card profiles, and the VBE blocks a card derives from its mode rows.
#include "platform/vpc/card_profiles.h"

#include <algorithm>
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

using namespace vbe;

namespace {

constexpr uint16_t STD = SUPPORTED | OPTIONAL_INFO | COLOUR | GRAPHICS;
constexpr uint8_t PLANAR = MODEL_PLANAR, PACKED = MODEL_PACKED, DIRECT = MODEL_DIRECT;

// Every mode the built-in cards know: the VBE 1.2 graphics modes, then our
// own 32-bit numbers. A card offers those of its version that fit its memory.
// clang-format off
constexpr ModeRow KNOWN_MODES[] = {
//   mode   width height bpp  model    attributes gran  win  pitch
    {0x100,   640,  400,   8, PACKED, STD,       64,  64,   640},
    {0x101,   640,  480,   8, PACKED, STD,       64,  64,   640},
    {0x102,   800,  600,   4, PLANAR, STD,       64,  64,   100},
    {0x103,   800,  600,   8, PACKED, STD,       64,  64,   800},
    {0x104,  1024,  768,   4, PLANAR, STD,       64,  64,   128},
    {0x105,  1024,  768,   8, PACKED, STD,       64,  64,  1024},
    {0x106,  1280, 1024,   4, PLANAR, STD,       64,  64,   160},
    {0x107,  1280, 1024,   8, PACKED, STD,       64,  64,  1280},
    {0x10D,   320,  200,  15, DIRECT, STD,       64,  64,   640},
    {0x10E,   320,  200,  16, DIRECT, STD,       64,  64,   640},
    {0x10F,   320,  200,  24, DIRECT, STD,       64,  64,   960},
    {0x110,   640,  480,  15, DIRECT, STD,       64,  64,  1280},
    {0x111,   640,  480,  16, DIRECT, STD,       64,  64,  1280},
    {0x112,   640,  480,  24, DIRECT, STD,       64,  64,  1920},
    {0x113,   800,  600,  15, DIRECT, STD,       64,  64,  1600},
    {0x114,   800,  600,  16, DIRECT, STD,       64,  64,  1600},
    {0x115,   800,  600,  24, DIRECT, STD,       64,  64,  2400},
    {0x116,  1024,  768,  15, DIRECT, STD,       64,  64,  2048},
    {0x117,  1024,  768,  16, DIRECT, STD,       64,  64,  2048},
    {0x118,  1024,  768,  24, DIRECT, STD,       64,  64,  3072},
    {0x119,  1280, 1024,  15, DIRECT, STD,       64,  64,  2560},
    {0x11A,  1280, 1024,  16, DIRECT, STD,       64,  64,  2560},
    {0x11B,  1280, 1024,  24, DIRECT, STD,       64,  64,  3840},
    {0x120,   320,  200,  32, DIRECT, STD,       64,  64,  1280},
    {0x121,   640,  480,  32, DIRECT, STD,       64,  64,  2560},
    {0x122,   800,  600,  32, DIRECT, STD,       64,  64,  3200},
    {0x123,  1024,  768,  32, DIRECT, STD,       64,  64,  4096},
};
// clang-format on
constexpr uint16_t FIRST_OWN_MODE = 0x120;
constexpr const char* OEM = "Pixmora Virtual SVGA";
constexpr uint32_t MOST_PIXEL_CLOCK = 135000000;
// Where the cards with a linear frame buffer put it: a PCI memory address, as QEMU's does.
constexpr uint32_t LINEAR_BASE = 0xE0000000;

uint8_t ModelFor(uint8_t bpp) {
    if (bpp < 8) return PLANAR;
    return bpp == 8 ? PACKED : DIRECT;
}

void PutString(std::array<uint8_t, 512>& block, int offset, const char* text) {
    std::memcpy(block.data() + offset, text, std::strlen(text) + 1);
}

// A far pointer into the block itself: segment 0, offset below 512.
void PutInnerPointer(std::array<uint8_t, 512>& block, int field, int offset) {
    WriteLe16(&block[field], static_cast<uint16_t>(offset));
    WriteLe16(&block[field + 2], 0);
}

}  // namespace

ColourMasks DefaultMasks(uint8_t bpp) {
    switch (bpp) {
        case 15: return {{5, 5, 5, 1}, {10, 5, 0, 15}};
        case 16: return {{5, 6, 5, 0}, {11, 5, 0, 0}};
        case 24: return {{8, 8, 8, 0}, {16, 8, 0, 0}};
        case 32: return {{8, 8, 8, 8}, {16, 8, 0, 24}};
        default: return {};
    }
}

ModeRow CompleteRow(ModeRow row) {
    if (row.model == 0) row.model = ModelFor(row.bpp);
    if (row.attributes == 0) row.attributes = STD;
    if (row.granularityKb == 0) row.granularityKb = 64;
    if (row.winSizeKb == 0) row.winSizeKb = 64;
    if (row.pitch == 0) {
        uint32_t bits = row.model == PLANAR ? 1u : (row.bpp == 15 ? 16u : row.bpp);
        row.pitch = static_cast<uint16_t>((uint32_t{row.width} * bits + 7) / 8);
    }
    return row;
}

uint64_t ModeBytes(const ModeRow& row) {
    uint64_t planes = row.model == PLANAR ? row.bpp : 1;
    return uint64_t{row.pitch} * row.height * planes;
}

std::array<uint8_t, 256> ModeInfoFor(const ModeRow& given, uint32_t memoryBytes, uint16_t version, uint32_t lfbBase) {
    ModeRow row = CompleteRow(given);
    std::array<uint8_t, 256> b{};
    // Planar modes have no linear frame buffer.
    bool linear = lfbBase != 0 && row.model != PLANAR;
    WriteLe16(&b[MODE_ATTRIBUTES], static_cast<uint16_t>(row.attributes | (linear ? LINEAR_BUFFER : 0)));
    b[WIN_A_ATTRIBUTES] = 0x07;  // exists, readable, writable
    b[WIN_B_ATTRIBUTES] = 0x00;
    WriteLe16(&b[WIN_GRANULARITY], row.granularityKb);
    WriteLe16(&b[WIN_SIZE], row.winSizeKb);
    WriteLe16(&b[WIN_A_SEGMENT], WINDOW_SEGMENT);
    WriteLe16(&b[WIN_B_SEGMENT], 0);
    WriteLe16(&b[WIN_FUNC_PTR], ROM_WIN_FUNC);
    WriteLe16(&b[WIN_FUNC_PTR + 2], ROM_SEGMENT);
    WriteLe16(&b[BYTES_PER_SCAN_LINE], row.pitch);
    WriteLe16(&b[X_RESOLUTION], row.width);
    WriteLe16(&b[Y_RESOLUTION], row.height);
    b[X_CHAR_SIZE] = 8;
    b[Y_CHAR_SIZE] = 16;
    b[NUMBER_OF_PLANES] = row.model == PLANAR ? row.bpp : 1;
    b[BITS_PER_PIXEL] = row.bpp;
    b[NUMBER_OF_BANKS] = 1;
    b[MEMORY_MODEL] = row.model;
    uint64_t bytes = std::max<uint64_t>(ModeBytes(row), 1);
    uint64_t pages = memoryBytes / bytes;
    uint8_t morePages = static_cast<uint8_t>(std::min<uint64_t>(pages ? pages - 1 : 0, 255));
    b[NUMBER_OF_IMAGE_PAGES] = morePages;
    b[RESERVED1] = 1;
    ColourMasks m = row.model == DIRECT ? DefaultMasks(row.bpp) : ColourMasks{};
    for (int i = 0; i < 4; ++i) {
        b[RED_MASK_SIZE + 2 * i] = m.sizes[i];
        b[RED_MASK_SIZE + 2 * i + 1] = m.positions[i];
    }
    if (linear) WriteLe32(&b[PHYS_BASE_PTR], lfbBase);
    // VBE 3.0: the linear frame buffer has the banked window's line and
    // pages; the pixel clock is the most a mode of the card may use.
    if (version >= 0x0300) {
        WriteLe16(&b[LIN_BYTES_PER_SCAN_LINE], row.pitch);
        b[BNK_NUMBER_OF_IMAGE_PAGES] = morePages;
        b[LIN_NUMBER_OF_IMAGE_PAGES] = morePages;
        for (int i = 0; i < 8; ++i) b[LIN_RED_MASK_SIZE + i] = b[RED_MASK_SIZE + i];
        WriteLe32(&b[MAX_PIXEL_CLOCK], MOST_PIXEL_CLOCK);
    }
    return b;
}

Card BuildCard(const std::string& name, uint16_t version, uint32_t memoryKb, const std::vector<ModeRow>& rows,
               const std::string& oem, const std::string& product, const CardHardware& hardware) {
    Card card;
    card.name = name;
    std::array<uint8_t, 512>& c = card.controller;
    std::memcpy(&c[SIGNATURE], "VESA", 4);
    WriteLe16(&c[VERSION], version);
    WriteLe32(&c[CAPABILITIES], hardware.dacSwitches ? DAC_SWITCHABLE : 0);
    PutString(c, OEM_DATA_AREA, oem.substr(0, OEM_ROOM).c_str());
    PutInnerPointer(c, OEM_STRING, OEM_DATA_AREA);
    PutInnerPointer(c, MODE_LIST, RESERVED_AREA);
    WriteLe16(&c[TOTAL_MEMORY], static_cast<uint16_t>(std::max<uint32_t>(memoryKb / 64, 1)));
    if (version >= 0x0200) {
        WriteLe16(&c[OEM_SOFTWARE_REV], 0x0100);
        PutString(c, OEM_DATA_AREA + 0x20, "Pixmora");
        PutInnerPointer(c, OEM_VENDOR, OEM_DATA_AREA + 0x20);
        PutString(c, OEM_DATA_AREA + 0x30, product.substr(0, OEM_ROOM).c_str());
        PutInnerPointer(c, OEM_PRODUCT, OEM_DATA_AREA + 0x30);
        PutString(c, OEM_DATA_AREA + 0x50, "1.0");
        PutInnerPointer(c, OEM_REVISION, OEM_DATA_AREA + 0x50);
    }
    // The list fills the reserved area; a longer one is cut short there,
    // which function 01h does not mind.
    constexpr size_t LIST_ROOM = (OEM_DATA_AREA - RESERVED_AREA) / 2 - 1;
    size_t listed = 0;
    for (const ModeRow& row : rows) {
        if (listed < LIST_ROOM) WriteLe16(&c[RESERVED_AREA + 2 * listed++], row.mode);
        card.modes.push_back({row.mode, ModeInfoFor(row, memoryKb * 1024, version, hardware.lfbBase)});
    }
    WriteLe16(&c[RESERVED_AREA + 2 * listed], 0xFFFF);
    std::sort(card.modes.begin(), card.modes.end(),
              [](const CardMode& a, const CardMode& b) { return a.number < b.number; });
    return card;
}

namespace {

std::vector<ModeRow> KnownModesThatFit(uint32_t memoryKb, bool ownModes) {
    std::vector<ModeRow> rows;
    for (const ModeRow& row : KNOWN_MODES) {
        if (!ownModes && row.mode >= FIRST_OWN_MODE) continue;
        if (ModeBytes(row) <= memoryKb * 1024) rows.push_back(row);
    }
    return rows;
}

}  // namespace

Card DefaultCard() {
    Card card = BuildCard("default", 0x0200, 4096, KnownModesThatFit(4096, true), OEM, "Virtual SVGA 4 MB");
    card.edid = MonitorEdid("PXM", 0x1701, "Pixmora 17", 1024, 768);
    return card;
}

// Lists what it cannot do, as the Bochs Cirrus BIOS lists modes beyond its
// memory: 103h cannot be set, 107h needs 1.25 MB of its 1 MB, and 100h steps
// its banks by 64 KB though its block says 16 KB.
Card CardLiar() {
    constexpr uint32_t MEMORY_KB = 1024;
    std::vector<ModeRow> rows = {
        {0x100, 640, 400, 8, 0, 0, 16}, {0x101, 640, 480, 8},   {0x103, 800, 600, 8},
        {0x105, 1024, 768, 8},          {0x107, 1280, 1024, 8}, {0x111, 640, 480, 16},
    };
    for (ModeRow& row : rows) row = CompleteRow(row);
    Card card = BuildCard("liar", 0x0200, MEMORY_KB, rows, OEM, "Liar 1 MB");
    for (CardMode& mode : card.modes) {
        if (mode.number == 0x103) mode.settable = false;
        if (mode.number == 0x100) mode.realGranularityKb = 64;
        if (mode.number == 0x107) mode.info[NUMBER_OF_IMAGE_PAGES] = 0;
    }
    return card;
}

// Window A at A000h only writes, window B at A000h only reads, both 64 KB.
Card CardSplitWindows() {
    std::vector<ModeRow> rows = {
        {0x100, 640, 400, 8}, {0x101, 640, 480, 8}, {0x103, 800, 600, 8}, {0x105, 1024, 768, 8}, {0x111, 640, 480, 16}};
    for (ModeRow& row : rows) row = CompleteRow(row);
    Card card = BuildCard("split-windows", 0x0200, 1024, rows, OEM, "Split windows 1 MB");
    for (CardMode& mode : card.modes) {
        mode.info[WIN_A_ATTRIBUTES] = 0x05;  // exists, writable
        mode.info[WIN_B_ATTRIBUTES] = 0x03;  // exists, readable
        WriteLe16(&mode.info[WIN_B_SEGMENT], WINDOW_SEGMENT);
    }
    return card;
}

Card CardVbe3() {
    Card card = BuildCard("vbe3", 0x0300, 4096, KnownModesThatFit(4096, true), OEM, "Virtual SVGA 3.0 4 MB",
                          {LINEAR_BASE, true});
    card.edid = MonitorEdid("PXM", 0x1701, "Pixmora 17", 1024, 768);
    return card;
}

void ApplyBlockFaults(Card& card) {
    for (CardMode& mode : card.modes) {
        if (card.faults.winFunc != CardFaults::WinFunc::WORKS) {
            bool null = card.faults.winFunc == CardFaults::WinFunc::null;
            WriteLe16(&mode.info[WIN_FUNC_PTR], null ? 0 : ROM_INERT_WIN_FUNC);
            WriteLe16(&mode.info[WIN_FUNC_PTR + 2], null ? 0 : ROM_SEGMENT);
        }
        // Counting the pages instead of the pages after the first: one too many.
        if (card.faults.pagesWrong) {
            for (uint16_t field : {NUMBER_OF_IMAGE_PAGES, BNK_NUMBER_OF_IMAGE_PAGES, LIN_NUMBER_OF_IMAGE_PAGES})
                if (field == NUMBER_OF_IMAGE_PAGES || card.Version() >= 0x0300)
                    mode.info[field] = static_cast<uint8_t>(std::min(mode.info[field] + 1, 255));
        }
    }
}

Card CardVbe12() { return BuildCard("vbe12", 0x0102, 1024, KnownModesThatFit(1024, false), OEM, ""); }

Card CardNoVbe() {
    Card card;
    card.name = "novbe";
    card.hasVbe = false;
    return card;
}

Card CardFromModes(std::vector<ModeRow> rows, uint32_t memoryKb) {
    for (ModeRow& row : rows) row = CompleteRow(row);
    return BuildCard("test", 0x0200, memoryKb, rows, OEM, "Test card");
}

uint16_t Card::Version() const { return ReadLe16(&controller[VERSION]); }

uint32_t Card::MemoryBytes() const {
    return std::max<uint32_t>(uint32_t{ReadLe16(&controller[TOTAL_MEMORY])} * 65536, 256 * 1024);
}

// The modes are kept in ascending order, so a binary search finds a number.
const CardMode* Card::Find(uint16_t mode) const {
    auto at = std::lower_bound(modes.begin(), modes.end(), mode,
                               [](const CardMode& m, uint16_t number) { return m.number < number; });
    return at != modes.end() && at->number == mode ? &*at : nullptr;
}

}  // namespace vpc
