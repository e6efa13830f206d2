// BDF parsing: properties for the charset and ascent, then each glyph's BBX and bitmap.
#include "fontconv/bdf_reader.h"

#include <sstream>

namespace fontconv {
namespace {

// Turns BDF text into a SourceFont in one pass over its lines. ParseBdf keeps one glyph under
// construction: STARTCHAR resets it, ENCODING and BBX describe it, BITMAP switches to reading hex
// rows, and ENDCHAR stores it. Errors are thrown as FontError, most with the line number. The
// charset is judged only after the last line, when both of its properties have been collected.
std::string Unquote(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// Returns -1 for anything but a hex digit, which the bitmap loop reports as a bad row.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

SourceFont ParseBdf(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::string line, keyword;
    if (!std::getline(in, line) || line.rfind("STARTFONT", 0) != 0)
        throw FontError(name + ": not a BDF font (no STARTFONT line)");

    SourceFont font;
    std::string registry, encoding;
    // Stays -1 until ENCODING gives a number; a glyph whose code is still negative at ENDCHAR is
    // checked but not stored.
    long code = -1;
    SourceGlyph glyph;
    bool inBitmap = false;
    int bitmapRow = 0;
    // The STARTFONT line has already been read, so counting starts at 1.
    int lineNo = 1;
    auto fail = [&](const std::string& why) { throw FontError(name + ":" + std::to_string(lineNo) + ": " + why); };

    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        keyword.clear();
        words >> keyword;
        // Tested before any keyword, so that within a bitmap every line but ENDCHAR is taken as
        // pixel data.
        if (inBitmap) {
            if (keyword == "ENDCHAR") {
                if (bitmapRow != glyph.height)
                    fail("bitmap has " + std::to_string(bitmapRow) + " rows, BBX says " + std::to_string(glyph.height));
                if (code >= 0) font.glyphs[static_cast<uint32_t>(code)] = glyph;
                inBitmap = false;
                continue;
            }
            // Keeps the pixel index below width * height, the size that BBX allotted.
            if (bitmapRow >= glyph.height) fail("more bitmap rows than BBX height");
            // Each hex digit holds four pixels, the leftmost in its high bit. For x = 9 that is
            // digit 2, bit 3 - 1 = 2. Digits past the width are ignored as padding; a missing one
            // counts as bad.
            for (int x = 0; x < glyph.width; ++x) {
                int digit =
                    x / 4 < static_cast<int>(keyword.size()) ? HexDigit(keyword[static_cast<size_t>(x / 4)]) : -1;
                if (digit < 0) fail("bad bitmap row '" + keyword + "'");
                glyph.pixels[static_cast<size_t>(bitmapRow * glyph.width + x)] = (digit >> (3 - x % 4)) & 1;
            }
            ++bitmapRow;
            continue;
        }
        if (keyword == "CHARSET_REGISTRY") {
            std::getline(words >> std::ws, registry);
            registry = Unquote(registry);
        } else if (keyword == "CHARSET_ENCODING") {
            std::getline(words >> std::ws, encoding);
            encoding = Unquote(encoding);
        } else if (keyword == "FONT_ASCENT") {
            words >> font.ascent;
        } else if (keyword == "STARTCHAR") {
            glyph = SourceGlyph{};
            code = -1;
        } else if (keyword == "ENCODING") {
            if (!(words >> code)) fail("ENCODING without a number");
        } else if (keyword == "BBX") {
            // A size of 0 is allowed and gives a glyph without pixels.
            if (!(words >> glyph.width >> glyph.height >> glyph.xOffset >> glyph.yOffset) || glyph.width < 0 ||
                glyph.height < 0 || glyph.width > 64 || glyph.height > 64)
                fail("bad BBX");
            glyph.pixels.assign(static_cast<size_t>(glyph.width * glyph.height), 0);
        } else if (keyword == "BITMAP") {
            inBitmap = true;
            bitmapRow = 0;
        }
    }
    if (inBitmap) fail("file ends inside a glyph bitmap");
    if (font.glyphs.empty()) throw FontError(name + ": BDF font has no glyphs");

    // ISO8859-1 codes equal the first 256 Unicode code points, so they need no mapping and only
    // IBM-CP437 sets the flag. A font with neither property yields "-" and is refused.
    std::string charset = registry + "-" + encoding;
    if (charset == "IBM-CP437") font.nativeCp437 = true;
    else if (charset != "ISO10646-1" && charset != "ISO8859-1")
        throw FontError(name + ": unsupported charset '" + charset + "' (need ISO10646-1, ISO8859-1 or IBM-CP437)");
    return font;
}

}  // namespace fontconv
