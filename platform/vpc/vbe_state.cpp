// VBE 4F04h: the size of a saved video state, its save and its restore.
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t kDone = 0x004F;
constexpr uint16_t kFailed = 0x014F;

// CX's states: bit 0 controller hardware, 1 BIOS data, 2 DAC, 3 register
// state. The first, second and fourth are one 64-byte block, the mode and
// what the display scans; the DAC takes 13 blocks, its width and 768 bytes.
constexpr uint16_t kVideoStates = 0x0B;
constexpr uint16_t kDacState = 0x04;
constexpr uint32_t kVideoBytes = 64;
constexpr uint32_t kDacBytes = 13 * 64;

// The video block's byte offsets.
constexpr int kMode = 0, kPitch = 2, kStart = 6, kStartPixel = 10, kStartLine = 12, kWindow = 14,
              kReadWindow = 18, kLinear = 22;

uint32_t stateBytes(uint16_t states) {
    return (states & kVideoStates ? kVideoBytes : 0) + (states & kDacState ? kDacBytes : 0);
}

void save(uint16_t states, uint8_t* out) {
    const Machine& m = machine();
    std::memset(out, 0, stateBytes(states));
    if (states & kVideoStates) {
        WriteLe16(out + kMode, static_cast<uint16_t>(m.mode));
        WriteLe32(out + kPitch, m.scanPitch);
        WriteLe32(out + kStart, m.displayStart);
        WriteLe16(out + kStartPixel, m.startPixel);
        WriteLe16(out + kStartLine, m.startLine);
        WriteLe32(out + kWindow, m.windowBase);
        WriteLe32(out + kReadWindow, m.readBase);
        WriteLe32(out + kLinear, m.lfbBase);
        out += kVideoBytes;
    }
    if (states & kDacState) {
        out[0] = m.dacBits;
        std::memcpy(out + 1, m.dac, sizeof m.dac);
    }
}

// The mode comes back without clearing the screen; a saved state that names
// no mode of this card is refused before anything changes.
bool restore(uint16_t states, const uint8_t* in) {
    Machine& m = machine();
    if (states & kVideoStates) {
        uint16_t mode = ReadLe16(in + kMode);
        if (!setCardMode(mode, false)) return false;
        uint32_t window = ReadLe32(in + kWindow), readWindow = ReadLe32(in + kReadWindow);
        if (window < m.video.size()) placeWindow(window);
        if (readWindow < m.video.size()) m.readBase = readWindow;
        if (uint32_t pitch = ReadLe32(in + kPitch)) m.scanPitch = pitch;
        m.displayStart = ReadLe32(in + kStart);
        m.startPixel = ReadLe16(in + kStartPixel);
        m.startLine = ReadLe16(in + kStartLine);
        m.lfbBase = ReadLe32(in + kLinear);
        in += kVideoBytes;
    }
    if (states & kDacState) {
        m.dacBits = in[0] == 8 ? 8 : 6;
        std::memcpy(m.dac, in + 1, sizeof m.dac);
    }
    return true;
}

}  // namespace

// DL=00h gives the size in 64-byte blocks in BX, 01h saves into the block
// (ES:BX), 02h restores from it; CX says which states, the same for all three.
void vbeState(pc::Regs& r, void* block, uint16_t blockLen) {
    Machine& m = machine();
    uint8_t function = static_cast<uint8_t>(r.dx);
    uint16_t states = r.cx;
    uint32_t bytes = stateBytes(states);
    r.ax = kFailed;
    if (states == 0 || states > 0x0F) return;
    switch (function) {
    case 0x00:
        r.bx = static_cast<uint16_t>(bytes / 64);
        r.ax = kDone;
        return;
    case 0x01:
        if (blockLen < bytes) return;
        save(states, static_cast<uint8_t*>(block));
        r.ax = kDone;
        return;
    case 0x02:
        if (blockLen < bytes) return;
        if (m.card.faults.stateLost || restore(states, static_cast<const uint8_t*>(block))) r.ax = kDone;
        return;
    default:
        return;
    }
}

}  // namespace vpc
