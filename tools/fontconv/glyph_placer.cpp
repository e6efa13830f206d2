// Glyph placement into 8-column cells.
#include "fontconv/glyph_placer.h"

#include <algorithm>

namespace fontconv {

void placeGlyph(const SourceGlyph& g, const Placement& p, CellFont& font, int code) {
  font.present[code] = true;
  font.rows[code] = {};
  if (g.width == 0 || g.height == 0) return;
  const int columns = std::min(font.cellWidth, 8);
  const int width = std::min(g.width, columns);
  int left = p.centre ? (columns - width) / 2 : g.xOffset;
  left = std::clamp(left + p.shiftX, 0, columns - width);
  int top = p.baseline - (g.yOffset + g.height) + p.shiftY;
  if (g.height <= font.cellHeight) top = std::clamp(top, 0, font.cellHeight - g.height);
  for (int y = 0; y < g.height; ++y) {
    int row = top + y;
    if (row < 0 || row >= font.cellHeight) continue;
    for (int x = 0; x < width; ++x) {
      int sourceX = g.width == width ? x : (2 * x + 1) * g.width / (2 * width);
      if (g.ink(sourceX, y)) font.set(code, left + x, row);
    }
  }
}

}  // namespace fontconv
