// The screen window stores of the seam on DOS: GS holds A000h, so a store is one instruction.
#pragma once
#include <stdint.h>

#include "platform/dos/glyph_row_code.h"
#include "platform/dos/segment_fill.h"

namespace pc {

// Start-up sets GS to A000h and IntCall puts it back after every interrupt;
// nothing else in the program touches GS (GCC's code never does).

// at < 65536, in a 32-bit register so that any register can address.
[[gnu::always_inline]] inline void windowStoreAt(uint32_t at, uint8_t value) {
    asm volatile("movb %[value], %%gs:(%[at])" : : [value] "q"(value), [at] "r"(at) : "memory");
}

[[gnu::always_inline]] inline void windowPut(uint16_t off, uint8_t value) { windowStoreAt(off, value); }

// ES:DI points into the window while the routines of the row bytes store.
// ES is given back, as GCC's own code relies on ES = DS.
[[gnu::always_inline]] inline void windowPutBits(uint16_t off, uint8_t bits, uint8_t value) {
    if (bits == 0) return;
    uint16_t saved;
    uint32_t at = off, entry = bits;
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "pushw %[segment]\n\t"
        "popw %%es\n\t"
        "leal %c[code](,%[entry],8), %[entry]\n\t"
        "callw *%w[entry]\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+D"(at), [entry] "+r"(entry)
        : [segment] "i"(kWindowSegment), [code] "i"(kGlyphRowCode.bytes), "a"(value * 0x01010101u)
        : "memory", "cc");
}

[[gnu::always_inline]] inline void windowPutBitRows(uint16_t off, const uint8_t* rows, uint16_t count, uint16_t pitch,
                                                    uint8_t keep, uint8_t value) {
    if (count == 0) return;
    uint16_t saved;
    uint32_t at = off, entry, scratch;
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "pushw %[segment]\n\t"
        "popw %%es\n"
        "1:\n\t"
        "movzbl (%[rows]), %[entry]\n\t"
        "incl %[rows]\n\t"
        "andb %[keep], %b[entry]\n\t"
        "jz 2f\n\t"
        "movl %[at], %%edi\n\t"
        "leal %c[code](,%[entry],8), %[entry]\n\t"
        "callw *%w[entry]\n"
        "2:\n\t"
        "addw %[pitch], %w[at]\n\t"
        "decw %[count]\n\t"
        "jnz 1b\n\t"
        "movw %[saved], %%es"
        : [saved] "=m"(saved), [at] "+r"(at), [entry] "=&b"(entry), [rows] "+r"(rows), [count] "+rm"(count),
          "=&D"(scratch)
        : [segment] "i"(kWindowSegment), [code] "i"(kGlyphRowCode.bytes), "a"(value * 0x01010101u),
          [pitch] "g"(pitch), [keep] "qm"(keep)
        : "memory", "cc");
}

// Short runs store byte by byte; longer ones go by string stores.
[[gnu::always_inline]] inline void windowFill(uint16_t off, uint8_t value, uint16_t len) {
    if (len < 8) {
        for (uint32_t at = off, end = at + len; at != end; ++at) windowStoreAt(at, value);
        return;
    }
    fillSegment(kWindowSegment, off, value, len);
}

}  // namespace pc
