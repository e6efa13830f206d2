// The DAC through VBE: 4F08h (bits per primary) and 4F09h (palette data, VBE 2.0).
#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t DONE = 0x004F;
constexpr uint16_t FAILED = 0x014F;

bool DacSwitches() {
    const Card& card = TheMachine().card;
    return (ReadLe32(&card.controller[vbe::CAPABILITIES]) & vbe::DAC_SWITCHABLE) != 0;
}

}  // namespace

// BL=00h sets BH bits per primary, 01h gets them; both answer the width in
// BH. A DAC that switches takes 8 for 8 or more and 6 below; a fixed one
// refuses every set and stays at 6. Entries keep their bits across a switch.
void DacWidth(pc::Regs& r) {
    Machine& m = TheMachine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    r.ax = FAILED;
    if (function == 0x00) {
        uint8_t asked = static_cast<uint8_t>(r.bx >> 8);
        bool switches = DacSwitches() && !m.card.faults.dacStays6;
        if (switches) m.dacBits = asked >= 8 ? 8 : 6;
        r.bx = static_cast<uint16_t>(m.dacBits << 8);
        if (switches || m.card.faults.dacStays6) r.ax = DONE;
    } else if (function == 0x01) {
        r.bx = static_cast<uint16_t>(m.dacBits << 8);
        r.ax = DONE;
    }
}

// BL=00h (and 80h, in the vertical retrace) sets CX entries from DX out of
// the block, 01h gets them into it: four bytes each, blue, green, red and
// one for alignment, in the DAC's width. There is no secondary palette.
void PaletteData(pc::Regs& r, void* block, uint16_t blockLen) {
    Machine& m = TheMachine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    r.ax = FAILED;
    if (m.card.Version() < 0x0200) return;
    if (function != 0x00 && function != 0x80 && function != 0x01) return;
    if (r.dx > 255 || r.cx > 256 - r.dx || uint32_t{r.cx} * 4 > blockLen) return;
    auto* table = static_cast<uint8_t*>(block);
    uint8_t mask = m.dacBits == 8 ? 0xFF : 0x3F;
    for (int i = 0; i < r.cx; ++i) {
        uint8_t* entry = table + 4 * i;
        uint8_t* dac = m.dac[r.dx + i];
        if (function == 0x01) {
            entry[0] = dac[2];
            entry[1] = dac[1];
            entry[2] = dac[0];
            entry[3] = 0;
        } else if (!m.card.faults.paletteIgnored) {
            dac[0] = entry[2] & mask;
            dac[1] = entry[1] & mask;
            dac[2] = entry[0] & mask;
        }
    }
    r.ax = DONE;
}

}  // namespace vpc
