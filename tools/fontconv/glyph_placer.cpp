// Glyph placement into 8-column cells.
#include "fontconv/glyph_placer.h"

#include <algorithm>

namespace fontconv {
namespace {

// Merges (ORs) the pair of neighbouring columns that differ least until the glyph fits;
// blank gaps and doubled stems go first, so serif letters such as m and w keep their stems.
SourceGlyph Narrowed(SourceGlyph g, int width) {
    auto column = [&g](int x) {
        std::vector<uint8_t> c(static_cast<size_t>(g.height));
        for (int y = 0; y < g.height; ++y) c[static_cast<size_t>(y)] = g.pixels[static_cast<size_t>(y * g.width + x)];
        return c;
    };
    while (g.width > width) {
        int best = 0, bestCost = 1 << 30;
        for (int x = 0; x + 1 < g.width; ++x) {
            std::vector<uint8_t> a = column(x), b = column(x + 1);
            // Each row costs 4 where the two columns differ, plus 1 where the left one has ink.
            // Two blank columns cost 0 and two equal stems of 10 rows cost 10, so gaps go first.
            int cost = 0;
            for (int y = 0; y < g.height; ++y)
                cost += 4 * (a[static_cast<size_t>(y)] != b[static_cast<size_t>(y)]) + a[static_cast<size_t>(y)];
            // Strictly less, so the leftmost of equally cheap pairs is merged.
            if (cost < bestCost) bestCost = cost, best = x;
        }
        SourceGlyph out = g;
        out.width = g.width - 1;
        out.pixels.assign(static_cast<size_t>(out.width * g.height), 0);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Columns right of the merged pair move one to the left: with best = 2, new column
                // 2 holds old 2 and 3, and new column 3 is old 4.
                int from = x <= best ? x : x + 1;
                uint8_t v = g.pixels[static_cast<size_t>(y * g.width + from)];
                if (x == best) v |= g.pixels[static_cast<size_t>(y * g.width + x + 1)];
                out.pixels[static_cast<size_t>(y * out.width + x)] = v;
            }
        g = out;
    }
    return g;
}

}  // namespace

void PlaceGlyph(const SourceGlyph& source, const Placement& p, CellFont& font, int code) {
    // Set before the empty check, so that a space counts as a present, blank glyph.
    font.present[code] = true;
    font.rows[code] = {};
    if (source.width == 0 || source.height == 0) return;
    // At least 1 is taken from maxWidth, since a limit of 0 could never be met by merging pairs.
    const int columns = std::min({font.cellWidth, 8, std::max(p.maxWidth, 1)});
    const SourceGlyph g = source.width > columns ? Narrowed(source, columns) : source;
    const int width = g.width;
    const int cellColumns = std::min(font.cellWidth, 8);
    int left = p.centre ? (cellColumns - width) / 2 : g.xOffset;
    left = std::clamp(left + p.shiftX, 0, cellColumns - width);
    // With baseline 11, height 9 and yOffset -2 the top is row 4, so the last two rows (11 and 12)
    // hang below the baseline.
    int top = p.baseline - (g.yOffset + g.height) + p.shiftY;
    // A glyph taller than the cell has no valid clamp range; it keeps its baseline and loses the
    // rows outside the cell in the loop below.
    if (g.height <= font.cellHeight) top = std::clamp(top, 0, font.cellHeight - g.height);
    for (int y = 0; y < g.height; ++y) {
        int row = top + y;
        if (row < 0 || row >= font.cellHeight) continue;
        for (int x = 0; x < width; ++x)
            if (g.Ink(x, y)) font.Set(code, left + x, row);
    }
}

}  // namespace fontconv
