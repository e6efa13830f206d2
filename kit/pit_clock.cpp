// Time on DOS from the PIT (channel 0 in mode 2) and the BIOS tick count.
#include "kit/pit_clock.h"

#include "platform/pc.h"

namespace {

constexpr uint16_t PIT_CHANNEL0 = 0x40, PIT_CONTROL = 0x43;
constexpr uint8_t CHANNEL0_LATCH = 0x00;
constexpr uint8_t CHANNEL0_MODE2 = 0x34, CHANNEL0_MODE3 = 0x36;  // low then high byte

void SetChannel0(uint8_t control) {
    pc::PortOut(PIT_CONTROL, control);
    pc::PortOut(PIT_CHANNEL0, 0);
    pc::PortOut(PIT_CHANNEL0, 0);
}

uint32_t BiosTicks() {
    uint32_t ticks = 0;
    pc::FarRead(0x0040, 0x006C, &ticks, sizeof ticks);
    return ticks;
}

}  // namespace

void StartPitClock() { SetChannel0(CHANNEL0_MODE2); }
void StopPitClock() { SetChannel0(CHANNEL0_MODE3); }

// A tick that lands between the two reads of the tick count makes the count
// and the ticks disagree: read again.
uint32_t PitNow() {
    for (;;) {
        uint32_t before = BiosTicks();
        pc::PortOut(PIT_CONTROL, CHANNEL0_LATCH);
        uint16_t low = pc::PortIn(PIT_CHANNEL0);
        uint16_t count = static_cast<uint16_t>(low | pc::PortIn(PIT_CHANNEL0) << 8);
        if (BiosTicks() == before) return (before << 16) + static_cast<uint16_t>(0 - count);
    }
}
