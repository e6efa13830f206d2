// Rasterises a scalable font (TTF, OTF, WOFF) through FreeType into 1-bit glyphs.
#pragma once
#include <string>

#include "fontconv/source_font.h"

namespace fontconv {

struct RasterSettings {
    int ppem = 14;        // pixels per em
    double scaleX = 1.0;  // horizontal squeeze before rasterising
    int threshold = 128;  // grey level (0-255) from which a pixel counts as ink
    int maxWidth = 8;     // glyphs wider than this are rendered again, narrower
};

// Renders the characters of code page 437 (and their look-alikes) that the font has,
// keyed by Unicode, each trimmed to its ink.
SourceFont RasteriseScalable(const std::string& path, const RasterSettings& settings);

}  // namespace fontconv
