// pc::windowPutBits/windowPutBitRows/windowPutGlyphLine on DOS: glyph rows by a far call per row into
// the row routines, or by bit scans where no memory beyond the program's 64 KB is given.
// Not always inlined: only the programs that store glyph rows hold this code.
#pragma once
#include <stdint.h>

namespace pc {
namespace glyph_rows {

// The far call's target: offset, then segment; segment 0 while the routines are not in place.
// Defined once in glyph_rows.cpp: the linker left the references of a second
// object to an inline variable's discarded copy at 0.
extern uint16_t routineEntry[2];
extern bool prepared;

// The routines into the segment after the program's 64 KB, once, when DOS gave it to the program.
void Prepare();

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

// A line of cells in one loop: the cell's rows are found and each row goes
// straight to its routine, with no call per cell and ES set once.
inline void windowPutGlyphLine(uint16_t off, const uint8_t* glyphs, uint16_t stride, const uint8_t* codes,
                               uint16_t cells, uint8_t width, uint16_t count, uint16_t pitch, uint8_t keep,
                               uint8_t value) {
    using namespace glyph_rows;
    if (routineEntry[1] == 0 && !prepared) Prepare();
    if (routineEntry[1] == 0) {
        for (; cells != 0; --cells, ++codes, off = static_cast<uint16_t>(off + width))
            windowPutBitRows(off, glyphs + uint32_t{*codes} * stride, count, pitch, keep, value);
        return;
    }
    if (cells == 0 || count == 0) return;
    uint16_t saved;
    uint32_t cellAt = off, step = width, rowStride = stride, rowCount = count, base = reinterpret_cast<uintptr_t>(glyphs);
    uint32_t next = reinterpret_cast<uintptr_t>(codes), left = cells, rows, entry, row, at, scratch;
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "pushw %[segment]\n\t"
        "popw %%es\n"
        "1:\n\t"
        "movl %[next], %[rows]\n\t"
        "movzbl (%[rows]), %[rows]\n\t"
        "imull %[rowStride], %[rows]\n\t"
        "addl %[base], %[rows]\n\t"
        "movl %[rowCount], %[row]\n\t"
        "movl %[cellAt], %[at]\n"
        "2:\n\t"
        "movzbl (%[rows]), %[entry]\n\t"
        "incl %[rows]\n\t"
        "andb %[keep], %b[entry]\n\t"
        "jz 3f\n\t"
        "movl %[at], %%edi\n\t"
        "shlw $3, %w[entry]\n\t"
        "movw %w[entry], %[target]\n\t"
        "lcallw *%[target]\n"
        "3:\n\t"
        "addw %[pitch], %w[at]\n\t"
        "decl %[row]\n\t"
        "jnz 2b\n\t"
        "movl %[step], %[at]\n\t"
        "addl %[at], %[cellAt]\n\t"
        "incl %[next]\n\t"
        "decl %[left]\n\t"
        "jnz 1b\n\t"
        "movw %[saved], %%es"
        : [saved] "=m"(saved), [cellAt] "+m"(cellAt), [next] "+m"(next), [left] "+m"(left), [rows] "=&r"(rows),
          [entry] "=&q"(entry), [row] "=&r"(row), [at] "=&r"(at), "=&D"(scratch), [target] "+m"(routineEntry)
        : [segment] "i"(kWindowSegment), "a"(value * 0x01010101u), [rowStride] "m"(rowStride), [base] "m"(base),
          [rowCount] "m"(rowCount), [step] "m"(step), [pitch] "m"(pitch), [keep] "m"(keep)
        : "memory", "cc");
}

}  // namespace pc
