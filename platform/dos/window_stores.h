// The screen window stores of the seam on DOS: GS holds A000h, so a store is one instruction.
#pragma once
#include <stdint.h>

namespace pc {

// Start-up sets GS to A000h and IntCall puts it back after every interrupt;
// nothing else in the program touches GS (GCC's code never does).
constexpr uint16_t kWindowSegment = 0xA000;

// at < 65536, in a 32-bit register so that any register can address.
[[gnu::always_inline]] inline void windowStoreAt(uint32_t at, uint8_t value) {
    asm volatile("movb %[value], %%gs:(%[at])" : : [value] "q"(value), [at] "r"(at) : "memory");
}

[[gnu::always_inline]] inline void windowPut(uint16_t off, uint8_t value) { windowStoreAt(off, value); }

// The set bits are found by bit scans from the right: about seven
// instructions a pixel, none for a clear one.
[[gnu::always_inline]] inline void windowPutBits(uint16_t off, uint8_t bits, uint8_t value) {
    uint32_t left = bits, last = off + 7u, index, at;
    asm volatile(
        "1:\n\t"
        "bsrl %[left], %[index]\n\t"
        "jz 2f\n\t"
        "btrl %[index], %[left]\n\t"
        "movl %[last], %[at]\n\t"
        "subl %[index], %[at]\n\t"
        "movb %[value], %%gs:(%[at])\n\t"
        "jmp 1b\n"
        "2:"
        : [left] "+r"(left), [index] "=&r"(index), [at] "=&r"(at)
        : [last] "r"(last), [value] "q"(value)
        : "memory", "cc");
}

// Short runs store byte by byte; longer ones use rep stos through ES, four
// bytes a step, and give ES back (GCC's own code relies on ES = DS).
[[gnu::always_inline]] inline void windowFill(uint16_t off, uint8_t value, uint16_t len) {
    if (len < 8) {
        for (uint32_t at = off, end = at + len; at != end; ++at) windowStoreAt(at, value);
        return;
    }
    uint16_t saved;
    uint32_t dst = off;
    uint16_t dwords = static_cast<uint16_t>(len >> 2);
    uint16_t rest = static_cast<uint16_t>(len & 3);
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "movw %[seg], %%es\n\t"
        "rep stosl\n\t"
        "movw %[rest], %%cx\n\t"
        "rep stosb\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+D"(dst), "+c"(dwords)
        : [seg] "r"(kWindowSegment), "a"(value * 0x01010101u), [rest] "r"(rest)
        : "memory");
}

}  // namespace pc
