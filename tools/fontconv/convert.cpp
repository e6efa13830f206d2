// Conversion pipeline: read, map to CP437, place, repair, fill from the fallback font.
#include "fontconv/convert.h"

#include <sstream>

#include "fontconv/cp437_table.h"
#include "fontconv/fixups.h"
#include "fontconv/font_loader.h"
#include "fontconv/rom_tables.h"

namespace fontconv {
namespace {

// Builds a 256-cell font from a source font. ConvertFont loads the source, looks up a glyph for
// each code with GlyphFor, places it in its cell, and then runs the optional repairs, the fallback
// and the patches in a fixed order. Glyphs are looked up by the code itself for an identity
// mapping, otherwise by the Unicode candidates in order of preference. ParseCodeList is separate
// and turns text into a set of codes.
const SourceGlyph* GlyphFor(const SourceFont& source, bool identity, int code) {
    if (identity) {
        auto it = source.glyphs.find(static_cast<uint32_t>(code));
        return it == source.glyphs.end() ? nullptr : &it->second;
    }
    for (uint32_t cp : UnicodeCandidates(static_cast<uint8_t>(code))) {
        auto it = source.glyphs.find(cp);
        if (it != source.glyphs.end()) return &it->second;
    }
    return nullptr;
}

// Spans the highest top and the lowest bottom of all glyphs, with the baseline at 0 always
// included. Tops up to 9 and bottoms down to -3 give 12.
int SourceHeight(const SourceFont& source) {
    int top = 0, bottom = 0;
    for (const auto& [cp, g] : source.glyphs) {
        top = std::max(top, g.yOffset + g.height);
        bottom = std::min(bottom, g.yOffset);
    }
    return top - bottom;
}

// The length test keeps size() - 4 from wrapping around on short paths. The result may differ in
// height from the new font; FillFromRom lines the two up.
CellFont LoadFallback(const std::string& path, int cellHeight) {
    std::vector<uint8_t> bytes = ReadFile(path);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".fnt") == 0) return DecodeFnt(bytes, path);
    return FindRomTable(bytes, NearestRomHeight(cellHeight), path);
}

}  // namespace

CellFont ConvertFont(const std::string& path, const ConvertOptions& o) {
    SourceFont source = LoadSourceFont(path, o.raster);
    bool identity = o.mapping == Mapping::IDENTITY || (o.mapping == Mapping::AUTO && source.nativeCp437);

    CellFont font;
    font.cellWidth = o.cellWidth;
    font.cellHeight = o.cellHeight ? o.cellHeight : SourceHeight(source);
    if (font.cellHeight < 1 || font.cellHeight > MAX_CELL_HEIGHT)
        throw FontError(path + ": cell height " + std::to_string(font.cellHeight) + " is not 1 to 16 (use --cell)");
    if (font.cellWidth < 1 || font.cellWidth > 16) throw FontError(path + ": cell width must be 1 to 16");

    Placement placement = o.placement;
    placement.baseline = o.baseline >= 0 ? o.baseline : source.ascent;
    placement.maxWidth = o.raster.maxWidth;
    // Codes without a glyph stay marked as not present, which the composing and fallback steps
    // rely on.
    for (int code = 1; code < 256; ++code)
        if (const SourceGlyph* g = GlyphFor(source, identity, code)) PlaceGlyph(*g, placement, font, code);

    // The order matters. Composed umlauts count as present, so the fallback leaves them alone
    // unless forced. Fallback glyphs arrive after MakeHollow and stay solid, and patches come last
    // to override everything but code 0.
    if (o.composeUmlauts) ComposeUmlauts(font);
    if (o.splitUmlautDots) SplitUmlautDots(font);
    if (o.hollow) MakeHollow(font);
    if (!o.fallback.empty())
        FillFromRom(font, LoadFallback(o.fallback, font.cellHeight), placement.baseline, o.fromFallback);
    if (!o.patches.empty()) ApplyPatches(font, o.patches);
    font.rows[0] = {};
    font.present[0] = true;
    return font;
}

std::array<bool, 256> ParseCodeList(const std::string& list) {
    std::array<bool, 256> codes{};
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t dash = item.find('-');
        size_t used = 0;
        try {
            unsigned long first = std::stoul(item.substr(0, dash), &used, 16);
            unsigned long last = dash == std::string::npos ? first : std::stoul(item.substr(dash + 1), nullptr, 16);
            // Thrown inside the try block on purpose: out_of_range is a logic_error, as are the
            // errors of stoul, so one handler words them all.
            if (first > last || last > 255) throw std::out_of_range(item);
            for (unsigned long c = first; c <= last; ++c) codes[c] = true;
        } catch (const std::logic_error&) {
            throw FontError("bad code list item '" + item + "' (use hex codes and ranges like B0-DF,5C)");
        }
    }
    return codes;
}

}  // namespace fontconv
