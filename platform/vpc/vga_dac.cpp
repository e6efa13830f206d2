// The VGA DAC behind ports 3C7h/3C8h/3C9h, and the default palette of every mode set; ports 40h and 43h pass on to the PIT.
#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

// The 16 grey levels of entries 16-31.
constexpr uint8_t GREYS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

void SetEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    Machine& m = TheMachine();
    m.dac[index][0] = r;
    m.dac[index][1] = g;
    m.dac[index][2] = b;
}

// Entries 0-15: the CGA/EGA colours; bit 0 blue, 1 green, 2 red, 3 bright.
// Colour 6 is brown, not dark yellow.
void LoadEgaColours() {
    for (int i = 0; i < 16; ++i) {
        uint8_t bright = (i & 8) ? 21 : 0;
        uint8_t r = static_cast<uint8_t>(((i & 4) ? 42 : 0) + bright);
        uint8_t g = static_cast<uint8_t>(((i & 2) ? 42 : 0) + bright);
        uint8_t b = static_cast<uint8_t>(((i & 1) ? 42 : 0) + bright);
        if (i == 6) g = 21;
        SetEntry(i, r, g, b);
    }
}

// Entries 32-247: intensities 63, 28 and 16, each at high, medium and low
// saturation, each a wheel of 24 hues from blue over magenta, red, yellow,
// green and cyan back towards blue. A block's component runs over five
// levels from its floor (0, about half, or about 5/7 of the intensity) up
// to the intensity.
void LoadHueBlocks() {
    constexpr uint8_t INTENSITIES[3] = {63, 28, 16};
    int index = 32;
    for (uint8_t top : INTENSITIES) {
        const int floors[3] = {0, top / 2, top * 5 / 7};
        for (int floor : floors) {
            uint8_t level[5];
            for (int k = 0; k < 5; ++k) level[k] = static_cast<uint8_t>(floor + ((top - floor) * k + 1) / 4);
            for (int hue = 0; hue < 24; ++hue) {
                int step = hue % 4;
                int r = 0, g = 0, b = 0;
                switch (hue / 4) {
                    case 0:
                        r = step;
                        b = 4;
                        break;
                    case 1:
                        r = 4;
                        b = 4 - step;
                        break;
                    case 2:
                        r = 4;
                        g = step;
                        break;
                    case 3:
                        r = 4 - step;
                        g = 4;
                        break;
                    case 4:
                        g = 4;
                        b = step;
                        break;
                    default:
                        g = 4 - step;
                        b = 4;
                        break;
                }
                SetEntry(index++, level[r], level[g], level[b]);
            }
        }
    }
}

}  // namespace

void LoadDefaultPalette() {
    LoadEgaColours();
    for (int i = 0; i < 16; ++i) SetEntry(16 + i, GREYS[i], GREYS[i], GREYS[i]);
    LoadHueBlocks();
    for (int i = 248; i < 256; ++i) SetEntry(i, 0, 0, 0);
}

uint8_t DacComponent(int index, int component) { return TheMachine().dac[index & 255][component % 3]; }

uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

uint8_t ShownComponent(uint8_t v) { return TheMachine().dacBits == 8 ? v : DacTo8Bit(v & 63); }

}  // namespace vpc

namespace pc {

using vpc::TheMachine;

void PortOut(uint16_t port, uint8_t value) {
    vpc::Machine& m = TheMachine();
    switch (port) {
        case 0x3C7:
            m.readIndex = value;
            m.readComponent = 0;
            m.dacReading = true;
            break;
        case 0x3C8:
            m.writeIndex = value;
            m.writeComponent = 0;
            m.dacReading = false;
            break;
        case 0x3C9:
            m.dac[m.writeIndex][m.writeComponent] = m.dacBits == 8 ? value : value & 63;
            if (++m.writeComponent == 3) {
                m.writeComponent = 0;
                ++m.writeIndex;
            }
            break;
        case 0x43: vpc::PitControl(value); break;
        default: break;
    }
}

uint8_t PortIn(uint16_t port) {
    vpc::Machine& m = TheMachine();
    switch (port) {
        case 0x3C7: return m.dacReading ? 0x03 : 0x00;
        case 0x3C8: return m.writeIndex;
        case 0x3C9: {
            uint8_t v = m.dac[m.readIndex][m.readComponent];
            if (++m.readComponent == 3) {
                m.readComponent = 0;
                ++m.readIndex;
            }
            return v;
        }
        case 0x40: return vpc::PitRead();
        case 0x3DA:
            // Input status: retrace bits toggle so that a wait for them ends.
            m.retraceToggle ^= 0x09;
            return m.retraceToggle;
        default: return 0xFF;
    }
}

}  // namespace pc
