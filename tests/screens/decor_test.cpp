// Windows, text styles and the background, checked at their pinned pixels.
#include <gtest/gtest.h>

#include "decor/font_table.h"
#include "decor/grid_background.h"
#include "decor/text_styles.h"
#include "decor/window.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/vbe_modes.h"
#include "tests/support/core_reset.h"

using testing_support::PixelAt;
using testing_support::ReadCodes;

namespace {

// The program's screen with code fonts in a scratch directory.
void ProgramScreen() {
    // The code fonts go into the directory before the machine starts with it as its DOS directory.
    // They are what lets ReadCodes turn drawn pixels back into text. A test that calls this twice
    // gets a fresh machine each time, so nothing drawn earlier carries over.
    std::string dir = testing_support::ScratchDir();
    testing_support::WriteCodeFonts(dir);
    vpc::Options options;
    options.dosDir = dir;
    testing_support::FreshMachine(vpc::DefaultCard(), options);
    int16_t bpp = 8;
    SetMode640x480(bpp);
}

// Reads the loaded font back from the font buffer: 4 bytes precede the glyphs, each glyph has 8
// rows, and row 1 of a code font's glyph holds the font table entry as (entry + 1) * 2. For 'A'
// that is byte 4 + 65 * 8 + 1 = 525, where a value of 14 means entry 6.
int CurrentFontEntry() { return (FontBufferBytes()[4 + 'A' * 8 + 1] >> 1) - 1; }

}  // namespace

// The box is first filled with 200, a colour the window never uses here, so each probe tells drawn
// pixels from untouched ones. The frame's colours are the base 17 plus an entry of steps.
TEST(DrawWindow, FrameCornersAndEdges) {
    ProgramScreen();
    FillBox(0, 0, 639, 479, 200);
    DrawWindow(85, 15, 563, 395, 17, "");
    // Top-left mitre: shade min(i, j).
    const int steps[9] = {0, 1, 2, 3, 5, 7, 5, 3, 1};
    // The pixel at (2, 5) belongs to the outer ring 2, so it must be 17 + steps[2] = 19. The four
    // pixels where both offsets are 7 or 8 are left out of the check.
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            if (i < 7 || j < 7) {
                ASSERT_EQ(PixelAt(85 + i, 15 + j), 17 + steps[std::min(i, j)]) << i << "," << j;
            }
    // The left edge runs one pixel past y2 = 395, and only in its own column.
    EXPECT_EQ(PixelAt(85, 396), 17);  // one row below the bottom-left corner
    EXPECT_EQ(PixelAt(86, 396), 200);
    // Three columns in from the right edge, rows 3 and 4 still show the top band, 20 and 22. From
    // row 5 the right band takes over with 17 + 7 = 24, as its shades are counted inwards from
    // steps[8].
    EXPECT_EQ(PixelAt(563 - 3, 15 + 3), 17 + 3);  // top-right: two top-band pixels keep their shade
    EXPECT_EQ(PixelAt(563 - 3, 15 + 4), 17 + steps[4]);
    EXPECT_EQ(PixelAt(563 - 3, 15 + 5), 17 + steps[8 - 3]);
    EXPECT_EQ(PixelAt(563, 395), 17 + steps[8]);  // bottom-right ends on the diagonal
    EXPECT_EQ(PixelAt(85 + 9, 200), 17);          // engraved: dark left, light right of it
    EXPECT_EQ(PixelAt(85 + 10, 200), 17 + 2);
    EXPECT_EQ(PixelAt(563 - 10, 200), 17);
    EXPECT_EQ(PixelAt(563 - 9, 200), 17 + 2);
    EXPECT_EQ(PixelAt(300, 200), 17 + 1);  // interior
    EXPECT_EQ(PixelAt(84, 200), 200);
}

// With base 1 the frame's shades run from 1 to 8, so a 200 can only be a pixel that was not drawn.
TEST(DrawWindow, TheFullScreenWindowCoversEveryPixel) {
    ProgramScreen();
    FillBox(0, 0, 639, 479, 200);
    DrawWindow(0, 0, 639, 479, 1, "");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_NE(PixelAt(x, y), 200) << x << "," << y;
}

