// pixmora-fontview: draws a .fnt file (glyph grid or sample text) or the sheet of screen fonts to PNG.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontconv/cell_font.h"
#include "fontconv/cp437_table.h"
#include "fontconv/source_font.h"
#include "fontview/png_canvas.h"

namespace {

using fontconv::CellFont;
using fontview::Canvas;
using fontview::Rgb;

// Draws fonts to a PNG so they can be checked by eye. Arguments are parsed first and must name
// either one font or a folder of screen fonts. The font is then loaded and drawn on a Canvas as a
// grid of all glyphs, as sample lines or as the sheet, and the canvas is written enlarged by the
// scale. A FontError at any of these steps ends the program with status 1.
constexpr int USAGE_ERROR = 64;  // as pixmora's, after sysexits' EX_USAGE

const char USAGE[] = "usage: pixmora-fontview FONT.fnt -o OUT.png [--scale N] [--text TEXT]...\n"
                     "       pixmora-fontview --sheet FONTDIR -o OUT.png [--scale N]\n"
                     "Without --text all 256 glyphs are drawn as a 16x16 grid; TEXT is UTF-8, drawn as CP437.\n"
                     "--sheet draws the sixteen screen fonts, each writing its own file name.\n"
                     "  -o OUT.png    the PNG to write\n"
                     "  --scale N     enlarge every pixel N times (1-16, default 1)\n"
                     "  --text TEXT   draw TEXT instead of the glyph grid; repeat for more lines\n"
                     "  --sheet DIR   draw the screen fonts of the folder DIR\n"
                     "  -h, --help    print this help and exit\n"
                     "Exit status: 0 written, 1 a font cannot be read or the PNG not written, 64 usage error.\n";

// The screen fonts in the order of the program's font list (entry 16, childmk, is never shown).
const char* const SCREEN_FONTS[] = {"child",   "computer", "courier", "future",   "hollow", "horror",
                                    "HylasMK", "Italic",   "LCDmk",   "Medieval", "OldEng", "Roman",
                                    "Script",  "Square",   "lcd8x8",  "HylasSch"};

constexpr Rgb PAPER{255, 255, 255}, INK{0, 0, 0}, GRID{200, 200, 220};
constexpr Rgb WINDOW{40, 56, 96}, WHITE{255, 255, 255};

CellFont LoadFnt(const std::string& path) { return fontconv::DecodeFnt(fontconv::ReadFile(path), path); }

// The canvas starts in the grid colour and the cells are painted over it, so the lines are simply
// what stays uncovered.
Canvas GlyphGrid(const CellFont& font) {
    // Each step includes one pixel for the grid line; the extra pixel in the canvas size closes
    // the right and bottom edges. An 8x16 font gives 145 x 273 pixels.
    const int w = font.cellWidth + 1, h = font.cellHeight + 1;
    Canvas c(16 * w + 1, 16 * h + 1, GRID);
    for (int code = 0; code < 256; ++code) {
        // The low hex digit of the code is the column and the high one the row: in an 8x16 font
        // 41h lands in column 1, row 4, at x = 10, y = 69.
        int x = 1 + code % 16 * w, y = 1 + code / 16 * h;
        c.FillRect(x, y, font.cellWidth, font.cellHeight, PAPER);
        c.DrawText(font, x, y, {static_cast<uint8_t>(code)}, INK);
    }
    return c;
}

Canvas SampleText(const CellFont& font, const std::vector<std::string>& lines) {
    size_t longest = 0;
    std::vector<std::vector<uint8_t>> codes;
    for (const std::string& line : lines) {
        // Converted before measuring, because the width depends on the number of cells and not of
        // UTF-8 bytes; an umlaut takes two bytes but one cell.
        codes.push_back(fontconv::Utf8ToCp437(line.c_str()));
        longest = std::max(longest, codes.back().size());
    }
    const int pad = 4;
    // Each line gets two spare rows: two lines of at most 10 characters in an 8x16 font need 88 x
    // 44 pixels. All drawing below uses the same step.
    Canvas c(static_cast<int>(longest) * font.cellWidth + 2 * pad,
             static_cast<int>(codes.size()) * (font.cellHeight + 2) + 2 * pad, PAPER);
    for (size_t i = 0; i < codes.size(); ++i)
        c.DrawText(font, pad, pad + static_cast<int>(i) * (font.cellHeight + 2), codes[i], INK);
    return c;
}

// Laid out like the program's font screen: 17 pixel line step, 14 pixels from the left.
Canvas ScreenFontSheet(const std::string& dir) {
    Canvas c(240, 16 * 17 + 20, WINDOW);
    // The bound has to match the number of entries in SCREEN_FONTS, as does the canvas height.
    for (int i = 0; i < 16; ++i) {
        // This backslash name is only the text drawn; the file is opened by the path below. It is
        // plain ASCII, so its bytes serve directly as CP437 codes.
        std::string name = std::string("fonts\\") + SCREEN_FONTS[i] + ".fnt";
        // An exception for one font abandons the whole sheet, before anything is written.
        CellFont font = LoadFnt(dir + "/" + SCREEN_FONTS[i] + ".fnt");
        c.DrawText(font, 14, 10 + 17 * i, std::vector<uint8_t>(name.begin(), name.end()), WHITE);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, sheetDir;
    std::vector<std::string> lines;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value matches none of the branches that need one and ends up as
        // a bad argument.
        bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue) output = argv[++i];
        else if (a == "--scale" && hasValue) scale = std::atoi(argv[++i]);
        else if (a == "--text" && hasValue) lines.push_back(argv[++i]);
        else if (a == "--sheet" && hasValue) sheetDir = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a[0] != '-' && input.empty()) input = a;
        else {
            std::fprintf(stderr, "pixmora-fontview: bad argument %s\n%s", a.c_str(), USAGE);
            return USAGE_ERROR;
        }
    }
    // The equality is true when both a font and a folder are given, or neither. A scale that is
    // not a number comes out of atoi as 0 and is caught by the range test.
    if (output.empty() || (input.empty() == sheetDir.empty()) || scale < 1 || scale > 16) {
        std::fputs(USAGE, stderr);
        return USAGE_ERROR;
    }
    try {
        // The sheet takes precedence, and any --text lines are then ignored.
        if (!sheetDir.empty()) ScreenFontSheet(sheetDir).WritePng(output, scale);
        else if (lines.empty()) GlyphGrid(LoadFnt(input)).WritePng(output, scale);
        else SampleText(LoadFnt(input), lines).WritePng(output, scale);
    } catch (const fontconv::FontError& e) {
        std::fprintf(stderr, "pixmora-fontview: %s\n", e.what());
        return 1;
    }
    return 0;
}
