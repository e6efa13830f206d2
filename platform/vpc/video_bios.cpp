// INT 10h: the video BIOS (mode set, mode query, character sets); VBE calls go on to the VBE BIOS.
#include <algorithm>

#include "platform/pc.h"
#include "platform/vpc/card_profiles.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

struct VgaMode {
    uint8_t number;
    uint8_t textColumns;  // 0: graphics
    ModeRow geometry;
};

constexpr VgaMode VGA_MODES[] = {
    {0x00, 40, {}},
    {0x01, 40, {}},
    {0x02, 80, {}},
    {0x03, 80, {}},
    {0x12, 0, {0x12, 640, 480, 4, vbe::MODEL_PLANAR, 0, 64, 64, 80}},
    {0x13, 0, {0x13, 320, 200, 8, vbe::MODEL_PACKED, 0, 64, 64, 320}},
};

void FontInfo(pc::Regs& r) {
    uint16_t offset = 0, height = 0;
    switch (r.bx >> 8) {
        case 0x02:
            offset = ROM_FONT_8X14;
            height = 14;
            break;
        case 0x03:
            offset = ROM_FONT_8X8;
            height = 8;
            break;
        case 0x04:
            offset = ROM_FONT_8X8 + 128 * 8;
            height = 8;
            break;
        case 0x06:
            offset = ROM_FONT_8X16;
            height = 16;
            break;
        default: return;
    }
    r.es = ROM_SEGMENT;
    r.bp = offset;
    r.cx = height;
    r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | 24);  // rows on screen minus one
}

}  // namespace

bool SetVgaMode(uint8_t number, bool clear) {
    for (const VgaMode& v : VGA_MODES) {
        if (v.number != number) continue;
        Machine& m = TheMachine();
        m.mode = number;
        m.textColumns = v.textColumns;
        // A graphics mode the card answers for has the window and bank step of
        // its answer (a Cirrus BIOS steps 13h by 16 KB); text modes keep none.
        const CardMode* answered = v.textColumns ? nullptr : m.card.Find(number);
        if (answered) TakeModeBlock(answered->info, answered->realGranularityKb);
        else TakeModeBlock(v.textColumns ? std::array<uint8_t, 256>{} : ModeInfoFor(v.geometry, 256 * 1024), 0);
        if (clear) ClearVideoMemory();
        LoadDefaultPalette();
        return true;
    }
    return false;
}

void ReturnToTextMode() {
    Machine& m = TheMachine();
    m.mouseMask = 0;
    m.mouseWords = nullptr;
    SetVgaMode(0x01, true);
    SetVgaMode(0x03, true);
}

int CurrentMode() { return TheMachine().mode; }
int TextColumns() { return TheMachine().textColumns; }

}  // namespace vpc

namespace pc {

void Int10(Regs& r, void* block, uint16_t blockLen) {
    vpc::Machine& m = vpc::TheMachine();
    uint8_t ah = static_cast<uint8_t>(r.ax >> 8), al = static_cast<uint8_t>(r.ax);
    switch (ah) {
        case 0x00: vpc::SetVgaMode(al & 0x7F, (al & 0x80) == 0); break;
        case 0x0F: {
            uint8_t columns = static_cast<uint8_t>(m.textColumns ? m.textColumns : 80);
            r.ax = static_cast<uint16_t>(columns << 8 | (m.mode & 0xFF));
            r.bx &= 0x00FF;
            break;
        }
        case 0x11:
            if (al == 0x30) vpc::FontInfo(r);
            break;
        case 0x4F:
            // A VGA without VBE BIOS does not know the function: nothing changes.
            if (m.card.hasVbe) vpc::VbeCall(r, block, blockLen);
            break;
        default: break;
    }
}

}  // namespace pc
