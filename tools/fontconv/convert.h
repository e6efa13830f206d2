// The whole conversion of one source font into a 256-cell CP437 font.
#pragma once
#include <array>
#include <string>

#include "fontconv/cell_font.h"
#include "fontconv/glyph_placer.h"
#include "fontconv/scalable_reader.h"

namespace fontconv {

enum class Mapping { AUTO, IDENTITY, UNICODE };

struct ConvertOptions {
    int cellWidth = 8;
    int cellHeight = 0;   // 0: the source's own height
    int baseline = -1;    // -1: the source's ascent
    Placement placement;  // baseline is filled in from the field above
    Mapping mapping = Mapping::AUTO;
    RasterSettings raster;
    std::string fallback;                  // BIOS image or .fnt for missing glyphs; empty: none
    std::array<bool, 256> fromFallback{};  // codes always taken from the fallback
    bool splitUmlautDots = false;
    bool hollow = false;
    bool composeUmlauts = false;
    std::string patches;  // hand-drawn glyph file applied last; empty: none
};

CellFont ConvertFont(const std::string& path, const ConvertOptions& options);

// Parses "B0-DF,30-39,5C" (hex codes and ranges) into a code set.
std::array<bool, 256> ParseCodeList(const std::string& list);

}  // namespace fontconv
