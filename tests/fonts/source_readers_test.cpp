// BDF, PSF1, PSF2 and FreeType input converted into CP437 cells.
#include <gtest/gtest.h>

#include <fstream>

#include "fixture_fonts.h"
#include "fontconv/convert.h"

using namespace fontconv;

namespace {

// Uses the height of the converted font, which may come from the options or, as in the PSF1 tests,
// from the file.
std::vector<uint8_t> RowsOf(const CellFont& f, int code) {
    return {f.rows[code].begin(), f.rows[code].begin() + f.cellHeight};
}

}  // namespace

TEST(SourceReaders, UnicodeBdfLandsOnCp437CodesAtItsBaseline) {
    TempFile bdf("tiny.bdf", std::string(UNICODE_BDF));
    ConvertOptions o;
    o.cellHeight = 8;
    // Row 6 is the first row below the baseline, so H with its three rows fills rows 3 to 5.
    o.baseline = 6;
    o.placement.centre = false;
    CellFont f = ConvertFont(bdf.path, o);
    EXPECT_EQ(RowsOf(f, 'H'), (std::vector<uint8_t>{0, 0, 0, 0x90, 0xF0, 0x90, 0, 0}));
    // The box's x offset of 2 moves 0xA0 to 0x28 and 0xE0 to 0x38; its descent of 1 puts the last
    // of four rows in row 6.
    EXPECT_EQ(RowsOf(f, 0x81), (std::vector<uint8_t>{0, 0, 0, 0x28, 0, 0x28, 0x38, 0}));  // ü, one row below
    EXPECT_EQ(RowsOf(f, 0xC9), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0x80, 0, 0}));
    EXPECT_EQ(RowsOf(f, 'A'), std::vector<uint8_t>(8, 0));  // not in the source, no fallback
}

TEST(SourceReaders, CentringPutsTheInkInTheMiddleOfEightColumns) {
    TempFile bdf("tiny.bdf", std::string(UNICODE_BDF));
    ConvertOptions o;
    o.cellHeight = 8;
    o.baseline = 6;
    CellFont f = ConvertFont(bdf.path, o);
    // The margin is (8 - 4) / 2 = 2 columns, so 0x90 becomes 0x24. For the 3-wide glyph below, 2.5
    // rounds down to 2.
    EXPECT_EQ(f.rows['H'][3], 0x24);   // 4 columns wide: columns 2 to 5
    EXPECT_EQ(f.rows[0x81][6], 0x38);  // 3 wide: columns 2 to 4
}

TEST(SourceReaders, Cp437BdfIsTakenByCode) {
    std::string text = UNICODE_BDF;
    // The search includes the quotes so that it hits the CHARSET_REGISTRY property and not the
    // FONT line above it, which also contains ISO10646.
    text.replace(text.find("\"ISO10646\""), 10, "\"IBM\"");
    text.replace(text.find("ENCODING \"1\""), 12, "ENCODING \"CP437\"");
    // 129 is 0x81, the CP437 code of ü, so the glyph must arrive there without a detour through
    // Unicode.
    text.replace(text.find("ENCODING 252"), 12, "ENCODING 129");
    TempFile bdf("cp437.bdf", text);
    ConvertOptions o;
    o.cellHeight = 8;
    o.baseline = 6;
    o.placement.centre = false;
    CellFont f = ConvertFont(bdf.path, o);
    EXPECT_EQ(f.rows[0x81][6], 0x38);
}

TEST(SourceReaders, Psf1TableMapsGlyphsThroughUnicode) {
    TempFile psf("table.psf", Psf1WithTable());
    // With default options the cell height is the file's own, 2. Each glyph's first row is its
    // index, which shows where it landed.
    CellFont f = ConvertFont(psf.path, ConvertOptions{});
    EXPECT_EQ(f.cellHeight, 2);
    EXPECT_EQ(RowsOf(f, 0x84), (std::vector<uint8_t>{0x05, 0xFF}));  // ä is glyph 5
    EXPECT_EQ(RowsOf(f, 0x01), (std::vector<uint8_t>{0x07, 0xFF}));  // ☺ is glyph 7
    EXPECT_EQ(RowsOf(f, 'a'), (std::vector<uint8_t>{0, 0}));         // only inside a sequence
}

TEST(SourceReaders, Psf1WithoutTableIsRawCp437) {
    std::vector<uint8_t> bytes = Psf1WithTable();
    // Byte 2 of the PSF1 header holds the mode flags; zero means 256 glyphs and no table. The file
    // is then cut to the 4-byte header plus 256 glyphs of 2 bytes.
    bytes[2] = 0;
    bytes.resize(4 + 512);
    TempFile psf("raw.psf", bytes);
    CellFont f = ConvertFont(psf.path, ConvertOptions{});
    EXPECT_EQ(RowsOf(f, 0x81), (std::vector<uint8_t>{0x81, 0xFF}));
}

TEST(SourceReaders, Psf2Utf8TableAndNarrowGlyphs) {
    TempFile psf("small.psfu", PSF2);
    ConvertOptions o;
    o.cellHeight = 3;
    // Centring would move the 6-wide glyphs one column right, turning 0xFC into 0x7E.
    o.placement.centre = false;
    CellFont f = ConvertFont(psf.path, o);
    EXPECT_EQ(RowsOf(f, 0xE1), (std::vector<uint8_t>{0xFC, 0x84, 0xF8}));
    EXPECT_EQ(RowsOf(f, 0xC9), (std::vector<uint8_t>{0xFC, 0x80, 0x80}));
    // A occurs in the table just as the start of a sequence, which must not map the glyph to A
    // alone.
    EXPECT_EQ(RowsOf(f, 'A'), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(SourceReaders, ScalableFontRasterisesOnTheBaseline) {
    const std::string ttf = "/usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf";
    // This font comes from the system and not from the fixtures, so the test is skipped where the
    // file cannot be opened.
    if (!std::ifstream(ttf)) GTEST_SKIP() << "fonts-dseg not installed";
    ConvertOptions o;
    o.cellHeight = 14;
    o.baseline = 13;
    o.raster.ppem = 12;
    o.raster.scaleX = 0.72;
    o.composeUmlauts = true;
    CellFont f = ConvertFont(ttf, o);
    EXPECT_NE(f.rows['8'][12], 0);  // ink reaches the row above the baseline
    EXPECT_EQ(f.rows['8'][13], 0);  // and stops there
    // U must leave row 0 free, since the composed Ü has its dots there; the rows below must match
    // U exactly.
    EXPECT_EQ(f.rows['U'][0], 0);
    EXPECT_EQ(__builtin_popcount(f.rows[0x9A][0]), 2);  // Ü composed: two dots over U
    for (int y = 1; y < 14; ++y) EXPECT_EQ(f.rows[0x9A][y], f.rows['U'][y]) << y;
}
