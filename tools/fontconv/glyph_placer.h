// Puts a source glyph into a fixed cell: vertical place by baseline, horizontal by ink or bearing.
#pragma once
#include "fontconv/cell_font.h"
#include "fontconv/source_font.h"

namespace fontconv {

struct Placement {
  int baseline = 0;     // cell row just below the body of capitals
  int shiftX = 0;       // extra columns to the right
  int shiftY = 0;       // extra rows down
  bool centre = true;   // centre the ink in the 8 drawable columns, else keep the pen offset
};

// Draws g into cell `code`. Ink wider than 8 columns is squeezed by column sampling; a glyph
// that sticks out above or below is moved just inside the cell when it fits.
void placeGlyph(const SourceGlyph& g, const Placement& p, CellFont& font, int code);

}  // namespace fontconv
