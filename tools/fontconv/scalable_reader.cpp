// FreeType rasterising: light hinting, grey levels cut at a threshold, per-glyph narrowing.
#include "fontconv/scalable_reader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fontconv/cp437_table.h"

namespace fontconv {
namespace {

// Renders CP437 characters from a scalable font with FreeType. RasteriseScalable opens the face,
// then asks for each code's Unicode candidates in order and keeps the first one the font has.
// Render draws it, cuts the grey levels to ink and trims the margins; a result that is too wide is
// drawn again with a stronger squeeze. Library owns the FreeType handles, so they are released on
// a throw as well as on return.
struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library it belongs to. Either handle may still be null when setting
    // up has failed.
    ~Library() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Renders one glyph at the given squeeze and returns it trimmed to its ink.
SourceGlyph Render(FT_Face face, FT_UInt index, double scaleX, int threshold, const std::string& path) {
    // FreeType matrices use 16.16 fixed point: a squeeze of 0.5 becomes 32768, and 10000h leaves
    // the height unchanged. The transform stays set on the face, so it is set anew for each
    // rendering.
    FT_Matrix m{static_cast<FT_Fixed>(scaleX * 65536.0 + 0.5), 0, 0, 0x10000};
    FT_Set_Transform(face, &m, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
        throw FontError(path + ": FreeType cannot render glyph " + std::to_string(index));
    const FT_Bitmap& bm = face->glyph->bitmap;
    // The box starts inside out, so the first ink pixel sets all four sides and x1 stays -1 when
    // there is no ink.
    int x0 = static_cast<int>(bm.width), x1 = -1, y0 = static_cast<int>(bm.rows), y1 = -1;
    for (int y = 0; y < static_cast<int>(bm.rows); ++y)
        for (int x = 0; x < static_cast<int>(bm.width); ++x)
            if (bm.buffer[y * bm.pitch + x] >= threshold) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    SourceGlyph g;
    // A glyph without ink, such as the space, comes back with size 0; PlaceGlyph turns it into a
    // blank cell.
    if (x1 < 0) return g;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    g.xOffset = face->glyph->bitmap_left + x0;
    // bitmap_top counts rows from the baseline up to the bitmap's top edge. With a top of 10 and
    // last ink row 9 the offset is 0: the glyph stands on the baseline.
    g.yOffset = face->glyph->bitmap_top - y1 - 1;
    g.pixels.resize(static_cast<size_t>(g.width * g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.pixels[static_cast<size_t>(y * g.width + x)] = bm.buffer[(y0 + y) * bm.pitch + x0 + x] >= threshold;
    return g;
}

}  // namespace

SourceFont RasteriseScalable(const std::string& path, const RasterSettings& s) {
    Library ft;
    if (FT_Init_FreeType(&ft.lib)) throw FontError("FreeType cannot start");
    if (FT_New_Face(ft.lib, path.c_str(), 0, &ft.face))
        throw FontError(path + ": cannot open, or not a font FreeType can read");
    if (!FT_IS_SCALABLE(ft.face)) throw FontError(path + ": not a scalable font");
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(s.ppem))) throw FontError(path + ": cannot set size");

    SourceFont font;
    // FreeType gives the ascender in 1/64 pixels: 832 becomes 13.
    font.ascent = static_cast<int>(ft.face->size->metrics.ascender >> 6);
    for (int code = 0; code < 256; ++code) {
        for (uint32_t cp : UnicodeCandidates(static_cast<uint8_t>(code))) {
            // Index 0 means the font lacks the character; the next candidate is then tried.
            FT_UInt index = cp ? FT_Get_Char_Index(ft.face, cp) : 0;
            // An earlier code has already rendered this character, and the map entry serves both.
            if (font.glyphs.count(cp)) break;
            if (!index) continue;
            double scaleX = s.scaleX;
            SourceGlyph g = Render(ft.face, index, scaleX, s.threshold, path);
            for (int tries = 0; g.width > s.maxWidth && tries < 6; ++tries) {
                // Aims a quarter pixel below the limit to allow for rounding: 10 columns with a
                // limit of 8 scale by 0.775. After six tries the glyph is kept even if still too
                // wide.
                scaleX *= (s.maxWidth - 0.25) / g.width;
                g = Render(ft.face, index, scaleX, s.threshold, path);
            }
            font.glyphs[cp] = g;
            break;
        }
    }
    if (font.glyphs.empty()) throw FontError(path + ": the font has none of the characters of code page 437");
    return font;
}

}  // namespace fontconv
