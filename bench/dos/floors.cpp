// The floors a screen's stores are held against on DOS, written straight in machine code.
#include "bench/dos/floors.h"

#include "kit/vesa.h"

namespace {

constexpr uint16_t WINDOW = 0xA000;
constexpr uint32_t SCREEN_BYTES = 640ul * 480;

// ES is set for the stores only; GCC's own code relies on ES = DS.
void StosdWindow(uint32_t value, uint16_t dwords) {
    uint16_t saved;
    uint32_t dst = 0;
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "movw %[seg], %%es\n\t"
        "rep stosl\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+D"(dst), "+c"(dwords)
        : [seg] "r"(WINDOW), "a"(value)
        : "memory");
}

}  // namespace

void FillScreenRepStosd(uint8_t colour) {
    uint32_t value = colour * 0x01010101ul;
    uint32_t left = SCREEN_BYTES;
    for (uint16_t bank = 0; left > 0; ++bank) {
        uint32_t bytes = left < 0x10000ul ? left : 0x10000ul;
        SetBank(bank);
        StosdWindow(value, static_cast<uint16_t>(bytes / 4));
        left -= bytes;
    }
}

void SingleStoresRaw(uint8_t colour) {
    uint16_t saved, dst = 0, count = 0;  // CX = 0: 65536 rounds
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "movw %[seg], %%es\n"
        "1:\n\t"
        "movb %%al, %%es:(%%di)\n\t"
        "incw %%di\n\t"
        "loop 1b\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+D"(dst), "+c"(count)
        : [seg] "r"(WINDOW), "a"(colour)
        : "memory");
}
