// Signature search for the VGA character sets in a BIOS image.
#include "fontconv/rom_tables.h"

#include <algorithm>
#include <cstdlib>

#include "fontconv/source_font.h"

namespace fontconv {
namespace {

// Glyph 01h (the smiley) of each table, which no other data in the image repeats.
const std::vector<uint8_t>& SmileyOf(int height) {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<uint8_t> K8 = {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e};
    static const std::vector<uint8_t> K14 = {0x00, 0x00, 0x7e, 0x81, 0xa5, 0x81, 0x81,
                                             0xbd, 0x99, 0x81, 0x7e, 0x00, 0x00, 0x00};
    static const std::vector<uint8_t> K16 = {0x00, 0x00, 0x7e, 0x81, 0xa5, 0x81, 0x81, 0xbd,
                                             0x99, 0x81, 0x81, 0x7e, 0x00, 0x00, 0x00, 0x00};
    // Every height other than 8 and 14 gets the 16-row pattern, so FindRomTable has to reject
    // unsupported heights before calling.
    return height == 8 ? K8 : height == 14 ? K14 : K16;
}

}  // namespace

CellFont FindRomTable(const std::vector<uint8_t>& image, int height, const std::string& name) {
    if (height != 8 && height != 14 && height != 16)
        throw FontError(name + ": ROM tables exist for heights 8, 14 and 16, not " + std::to_string(height));
    const std::vector<uint8_t>& smiley = SmileyOf(height);
    // The search begins one glyph into the image so that start below cannot become negative; min
    // covers an image shorter than one glyph.
    auto begin = image.begin() + std::min<size_t>(image.size(), static_cast<size_t>(height));
    for (auto it = std::search(begin, image.end(), smiley.begin(), smiley.end()); it != image.end();
         it = std::search(it + 1, image.end(), smiley.begin(), smiley.end())) {
        size_t start = static_cast<size_t>(it - image.begin()) - static_cast<size_t>(height);
        // A 16-row table needs 4096 bytes. Later matches lie even nearer the end, so the search
        // can stop here.
        if (start + 256u * height > image.size()) break;
        // Glyph 00h must be blank. A smiley with other bytes before it is not taken for a table,
        // and the search goes on from the next byte.
        bool blankZero = std::all_of(image.begin() + static_cast<long>(start), it, [](uint8_t b) { return b == 0; });
        if (!blankZero) continue;
        CellFont font;
        font.cellHeight = height;
        for (int code = 0; code < 256; ++code) {
            for (int y = 0; y < height; ++y) font.rows[code][y] = image[start + code * height + y];
            font.present[code] = true;
        }
        return font;
    }
    throw FontError(name + ": no 8x" + std::to_string(height) + " character set found in this image");
}

int NearestRomHeight(int cellHeight) {
    int best = 16;
    // Taller heights come first and only a strictly smaller distance replaces the best, which
    // settles ties: 15 gives 16, and 11, three away from both 14 and 8, gives 14.
    for (int h : {16, 14, 8})
        if (std::abs(h - cellHeight) < std::abs(best - cellHeight)) best = h;
    return best;
}

}  // namespace fontconv
