// The video BIOS ROM's code and tables: the window functions of WinFuncPtr and the protected-mode table of 4F0Ah.
#include <cstring>

#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint16_t DONE = 0x004F;
constexpr uint16_t FAILED = 0x014F;

// push ax / mov ax,4F05h / int 10h / pop ax / retf: the window function
// enters the BIOS's own 4F05h with BH, BL and DX as the caller gave them.
constexpr uint8_t WIN_FUNC_CODE[] = {0x50, 0xB8, 0x05, 0x4F, 0xCD, 0x10, 0x58, 0xCB};
constexpr uint8_t FAR_RETURN = 0xCB;

// The protected-mode table: offsets (from its start) of the set window,
// set display start and set palette code, and of the list of ports (ended
// by FFFFh) followed by the list of memory ranges (ended by FFFFh). The
// virtual PC runs no protected-mode code; each entry is a bare near return.
constexpr uint8_t PM_TABLE[] = {
    0x08, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x0B, 0x00,  // the four offsets
    0xC3, 0xC3, 0xC3,                                // set window, display start, palette
    0xC8, 0x03, 0xC9, 0x03, 0xFF, 0xFF,              // ports 3C8h, 3C9h
    0xFF, 0xFF,                                      // no memory ranges
};
// The same, but its port list starts past the table's end.
constexpr uint8_t PM_TABLE_MALFORMED[] = {
    0x08, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x40, 0x00, 0xC3, 0xC3, 0xC3, 0xC8, 0x03, 0xC9, 0x03, 0xFF, 0xFF, 0xFF, 0xFF,
};
static_assert(sizeof PM_TABLE == sizeof PM_TABLE_MALFORMED, "one size for both tables");
constexpr uint32_t ROM_START = uint32_t{ROM_SEGMENT} << 4;

}  // namespace

void LoadRomCode(uint8_t* memory) {
    std::memcpy(memory + ROM_START + ROM_WIN_FUNC, WIN_FUNC_CODE, sizeof WIN_FUNC_CODE);
    memory[ROM_START + ROM_INERT_WIN_FUNC] = FAR_RETURN;
    bool malformed = TheMachine().card.faults.pmTable == CardFaults::PmTable::MALFORMED;
    std::memcpy(memory + ROM_START + ROM_PM_TABLE, malformed ? PM_TABLE_MALFORMED : PM_TABLE, sizeof PM_TABLE);
}

// BL=00h: ES:DI the table in the ROM, CX its length (VBE 2.0).
void ProtectedModeTable(pc::Regs& r) {
    const Card& card = TheMachine().card;
    r.ax = FAILED;
    if (card.Version() < 0x0200 || static_cast<uint8_t>(r.bx) != 0x00 ||
        card.faults.pmTable == CardFaults::PmTable::NONE)
        return;
    r.es = ROM_SEGMENT;
    r.di = ROM_PM_TABLE;
    r.cx = sizeof PM_TABLE;
    r.ax = DONE;
}

}  // namespace vpc
