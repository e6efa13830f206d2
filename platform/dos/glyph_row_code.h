// The glyph row stores of PIXMORA.COM as machine code: one routine for each row
// byte, so that a row costs one call and one store instruction a run of up to four pixels.
#pragma once
#include <stdint.h>

namespace pc {

// Routine b starts at byte b * kGlyphRowStride of its segment. It is entered
// by a far call with ES:DI at the row's left pixel and the colour in every
// byte of EAX; it stores the colour at the pixels of the set bits of b (bit 7
// leftmost), changes DI and the flags only, and returns by a far RET. A
// routine stores its first run of set bits, then jumps into the routine of
// the rest of the row, which starts where DI now stands; so eight bytes hold
// every routine.
constexpr uint16_t kGlyphRowStride = 8;
constexpr uint16_t kGlyphRowCodeBytes = 256 * kGlyphRowStride;

// 16-bit code: STOSB, STOSW, STOSD (with the operand size prefix), INC DI,
// ADD DI imm8, JMP rel16, far RET.
namespace glyph_row_ops {
constexpr uint8_t kStoreByte = 0xAA, kStoreWord = 0xAB, kOperand32 = 0x66, kIncDi = 0x47;
constexpr uint8_t kAddImm8 = 0x83, kToDi = 0xC7, kJumpNear = 0xE9, kFarReturn = 0xCB;
}  // namespace glyph_row_ops

// Routine b, its unused bytes clear.
inline void MakeGlyphRowRoutine(uint8_t b, uint8_t (&routine)[kGlyphRowStride]) {
    using namespace glyph_row_ops;
    for (uint8_t& byte : routine) byte = 0;
    uint16_t n = 0, bits = b, gap = 0, run = 0;
    while (bits != 0 && !(bits & 0x80)) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++gap;
    if (gap == 1) routine[n++] = kIncDi;
    if (gap > 1) routine[n++] = kAddImm8, routine[n++] = kToDi, routine[n++] = static_cast<uint8_t>(gap);
    while (bits & 0x80) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++run;
    for (; run >= 4; run = static_cast<uint16_t>(run - 4)) routine[n++] = kOperand32, routine[n++] = kStoreWord;
    if (run >= 2) routine[n++] = kStoreWord, run = static_cast<uint16_t>(run - 2);
    if (run != 0) routine[n++] = kStoreByte;
    // Eight bytes suffice: where a rest follows, the gap and the run end two columns before
    // the row's end at the latest, so a gap of two or more leaves a run of four at most.
    if (bits == 0) {
        routine[n++] = kFarReturn;
        return;
    }
    uint16_t rel = static_cast<uint16_t>(bits * kGlyphRowStride - (b * kGlyphRowStride + n + 3));
    routine[n++] = kJumpNear, routine[n++] = static_cast<uint8_t>(rel), routine[n++] = static_cast<uint8_t>(rel >> 8);
}

}  // namespace pc
