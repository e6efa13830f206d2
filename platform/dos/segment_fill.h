// A fill of real-mode memory by string stores, shared by the far fill and the window's runs.
#pragma once
#include <stdint.h>

namespace pc {

// rep stos through ES, four bytes a step while they last (a string store costs
// the same for a doubleword as for a byte); ES is given back, as GCC's own
// code relies on ES = DS.
[[gnu::always_inline]] inline void FillSegment(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) {
    uint16_t saved;
    uint32_t dst = off;
    uint16_t dwords = static_cast<uint16_t>(len >> 2);
    uint16_t rest = static_cast<uint16_t>(len & 3);
    asm volatile("movw %%es, %[saved]\n\t"
                 "movw %[seg], %%es\n\t"
                 "rep stosl\n\t"
                 "movw %[rest], %%cx\n\t"
                 "rep stosb\n\t"
                 "movw %[saved], %%es"
                 : [saved] "=&r"(saved), "+D"(dst), "+c"(dwords)
                 : [seg] "r"(seg), "a"(value * 0x01010101u), [rest] "r"(rest)
                 : "memory");
}

}  // namespace pc
