// The .fnt and include layouts, the ROM table search and glyph placement.
#include <gtest/gtest.h>

#include "fontconv/cell_font.h"
#include "fontconv/glyph_placer.h"
#include "fontconv/rom_tables.h"

using namespace fontconv;

// Sets the first and last row of one glyph and the very last row of the font, so a shift by a
// single byte shows. Code 65 begins at 4 + 65 * 14 = 914, and the last byte is at 4 + 255 * 14 +
// 13 = 3587.
TEST(CellFontLayout, FntHeaderThenGlyphsInCodeOrder) {
    CellFont f;
    f.cellWidth = 8;
    f.cellHeight = 14;
    f.rows['A'][0] = 0x18;
    f.rows['A'][13] = 0x81;
    f.rows[0xFF][13] = 0x7E;
    std::vector<uint8_t> bytes = EncodeFnt(f);
    ASSERT_EQ(bytes.size(), 3588u);  // 4 + 256 * 14
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{8, 0, 14, 0}));
    EXPECT_EQ(bytes[914], 0x18);  // code 65 occupies offsets 914 to 927
    EXPECT_EQ(bytes[927], 0x81);
    EXPECT_EQ(bytes[3587], 0x7E);
    CellFont back = DecodeFnt(bytes, "x.fnt");
    EXPECT_EQ(back.rows, f.rows);
    EXPECT_EQ(EncodeFnt(back), bytes);
}

// The size is 4 + 256 * 16 = 4100.
TEST(CellFontLayout, SixteenRowFontFillsTheWholeBuffer) {
    CellFont f;
    f.cellHeight = 16;
    EXPECT_EQ(EncodeFnt(f).size(), 4100u);
}

TEST(CellFontLayout, IncludeFileIsACommentThenOneGlyphPerLine) {
    CellFont f;
    f.cellHeight = 2;
    f.rows[1] = {0x7E, 0x81};
    std::string text = EncodeInclude(f, "from somewhere; LGPL-2.1");
    EXPECT_EQ(text.substr(0, 52), "// from somewhere; LGPL-2.1\n0x00, 0x00,\n0x7e, 0x81,\n");
    // One comment line and 256 glyph lines. The 512 commas are two for each glyph, the one at the
    // line end included, so the comment text must have none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 257);
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 512);
}

TEST(RomTables, FoundBySmileySignatureBehindOtherBytes) {
    std::vector<uint8_t> image(100, 0xAA);
    image.insert(image.end(), {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e});  // a stray smiley
    // The image has 108 bytes here, so the real table starts at 113 and its smiley, code 1, at
    // 121. The stray one at 100 would put a table at 92, with AAh bytes as glyph 0.
    size_t start = image.size() + 5;
    image.resize(start + 256 * 8, 0);
    const uint8_t smiley[8] = {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e};
    std::copy(smiley, smiley + 8, image.begin() + static_cast<long>(start + 8));
    image[start + 'H' * 8 + 6] = 0xC6;
    CellFont rom = FindRomTable(image, 8, "bios.bin");
    EXPECT_EQ(rom.rows[1][4], 0xbd);
    // This tells the two tables apart, as row 4 of the smiley is the same in both. Read from 92,
    // the H would have a zero in this row.
    EXPECT_EQ(rom.rows['H'][6], 0xC6);
    // The H is lit in row 6 alone, and the baseline is the row below it.
    EXPECT_EQ(BaselineOf(rom), 7);
    EXPECT_THROW(FindRomTable(image, 16, "bios.bin"), FontError);
}

// Heights halfway between two tables take the taller one: 11 is 3 away from both 8 and 14 and
// gives 14, and 15 gives 16.
TEST(RomTables, NearestHeight) {
    struct Case {
        int cell, rom;
    } cases[] = {{8, 8}, {10, 8}, {11, 14}, {14, 14}, {15, 16}, {16, 16}};
    for (const Case& c : cases) EXPECT_EQ(NearestRomHeight(c.cell), c.rom) << c.cell;
}

TEST(GlyphPlacement, WideSerifLetterKeepsItsStems) {
    // Times-style m, 11 columns: stems at 1, 5 and 9 must survive the squeeze to 8.
    const char* picture[] = {"##.##.###..", ".##.###.##.", ".#...#...#.", ".#...#...#.", "###.###.###"};
    SourceGlyph g;
    g.width = 11;
    g.height = 5;
    for (const char* row : picture)
        for (int x = 0; x < 11; ++x) g.pixels.push_back(row[x] == '#');
    CellFont f;
    f.cellHeight = 6;
    Placement p;
    p.baseline = 5;
    PlaceGlyph(g, p, f, 'm');
    // Three set bits mean that no two stems were merged.
    EXPECT_EQ(__builtin_popcount(f.rows['m'][2]), 3);
    EXPECT_EQ(f.rows['m'][2], f.rows['m'][3]);
    EXPECT_EQ(f.rows['m'][5], 0);
}

TEST(GlyphPlacement, TallGlyphMovesInsideTheCell) {
    SourceGlyph g;
    g.width = 1;
    g.height = 3;
    g.yOffset = -2;  // two rows below the baseline
    g.pixels = {1, 1, 1};
    CellFont f;
    f.cellHeight = 4;
    Placement p;
    p.baseline = 3;
    p.centre = false;
    // With the baseline at 3 the glyph would cover rows 2 to 4, but the cell ends at row 3. It
    // moves up by one, to rows 1 to 3.
    PlaceGlyph(g, p, f, 'j');
    EXPECT_EQ(std::vector<uint8_t>(f.rows['j'].begin(), f.rows['j'].begin() + 4),
              (std::vector<uint8_t>{0, 0x80, 0x80, 0x80}));
}