// The expected tx is the window's centre less half the text width: (85 + 563) / 2 - 4 * 14 = 268
// for "Palettenfarben". The box starts there and the text 6 pixels further right, so the box as a
// whole sits 6 pixels right of the centre.
TEST(DrawWindow, TitleBarsAreCentred) {
    struct Case {
        int16_t x1, y1, x2, y2, colour;
        Bytes title;
        int16_t tx;
    } cases[] = {
        {50, 50, 590, 390, 0, "Pixmora  Modi Ihrer Grafikkarte anzeigen  ", 152},
        {85, 15, 563, 395, 17, "Palettenfarben", 268},
        {100, 100, 400, 260, 9, "Systemmeldung:", 194},
        {20, 20, 260, 342, 25, "installierte Schriften", 52},
        {0, 0, 101, 300, 1, "ab", 42},  // the half width truncates: centre 50
    };
    for (const Case& c : cases) {
        ProgramScreen();
        DrawWindow(c.x1, c.y1, c.x2, c.y2, c.colour, c.title);
        // The box is the text plus 12 pixels, 124 for 14 characters, and its row is 20 below the
        // window's top.
        int16_t y = c.y1 + 20, w = int16_t(8 * c.title.len + 12);
        // Both edges have the same colours in every case, so the title box's base of 9 does not
        // depend on the window's colour.
        EXPECT_EQ(PixelAt(c.tx - 1, y - 1), 12) << c.tx;      // the b + 3 edge
        EXPECT_EQ(PixelAt(c.tx + w + 1, y + 15), 9) << c.tx;  // the b edge
        EXPECT_EQ(ReadCodes(c.tx + 6, y, 255, vpc::VisibleScreen()), std::string(c.title.data, c.title.len)) << c.tx;
        EXPECT_EQ(CurrentFontEntry(), 6);
    }
}

// The field's text starts at (15, 45), and the frame lies 4 pixels outside it: left at 11, top at
// 41, right at 15 + 8 * 4 + 4 = 51, bottom at 45 + 8 + 4 = 57. Further in come the 255 ring, the
// bevel in 36 and 35, and the panel in 33.
TEST(DrawFieldBox, FrameBevelPanelAndText) {
    ProgramScreen();
    DrawFieldBox(15, 45, " 640", "", 1, 2);
    EXPECT_EQ(PixelAt(11, 41), 1);
    EXPECT_EQ(PixelAt(12, 42), 1);
    EXPECT_EQ(PixelAt(51, 57), 3);
    EXPECT_EQ(PixelAt(51, 41), 3);  // the f + 2 edges own the corners
    EXPECT_EQ(PixelAt(11, 57), 3);
    EXPECT_EQ(PixelAt(13, 43), 255);
    EXPECT_EQ(PixelAt(14, 44), 36);
    EXPECT_EQ(PixelAt(48, 54), 35);
    EXPECT_EQ(PixelAt(15, 53), 33);
    EXPECT_EQ(PixelAt(47, 53), 33);
    // Highlight 2 gives ink 38, the colour the mode list uses for 640x480x8.
    EXPECT_EQ(ReadCodes(15, 45, 38, vpc::VisibleScreen()), " 640");
    EXPECT_EQ(CurrentFontEntry(), 14);
}

// The second line sits 14 rows below the first, and the panel is as wide as "wxyz", 4 * 8 = 32
// pixels.
TEST(DrawFieldBox, TwoLinesTakeTheLongerWidth) {
    ProgramScreen();
    DrawFieldBox(100, 100, "ab", "wxyz", 9, 3);
    EXPECT_EQ(PixelAt(100 + 32 + 4, 100 + 28 + 4), 11);              // R = x + 32 + 4, B = y + 28 + 4
    EXPECT_EQ(ReadCodes(100, 100, 34, vpc::VisibleScreen()), "ab");  // highlight 3: colour 34
    EXPECT_EQ(ReadCodes(100, 114, 34, vpc::VisibleScreen()), "wxyz");
}

TEST(DrawTitleBar, BoxesRivetsTitleAndFonts) {
    ProgramScreen();
    DrawTitleBar(70, 20, "ABOUT", 25, 9);
    EXPECT_EQ(PixelAt(123, 35), 9);
    EXPECT_EQ(PixelAt(69, 19), 12);
    EXPECT_EQ(PixelAt(122, 34), 11);
    // The second rivet is 8 * length + 4 pixels from the first: 44 for five letters, 4 for an
    // empty title.
    EXPECT_EQ(PixelAt(71, 25), 30);  // rivets at offsets 0 and 44
    EXPECT_EQ(PixelAt(115, 25), 30);
    EXPECT_EQ(PixelAt(75, 21), 25);  // the small disc around (ox + 4, y + 2), beside the slot
    EXPECT_EQ(ReadCodes(76, 20, 255, vpc::VisibleScreen()), "ABOUT");
    EXPECT_EQ(CurrentFontEntry(), 6);

    ProgramScreen();
    // Another font is loaded first, so the last check proves that the call selects entry 6 even
    // when it has no title to print.
    LoadFont(FontTableEntry(2));
    DrawTitleBar(70, 20, "", 25, 9);
    EXPECT_EQ(PixelAt(69, 19), 0);   // no boxes
    EXPECT_EQ(PixelAt(71, 25), 30);  // rivets at offsets 0 and 4
    EXPECT_EQ(PixelAt(75, 25), 30);
    EXPECT_EQ(CurrentFontEntry(), 6);
}

