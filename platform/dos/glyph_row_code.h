// The glyph row stores of PIXMORA.COM as machine code: one routine for each row
// byte, so that a row costs one call and one store instruction a run of up to four pixels.
#pragma once
#include <stdint.h>

namespace pc {

// Routine b starts at byte b * GLYPH_ROW_STRIDE of its segment. It is entered
// by a far call with ES:DI at the row's left pixel and the colour in every
// byte of EAX; it stores the colour at the pixels of the set bits of b (bit 7
// leftmost), changes DI and the flags only, and returns by a far RET. A
// routine stores its first run of set bits, then jumps into the routine of
// the rest of the row, which starts where DI now stands; so eight bytes hold
// every routine.
constexpr uint16_t GLYPH_ROW_STRIDE = 8;
constexpr uint16_t GLYPH_ROW_CODE_BYTES = 256 * GLYPH_ROW_STRIDE;

// 16-bit code: STOSB, STOSW, STOSD (with the operand size prefix), INC DI,
// ADD DI imm8, JMP rel16, far RET.
namespace glyph_row_ops {
constexpr uint8_t STORE_BYTE = 0xAA, STORE_WORD = 0xAB, OPERAND32 = 0x66, INC_DI = 0x47;
constexpr uint8_t ADD_IMM8 = 0x83, TO_DI = 0xC7, JUMP_NEAR = 0xE9, FAR_RETURN = 0xCB;
}  // namespace glyph_row_ops

// Routine b, its unused bytes clear.
inline void MakeGlyphRowRoutine(uint8_t b, uint8_t (&routine)[GLYPH_ROW_STRIDE]) {
    using namespace glyph_row_ops;
    for (uint8_t& byte : routine) byte = 0;
    uint16_t n = 0, bits = b, gap = 0, run = 0;
    while (bits != 0 && !(bits & 0x80)) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++gap;
    if (gap == 1) routine[n++] = INC_DI;
    if (gap > 1) routine[n++] = ADD_IMM8, routine[n++] = TO_DI, routine[n++] = static_cast<uint8_t>(gap);
    while (bits & 0x80) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++run;
    for (; run >= 4; run = static_cast<uint16_t>(run - 4)) routine[n++] = OPERAND32, routine[n++] = STORE_WORD;
    if (run >= 2) routine[n++] = STORE_WORD, run = static_cast<uint16_t>(run - 2);
    if (run != 0) routine[n++] = STORE_BYTE;
    // Eight bytes suffice: where a rest follows, the gap and the run end two columns before
    // the row's end at the latest, so a gap of two or more leaves a run of four at most.
    if (bits == 0) {
        routine[n++] = FAR_RETURN;
        return;
    }
    uint16_t rel = static_cast<uint16_t>(bits * GLYPH_ROW_STRIDE - (b * GLYPH_ROW_STRIDE + n + 3));
    routine[n++] = JUMP_NEAR, routine[n++] = static_cast<uint8_t>(rel), routine[n++] = static_cast<uint8_t>(rel >> 8);
}

}  // namespace pc
