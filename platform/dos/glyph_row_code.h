// The glyph row stores of PIXMORA.COM as machine code: one routine for each row
// byte, so that a row costs one call and one store instruction a run of up to four pixels.
#pragma once
#include <stdint.h>

namespace pc {

// Routine b starts at byte b * kGlyphRowStride. It is entered by a near call
// with ES:DI at the row's left pixel and the colour in every byte of EAX; it
// stores the colour at the pixels of the set bits of b (bit 7 leftmost),
// changes DI and the flags only, and returns by a near RET. A routine stores
// its first run of set bits, then jumps into the routine of the rest of the
// row, which starts where DI now stands; so eight bytes hold every routine.
constexpr uint16_t kGlyphRowStride = 8;

struct GlyphRowCode {
    uint8_t bytes[256 * kGlyphRowStride];
};

// 16-bit code: STOSB, STOSW, STOSD (with the operand size prefix), INC DI,
// ADD DI imm8, JMP rel16, RET.
namespace glyph_row_ops {
constexpr uint8_t kStoreByte = 0xAA, kStoreWord = 0xAB, kOperand32 = 0x66, kIncDi = 0x47;
constexpr uint8_t kAddImm8 = 0x83, kToDi = 0xC7, kJumpNear = 0xE9, kReturn = 0xC3;
}  // namespace glyph_row_ops

constexpr GlyphRowCode MakeGlyphRowCode() {
    using namespace glyph_row_ops;
    GlyphRowCode code{};
    for (uint16_t b = 0; b < 256; ++b) {
        uint8_t routine[kGlyphRowStride] = {};  // a routine that does not fit stops the compiler here
        uint16_t n = 0;
        uint16_t bits = b, gap = 0, run = 0;
        while (bits != 0 && !(bits & 0x80)) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++gap;
        if (gap >= 3) {
            routine[n++] = kAddImm8, routine[n++] = kToDi, routine[n++] = static_cast<uint8_t>(gap);
        } else {
            for (; gap != 0; --gap) routine[n++] = kIncDi;
        }
        while (bits & 0x80) bits = static_cast<uint16_t>((bits << 1) & 0xFF), ++run;
        for (; run >= 4; run = static_cast<uint16_t>(run - 4)) routine[n++] = kOperand32, routine[n++] = kStoreWord;
        if (run >= 2) routine[n++] = kStoreWord, run = static_cast<uint16_t>(run - 2);
        if (run != 0) routine[n++] = kStoreByte;
        if (bits == 0) {
            routine[n++] = kReturn;
        } else {
            uint16_t rel = static_cast<uint16_t>(bits * kGlyphRowStride - (b * kGlyphRowStride + n + 3));
            routine[n++] = kJumpNear, routine[n++] = static_cast<uint8_t>(rel), routine[n++] = static_cast<uint8_t>(rel >> 8);
        }
        for (uint16_t i = 0; i < kGlyphRowStride; ++i) code.bytes[b * kGlyphRowStride + i] = routine[i];
    }
    return code;
}

inline constexpr GlyphRowCode kGlyphRowCode = MakeGlyphRowCode();

}  // namespace pc
