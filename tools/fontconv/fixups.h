// Small repairs to converted fonts: split umlaut dots, hollow outlines, composed umlauts, ROM fill.
#pragma once
#include <array>
#include <string>

#include "fontconv/cell_font.h"

namespace fontconv {

// Above a vowel, a solid run of ink where the base letter has none becomes its two end pixels;
// dots of two or more rows that touch the letter lose their lowest row.
void SplitUmlautDots(CellFont& font);

// Each present glyph becomes the ring of pixels around its strokes (3x3 dilation minus ink).
void MakeHollow(CellFont& font);

// Missing umlauts are built from their base letter with two dots on row 0.
void ComposeUmlauts(CellFont& font);

// Codes without a glyph, and the codes in `force`, are copied from `rom`, moved so both
// baselines meet. Box and block glyphs (B0h-DFh) repeat their edge rows to fill a taller cell.
void FillFromRom(CellFont& font, const CellFont& rom, int baseline, const std::array<bool, 256>& force);

}  // namespace fontconv

namespace fontconv {

// Hand-drawn replacements from a text file: a line "= 58 78" (hex codes) starts a glyph,
// the rows that follow draw it with '#' for ink and '.' for background, top row first;
// lines starting with ';' are comments. Applied last, so patches win over every other source.
void ApplyPatches(CellFont& font, const std::string& path);

}  // namespace fontconv
