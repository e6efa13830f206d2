// A font as read from its source file, before it is fitted into fixed cells.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fontconv {

// Raised for unreadable or unsupported input; the message names the file.
struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One glyph bitmap; placement follows BDF: the bitmap's bottom row sits yOffset rows
// above the baseline (negative: below), its left column xOffset columns right of the pen.
struct SourceGlyph {
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    std::vector<uint8_t> pixels;  // width * height, row-major, 1 = ink

    bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] != 0; }
};

struct SourceFont {
    // Keyed by Unicode code point, or by CP437 code when nativeCp437 is set.
    std::map<uint32_t, SourceGlyph> glyphs;
    bool nativeCp437 = false;
    int ascent = 0;  // rows above the baseline, used when no baseline is given
};

}  // namespace fontconv
