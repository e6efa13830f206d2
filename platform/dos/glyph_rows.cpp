// The glyph row stores of the DOS programs: the row routines, their set-up, and the loop that calls them.
#include "platform/dos/glyph_row_code.h"
#include "platform/dos/own_segment.h"
#include "platform/pc.h"

namespace pc {
namespace {

// The far call's target: offset, then segment; segment 0 while the routines are not in place.
uint16_t routineEntry[2];
bool prepared;

// The set bits are found by bit scans from the right: about seven
// instructions a pixel, none for a clear one.
[[gnu::always_inline]] inline void ScanBits(uint16_t off, uint8_t bits, uint8_t value) {
    uint32_t left = bits, last = off + 7u, index, at;
    asm volatile("1:\n\t"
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

// The PSP's word at 2 is the segment after the memory DOS gave the program.
bool RoutineSegmentGranted(uint16_t segment) {
    uint16_t top = 0;
    FarRead(OwnSegment(), 2, &top, sizeof top);
    return top >= segment && top - segment >= GLYPH_ROW_CODE_BYTES / 16;
}

// The routines into the segment after the program's 64 KB, once, when DOS gave it to the program.
void Prepare() {
    prepared = true;
    uint16_t segment = static_cast<uint16_t>(OwnSegment() + 0x1000);
    if (OwnSegment() >= 0xF000 || !RoutineSegmentGranted(segment)) return;
    for (uint16_t b = 0; b < 256; ++b) {
        uint8_t routine[GLYPH_ROW_STRIDE];
        MakeGlyphRowRoutine(static_cast<uint8_t>(b), routine);
        FarWrite(segment, static_cast<uint16_t>(b * GLYPH_ROW_STRIDE), routine, sizeof routine);
    }
    routineEntry[1] = segment;
}

}  // namespace

// A line of cells in one loop: the cell's rows are found and each row goes
// straight to its routine, with no call per cell and ES set once.
// ES:DI points into the window while the routines store; ES is given back,
// as GCC's own code relies on ES = DS.
void WindowPutGlyphLine(uint16_t off, const uint8_t* glyphs, uint16_t stride, const uint8_t* codes, uint16_t cells,
                        uint8_t width, uint16_t count, uint16_t pitch, uint8_t keep, uint8_t value) {
    if (routineEntry[1] == 0 && !prepared) Prepare();
    if (routineEntry[1] == 0) {
        for (; cells != 0; --cells, ++codes, off = static_cast<uint16_t>(off + width)) {
            const uint8_t* rows = glyphs + uint32_t{*codes} * stride;
            for (uint16_t r = 0, at = off; r < count; ++r, at = static_cast<uint16_t>(at + pitch))
                ScanBits(at, static_cast<uint8_t>(rows[r] & keep), value);
        }
        return;
    }
    if (cells == 0 || count == 0) return;
    uint16_t saved;
    uint32_t rows, entry, row, at, scratch;
    asm volatile("movw %%es, %[saved]\n\t"
                 "pushw %[segment]\n\t"
                 "popw %%es\n"
                 "1:\n\t"
                 "movl %[codes], %[rows]\n\t"
                 "movzbl (%[rows]), %[rows]\n\t"
                 "imulw %[stride], %w[rows]\n\t"
                 "addl %[glyphs], %[rows]\n\t"
                 "movzwl %[count], %[row]\n\t"
                 "movzwl %[off], %[at]\n"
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
                 "movzbw %[width], %w[at]\n\t"
                 "addw %w[at], %[off]\n\t"
                 "incl %[codes]\n\t"
                 "decw %[cells]\n\t"
                 "jnz 1b\n\t"
                 "movw %[saved], %%es"
                 : [saved] "=m"(saved), [off] "+m"(off), [codes] "+m"(codes), [cells] "+m"(cells), [rows] "=&r"(rows),
                   [entry] "=&q"(entry), [row] "=&r"(row), [at] "=&r"(at), "=&D"(scratch), [target] "+m"(routineEntry)
                 : [segment] "i"(WINDOW_SEGMENT), "a"(value * 0x01010101u), [stride] "m"(stride), [glyphs] "m"(glyphs),
                   [count] "m"(count), [width] "m"(width), [pitch] "m"(pitch), [keep] "m"(keep)
                 : "memory", "cc");
}

void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value) { WindowPutBitRows(off, &bits, 1, 0, 0xFF, value); }

}  // namespace pc
