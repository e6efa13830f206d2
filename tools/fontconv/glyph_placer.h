// Puts a source glyph into a fixed cell: vertical place by baseline, horizontal by ink or bearing.
#pragma once
#include "fontconv/cell_font.h"
#include "fontconv/source_font.h"

namespace fontconv {

struct Placement {
    int baseline = 0;    // cell row just below the body of capitals
    int shiftX = 0;      // extra columns to the right
    int shiftY = 0;      // extra rows down
    bool centre = true;  // centre the ink in the 8 drawable columns, else keep the pen offset
    int maxWidth = 8;    // wider bitmaps are narrowed to this many columns
};

// Draws g into cell `code`. A bitmap wider than maxWidth is narrowed by merging its most alike
// neighbouring columns; a glyph that sticks out above or below is moved inside when it fits.
void PlaceGlyph(const SourceGlyph& g, const Placement& p, CellFont& font, int code);

}  // namespace fontconv
