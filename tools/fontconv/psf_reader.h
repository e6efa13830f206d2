// Reads PSF1 and PSF2 console fonts, with or without their Unicode table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fontconv/source_font.h"

namespace fontconv {

// With a Unicode table glyphs are keyed by code point; without one the glyph order is
// taken as CP437. The bitmap's top row is the cell's top row (ascent = glyph height).
SourceFont ParsePsf(const std::vector<uint8_t>& bytes, const std::string& name);

bool LooksLikePsf(const std::vector<uint8_t>& bytes);

}  // namespace fontconv
