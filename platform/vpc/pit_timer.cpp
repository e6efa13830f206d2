// PIT channel 0 on the virtual PC: its count and the BIOS tick count follow the virtual clock.
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint32_t COUNTS_PER_HUNDREDTH = 11932;  // 1193182 Hz
constexpr uint32_t BIOS_TICKS = 0x046C;           // 0040:006C, ticks since midnight
uint16_t latched = 0;
uint8_t nextByte = 0;  // 0 low, 1 high

}  // namespace

// A latch command (00h) takes the count; the BIOS tick count is set to match,
// so that ticks x 65536 + (65536 - count) is the time since midnight.
void PitControl(uint8_t value) {
    if (value != 0x00) return;
    uint64_t counts = uint64_t{ClockHundredths()} * COUNTS_PER_HUNDREDTH;
    uint32_t ticks = static_cast<uint32_t>(counts >> 16);
    uint8_t* bios = TheMachine().memory.Data() + BIOS_TICKS;
    for (int i = 0; i < 4; ++i) bios[i] = static_cast<uint8_t>(ticks >> (8 * i));
    latched = static_cast<uint16_t>(0 - static_cast<uint16_t>(counts));
    nextByte = 0;
}

uint8_t PitRead() {
    uint8_t b = static_cast<uint8_t>(nextByte ? latched >> 8 : latched);
    nextByte ^= 1;
    return b;
}

}  // namespace vpc
