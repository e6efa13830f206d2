// The repairs: umlaut dots, hollow outline, composed umlauts, ROM fill and hand-drawn patches.
#include <gtest/gtest.h>

#include "fixture_fonts.h"
#include "fontconv/fixups.h"
#include "fontconv/source_font.h"

using namespace fontconv;

namespace {

// Builds a font from literal rows, copied in from the top of each cell. Codes that are not listed
// keep present at false, which the composing and ROM fill tests rely on.
CellFont FontWith(int height, std::initializer_list<std::pair<int, std::vector<uint8_t>>> glyphs) {
    CellFont f;
    f.cellHeight = height;
    for (const auto& [code, rows] : glyphs) {
        std::copy(rows.begin(), rows.end(), f.rows[code].begin());
        f.present[code] = true;
    }
    return f;
}

// Takes just the cellHeight rows in use, so whole glyphs compare against short literal lists.
std::vector<uint8_t> RowsOf(const CellFont& f, int code) {
    return {f.rows[code].begin(), f.rows[code].begin() + f.cellHeight};
}

}  // namespace

TEST(Fixups, MergedUmlautDotsAreSplit) {
    // 0x3C is a single bar over columns 2 to 5; the split keeps its ends, 0x24, columns 2 and 5.
    // Rows 2 to 4 equal the plain u and must stay.
    CellFont f = FontWith(5, {{'u', {0, 0, 0x44, 0x44, 0x3C}}, {0x81, {0x3C, 0, 0x44, 0x44, 0x3C}}});
    SplitUmlautDots(f);
    EXPECT_EQ(RowsOf(f, 0x81), (std::vector<uint8_t>{0x24, 0, 0x44, 0x44, 0x3C}));
}

TEST(Fixups, TwoRowDotsTouchingTheLetterLoseTheirLowestRow) {
    // The dots fill rows 0 and 1 and the letter starts in row 2, so clearing row 1 opens the gap.
    CellFont f = FontWith(5, {{'a', {0, 0, 0x3C, 0x44, 0x3C}}, {0x84, {0x24, 0x24, 0x3C, 0x44, 0x3C}}});
    SplitUmlautDots(f);
    EXPECT_EQ(RowsOf(f, 0x84), (std::vector<uint8_t>{0x24, 0, 0x3C, 0x44, 0x3C}));
}

TEST(Fixups, HollowKeepsTheRingAroundTheStrokes) {
    // One pixel at column 2 of row 1 becomes its eight neighbours: 0x70 above and below, 0x50
    // beside it, and the pixel itself goes out.
    CellFont f = FontWith(4, {{'.', {0, 0x20, 0, 0}}});
    MakeHollow(f);
    EXPECT_EQ(RowsOf(f, '.'), (std::vector<uint8_t>{0x70, 0x50, 0x70, 0}));
}

TEST(Fixups, ComposedUmlautIsTheCapitalWithTwoDotsOnTop) {
    CellFont f = FontWith(4, {{'O', {0, 0x7C, 0x44, 0x7C}}});
    ComposeUmlauts(f);
    EXPECT_EQ(RowsOf(f, 0x99), (std::vector<uint8_t>{0x28, 0x7C, 0x44, 0x7C}));  // Ö
    EXPECT_EQ(RowsOf(f, 0x94), RowsOf(f, 0x99));                                 // ö from the capital
    EXPECT_FALSE(f.present[0x81]);                                               // no U, no ü
}

TEST(Fixups, RomFillMeetsOnTheBaselineAndStretchesBoxes) {
    // The ROM's H ends in row 2 and the target's in row 4, just above baseline 5, so x moves down
    // two rows. The double bar repeats its row over all six instead.
    CellFont rom =
        FontWith(4, {{'H', {0x44, 0x7C, 0x44, 0}}, {'x', {0x44, 0x38, 0x44, 0}}, {0xBA, {0x28, 0x28, 0x28, 0x28}}});
    CellFont f = FontWith(6, {{'H', {0, 0, 0x44, 0x7C, 0x44, 0}}, {'!', {0x10, 0x10, 0, 0x10, 0, 0}}});
    std::array<bool, 256> force{};
    force['!'] = true;
    FillFromRom(f, rom, 5, force);
    EXPECT_EQ(RowsOf(f, 'x'), (std::vector<uint8_t>{0, 0, 0x44, 0x38, 0x44, 0}));
    EXPECT_EQ(RowsOf(f, 0xBA), std::vector<uint8_t>(6, 0x28));                     // ║ joins over the full cell
    EXPECT_EQ(RowsOf(f, '!'), std::vector<uint8_t>(6, 0));                         // forced: the ROM's blank
    EXPECT_EQ(RowsOf(f, 'H'), (std::vector<uint8_t>{0, 0, 0x44, 0x7C, 0x44, 0}));  // own glyph kept
}

TEST(Fixups, PatchFileReplacesGlyphs) {
    // Codes 58 and 78 are hexadecimal for X and x, which share one drawing. The leftmost character
    // is bit 7, so the rows read 0x81 and 0x42; the third row, not drawn, must lose its old 0xFF.
    TempFile patch("x.patch", std::string("; comment\n= 58 78\n#......#\n.#....#.\n"));
    CellFont f = FontWith(3, {{'X', {0xFF, 0xFF, 0xFF}}});
    ApplyPatches(f, patch.path);
    EXPECT_EQ(RowsOf(f, 'X'), (std::vector<uint8_t>{0x81, 0x42, 0}));
    EXPECT_EQ(RowsOf(f, 'x'), RowsOf(f, 'X'));
}

TEST(Fixups, BrokenPatchFilesNameTheLine) {
    // In order: pixels before any code line, a code that is not hexadecimal, a character other
    // than # and a dot, and four rows for a cell of three.
    const char* broken[] = {"#.#\n", "= 1G0\n#\n", "= 41\n#x#\n", "= 41\n#\n#\n#\n#\n"};
    for (const char* text : broken) {
        TempFile patch("bad.patch", std::string(text));
        CellFont f = FontWith(3, {});
        try {
            ApplyPatches(f, patch.path);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const FontError& e) {
            // The path starts with the temporary folder and process id, so the test searches for
            // the end of the name.
            EXPECT_NE(std::string(e.what()).find("bad.patch:"), std::string::npos) << e.what();
        }
    }
}
