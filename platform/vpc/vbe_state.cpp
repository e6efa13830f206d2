// VBE 4F04h: the size of a saved video state, its save and its restore.
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t DONE = 0x004F;
constexpr uint16_t FAILED = 0x014F;

// CX's states: bit 0 controller hardware, 1 BIOS data, 2 DAC, 3 register
// state. The first, second and fourth are one 64-byte block, the mode and
// what the display scans; the DAC takes 13 blocks, its width and 768 bytes.
constexpr uint16_t VIDEO_STATES = 0x0B;
constexpr uint16_t DAC_STATE = 0x04;
constexpr uint32_t VIDEO_BYTES = 64;
constexpr uint32_t DAC_BYTES = 13 * 64;

// The video block's byte offsets.
constexpr int MODE = 0, PITCH = 2, START = 6, START_PIXEL = 10, START_LINE = 12, WINDOW = 14, READ_WINDOW = 18,
              LINEAR = 22;

uint32_t StateBytes(uint16_t states) {
    return (states & VIDEO_STATES ? VIDEO_BYTES : 0) + (states & DAC_STATE ? DAC_BYTES : 0);
}

void Save(uint16_t states, uint8_t* out) {
    const Machine& m = TheMachine();
    std::memset(out, 0, StateBytes(states));
    if (states & VIDEO_STATES) {
        WriteLe16(out + MODE, static_cast<uint16_t>(m.mode));
        WriteLe32(out + PITCH, m.scanPitch);
        WriteLe32(out + START, m.displayStart);
        WriteLe16(out + START_PIXEL, m.startPixel);
        WriteLe16(out + START_LINE, m.startLine);
        WriteLe32(out + WINDOW, m.windowBase);
        WriteLe32(out + READ_WINDOW, m.readBase);
        WriteLe32(out + LINEAR, m.lfbBase);
        out += VIDEO_BYTES;
    }
    if (states & DAC_STATE) {
        out[0] = m.dacBits;
        std::memcpy(out + 1, m.dac, sizeof m.dac);
    }
}

// The mode comes back without clearing the screen; a saved state that names
// no mode of this card is refused before anything changes.
bool Restore(uint16_t states, const uint8_t* in) {
    Machine& m = TheMachine();
    if (states & VIDEO_STATES) {
        uint16_t mode = ReadLe16(in + MODE);
        if (!SetCardMode(mode, false)) return false;
        uint32_t window = ReadLe32(in + WINDOW), readWindow = ReadLe32(in + READ_WINDOW);
        if (window < m.video.size()) PlaceWindow(window);
        if (readWindow < m.video.size()) m.readBase = readWindow;
        if (uint32_t pitch = ReadLe32(in + PITCH)) m.scanPitch = pitch;
        m.displayStart = ReadLe32(in + START);
        m.startPixel = ReadLe16(in + START_PIXEL);
        m.startLine = ReadLe16(in + START_LINE);
        m.lfbBase = ReadLe32(in + LINEAR);
        in += VIDEO_BYTES;
    }
    if (states & DAC_STATE) {
        m.dacBits = in[0] == 8 ? 8 : 6;
        std::memcpy(m.dac, in + 1, sizeof m.dac);
    }
    return true;
}

}  // namespace

// DL=00h gives the size in 64-byte blocks in BX, 01h saves into the block
// (ES:BX), 02h restores from it; CX says which states, the same for all three.
void VbeState(pc::Regs& r, void* block, uint16_t blockLen) {
    Machine& m = TheMachine();
    uint8_t function = static_cast<uint8_t>(r.dx);
    uint16_t states = r.cx;
    uint32_t bytes = StateBytes(states);
    r.ax = FAILED;
    if (states == 0 || states > 0x0F) return;
    switch (function) {
        case 0x00:
            r.bx = static_cast<uint16_t>(bytes / 64);
            r.ax = DONE;
            return;
        case 0x01:
            if (blockLen < bytes) return;
            Save(states, static_cast<uint8_t*>(block));
            r.ax = DONE;
            return;
        case 0x02:
            if (blockLen < bytes) return;
            if (m.card.faults.stateLost || Restore(states, static_cast<const uint8_t*>(block))) r.ax = DONE;
            return;
        default: return;
    }
}

}  // namespace vpc
