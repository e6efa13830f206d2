// PIT channel 0 on the virtual PC: its count and the BIOS tick count follow the virtual clock.
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint32_t kCountsPerHundredth = 11932;  // 1193182 Hz
constexpr uint32_t kBiosTicks = 0x046C;          // 0040:006C, ticks since midnight
uint16_t latched = 0;
uint8_t nextByte = 0;                            // 0 low, 1 high

}  // namespace

// A latch command (00h) takes the count; the BIOS tick count is set to match,
// so that ticks x 65536 + (65536 - count) is the time since midnight.
void pitControl(uint8_t value) {
    if (value != 0x00) return;
    uint64_t counts = uint64_t{clockHundredths()} * kCountsPerHundredth;
    uint32_t ticks = static_cast<uint32_t>(counts >> 16);
    uint8_t* bios = machine().memory.data() + kBiosTicks;
    for (int i = 0; i < 4; ++i) bios[i] = static_cast<uint8_t>(ticks >> (8 * i));
    latched = static_cast<uint16_t>(0 - static_cast<uint16_t>(counts));
    nextByte = 0;
}

uint8_t pitRead() {
    uint8_t b = static_cast<uint8_t>(nextByte ? latched >> 8 : latched);
    nextByte ^= 1;
    return b;
}

}  // namespace vpc