TEST(PrintEmbossed, SevenPassesInThreeShades) {
    ProgramScreen();
    PrintEmbossed(10, 10, "\xFF", 17);  // code FFh: row 0 all set, row 1 the font entry
    // Row 0 of FFh gives eight set pixels, which makes the three layers easy to tell apart: face
    // 17 + 6, upper-left edge 17 + 2, lower-right shade 17 itself. The screen tests rely on the
    // face being base + 6.
    EXPECT_EQ(PixelAt(11, 11), 23);     // face at (x + 1, y + 1)
    EXPECT_EQ(PixelAt(10, 10), 19);     // upper-left edge
    EXPECT_EQ(PixelAt(18, 12), 17);     // lower-right shade, two pixels right of the face's end
    EXPECT_EQ(CurrentFontEntry(), 6);
}

TEST(DrawBackground, PaletteAndGrid) {
    ProgramScreen();
    // Colour 99 is in neither the lines nor the ground, so the final loop also proves that the
    // whole screen is cleared.
    FillBox(0, 0, 639, 479, 99);
    DrawBackground();
    struct Dac {
        int index, red, green, blue;
    } dac[] = {{1, 10, 10, 7}, {8, 59, 59, 56},  {9, 0, 7, 0},    {17, 0, 7, 12},    {24, 49, 56, 61},
               {25, 12, 0, 0}, {32, 61, 49, 49}, {33, 20, 0, 0},  {34, 63, 0, 0},    {35, 15, 0, 0},
               {36, 25, 0, 0}, {37, 56, 46, 0},  {38, 0, 48, 10}, {254, 63, 63, 63}, {255, 0, 0, 0}};
    for (const Dac& d : dac) {
        EXPECT_EQ(vpc::DacComponent(d.index, 0), d.red) << d.index;
        EXPECT_EQ(vpc::DacComponent(d.index, 1), d.green) << d.index;
        EXPECT_EQ(vpc::DacComponent(d.index, 2), d.blue) << d.index;
    }
    const int rows[] = {0, 1, 3, 6, 10, 16, 23, 32, 43, 56, 71, 89, 109, 132, 159, 189, 223, 262, 306, 355, 410, 472};
    for (int y : rows) {
        // Line pattern 00FFh draws the second half of every 16 pixels, so only columns whose low
        // four bits are 8 or more are sure to be set.
        for (int x = 0; x < 640; ++x)
            if ((x & 15) >= 8) {
                ASSERT_EQ(PixelAt(x, y), 17) << x << "," << y;
            }
    }
    int lineRows = 0;
    for (int y = 0; y < 480; ++y) {
        // A row counts as a grid line when all 40 dashes have both their end pixels set. The total
        // of 22 equals the length of rows, so there are no further lines.
        bool dashed = true;
        for (int x = 8; x < 640; x += 16) dashed = dashed && PixelAt(x, y) == 17 && PixelAt(x + 7, y) == 17;
        lineRows += dashed;
    }
    EXPECT_EQ(lineRows, 22);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_TRUE(PixelAt(x, y) == 0 || PixelAt(x, y) == 17);
}

// Of the 135 fan lines, those ending between x = -3000 and 3700 reach the screen.
TEST(DrawBackground, SixtyEightFanLinesTouchTheScreen) {
    // All lines start at (320, -50), above the screen. The one to x = 3700 crosses y = 0 near x =
    // 639 and just touches; the one to 3800 crosses near 648 and misses. On the left, -3000 gives
    // about 7 and -3100 about -3.
    ProgramScreen();
    int touching = 0;
    for (int x = -6400; x < 7080; x += 100) {
        // The screen is cleared for each line, so a lit pixel can only come from the line under
        // test.
        FillBox(0, 0, 639, 479, 0);
        DrawLine(320, -50, int16_t(x), 480, 17, 0x00FF);
        bool any = false;
        for (int y = 0; y < 480 && !any; ++y)
            for (int px = 0; px < 640 && !any; ++px) any = PixelAt(px, y) != 0;
        touching += any;
        EXPECT_EQ(any, x >= -3000 && x <= 3700) << x;
    }
    EXPECT_EQ(touching, 68);
}
