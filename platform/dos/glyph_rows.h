// pc::WindowPutBits/WindowPutBitRows/WindowPutGlyphLine on DOS: glyph rows by a far call per row into
// the row routines, or by bit scans where no memory beyond the program's 64 KB is given.
// One loop in glyph_rows.cpp serves all three: only the programs that store glyph rows hold it.
#pragma once
#include <stdint.h>

namespace pc {

void WindowPutGlyphLine(uint16_t off, const uint8_t* glyphs, uint16_t stride, const uint8_t* codes, uint16_t cells,
                        uint8_t width, uint16_t count, uint16_t pitch, uint8_t keep, uint8_t value);

// One cell: its own first row as the code, with no stride, finds the rows themselves.
inline void WindowPutBitRows(uint16_t off, const uint8_t* rows, uint16_t count, uint16_t pitch, uint8_t keep,
                             uint8_t value) {
    WindowPutGlyphLine(off, rows, 0, rows, 1, 0, count, pitch, keep, value);
}

void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value);

}  // namespace pc
