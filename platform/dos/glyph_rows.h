// pc::windowPutBits/windowPutBitRows on DOS: glyph rows by a far call per row into
// the row routines, or by bit scans where no memory beyond the program's 64 KB is given.
// Not always inlined: only the programs that store glyph rows hold this code.
#pragma once
#include <stdint.h>

#include "platform/dos/own_segment.h"
#include "platform/dos/glyph_row_code.h"

namespace pc {
namespace glyph_rows {

// The far call's target: offset, then segment; segment 0 while the routines are not in place.
inline uint16_t routineEntry[2];
inline bool prepared;

// The PSP's word at 2 is the segment after the memory DOS gave the program.
inline bool RoutineSegmentGranted(uint16_t segment) {
    uint16_t top = 0;
    farRead(OwnSegment(), 2, &top, sizeof top);
    return top >= segment && top - segment >= kGlyphRowCodeBytes / 16;
}

// The set bits are found by bit scans from the right: about seven
// instructions a pixel, none for a clear one.
[[gnu::always_inline]] inline void ScanBits(uint16_t off, uint8_t bits, uint8_t value) {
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

// The routines into the segment after the program's 64 KB, once, when DOS gave it to the program.
inline void Prepare() {
    prepared = true;
    uint16_t segment = static_cast<uint16_t>(OwnSegment() + 0x1000);
    if (OwnSegment() >= 0xF000 || !RoutineSegmentGranted(segment)) return;
    for (uint16_t b = 0; b < 256; ++b) {
        uint8_t routine[kGlyphRowStride];
        MakeGlyphRowRoutine(static_cast<uint8_t>(b), routine);
        farWrite(segment, static_cast<uint16_t>(b * kGlyphRowStride), routine, sizeof routine);
    }
    routineEntry[1] = segment;
}

}  // namespace glyph_rows

// ES:DI points into the window while the routines store; ES is given back,
// as GCC's own code relies on ES = DS.
inline void windowPutBitRows(uint16_t off, const uint8_t* rows, uint16_t count, uint16_t pitch, uint8_t keep,
                             uint8_t value) {
    using namespace glyph_rows;
    if (routineEntry[1] == 0 && !prepared) Prepare();
    if (routineEntry[1] == 0) {
        for (; count != 0; --count, ++rows, off = static_cast<uint16_t>(off + pitch))
            ScanBits(off, static_cast<uint8_t>(*rows & keep), value);
        return;
    }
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
        "shlw $3, %w[entry]\n\t"
        "movw %w[entry], %[target]\n\t"
        "lcallw *%[target]\n"
        "2:\n\t"
        "addw %[pitch], %w[at]\n\t"
        "decw %[count]\n\t"
        "jnz 1b\n\t"
        "movw %[saved], %%es"
        : [saved] "=m"(saved), [at] "+r"(at), [entry] "=&q"(entry), [rows] "+r"(rows), [count] "+rm"(count),
          "=&D"(scratch), [target] "+m"(routineEntry)
        : [segment] "i"(kWindowSegment), "a"(value * 0x01010101u), [pitch] "g"(pitch), [keep] "qm"(keep)
        : "memory", "cc");
}

inline void windowPutBits(uint16_t off, uint8_t bits, uint8_t value) { windowPutBitRows(off, &bits, 1, 0, 0xFF, value); }

}  // namespace pc
