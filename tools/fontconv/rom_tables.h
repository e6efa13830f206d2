// Finds the 8x8, 8x14 and 8x16 character sets inside a video BIOS image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fontconv/cell_font.h"

namespace fontconv {

// The 256-glyph table of the given height (8, 14 or 16), located by the bytes of its
// smiley glyph (code 01h); the table starts one glyph before them.
CellFont FindRomTable(const std::vector<uint8_t>& image, int height, const std::string& name);

// The ROM height closest to a cell height (ties go to the taller table).
int NearestRomHeight(int cellHeight);

}  // namespace fontconv
