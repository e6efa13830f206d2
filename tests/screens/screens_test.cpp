// Every screen as the program shows it, read back through code fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/mode_set.h"
#include "screens/screens.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;
using testing_support::ReadCodes;
using testing_support::ScreensAtWaits;
using vpc::Screen;

namespace {

// Uses the screen's own width as the row length, so it also fits modes that are not 640 wide.
uint8_t At(const Screen& s, int x, int y) { return s.indices[size_t(y) * s.width + x]; }

// Reads an embossed line drawn at (x, y) in base colour c: its face is c + 6 at (x + 1, y + 1).
std::string Embossed(const Screen& s, int16_t x, int16_t y, uint8_t c) {
    // PrintEmbossed draws its face last in this colour and one pixel down and right. Callers
    // therefore pass the same position and base colour as the drawing code, not the face's.
    return ReadCodes(int16_t(x + 1), int16_t(y + 1), uint8_t(c + 6), s);
}

// Mode k has number 100h + k and width 320 + k, so a cell's text shows which mode it holds: k = 22
// is 116h, 342 wide. The second row is replaced by 640x480x8, the mode the program needs for its
// own screens.
vpc::Card CardWithModes(int usable) {
    std::vector<vpc::ModeRow> rows;
    for (int k = 0; k < usable; ++k) rows.push_back({uint16_t(0x100 + k), uint16_t(320 + k), 200, 8, 4, 0, 0, 0, 0});
    if (usable > 0) rows[1] = {0x101, 640, 480, 8, 4, 0, 0, 0, 0};
    return vpc::CardFromModes(rows);
}

}  // namespace

// ScreensAtWaits gives one screen for each wait for a key, taken before that key acts. Screen 0 is
// thus the menu before the first Z, and screen 2 shows that a second Z restores the line.
TEST(MainMenu, TheZLineFollowsTheAutomaticRun) {
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "Z,Z,Esc");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(Embossed(s[0], 90, 140, 17), "[Z] = Automatischer Programmablauf nach Zeit Ausschalten");
    EXPECT_EQ(Embossed(s[1], 90, 140, 17), "[Z] = Automatischer Programmablauf nach Zeit Anschalten");
    EXPECT_EQ(Embossed(s[2], 90, 140, 17), "[Z] = Automatischer Programmablauf nach Zeit Ausschalten");
    EXPECT_EQ(Embossed(s[0], 90, 120, 9), "      HAUPTMENUE:");
    EXPECT_EQ(Embossed(s[0], 90, 240, 17), "[Esc] = Programmende");
    EXPECT_EQ(Embossed(s[0], 70, 350, 25), "Falls doch, dann koennen Sie laut Menue Funktionen auswaehlen");
    std::string credits = Embossed(s[0], 70, 90, 9);
    // The wording of this line is left open, only its length is bounded: 62 characters from x = 70
    // end at x = 566.
    EXPECT_GT(credits.size(), 10u);
    EXPECT_LE(credits.size(), 62u);
}

// Screens 0, 2 and 4 are the menu, before and after the palette and font screens. Comparing all
// the indices also catches leftovers outside the menu's own window.
TEST(MainMenu, NoTraceOfAnEarlierWindow) {
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "F,Esc,S,Esc,Esc");
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].indices, s[2].indices);
    EXPECT_EQ(s[0].indices, s[4].indices);
}

// The list has room for 5 columns of 31 rows, 155 modes. The cases are a partly filled list, an
// exactly full one and one that overflows, where the summary names both numbers.
TEST(ModeList, CardsWithFewAndManyModes) {
    struct Case {
        int modes;
        std::string summary;
    } cases[] = {
        {23, "das sind die  23 Modi Ihrer Grafikkarte"},
        {155, "das sind die  155 Modi Ihrer Grafikkarte"},
        {200, "die ersten 155 Modi von  200 vorhandenen"},
    };
    for (const Case& c : cases) {
        // The four waits are the menu, the list, the notice about the photo and the menu again.
        std::vector<Screen> s = ScreensAtWaits(CardWithModes(c.modes), "G,Esc,Esc,Esc");
        const Screen& list = s[1];
        EXPECT_EQ(Embossed(list, 15, 13, 1), "Super, Ihre Grafikkarte kennt  VESA, folgende  Modi sind vorhanden:");
        for (int col = 0; col < 5; ++col) EXPECT_EQ(Embossed(list, int16_t(15 + 124 * col), 27, 9), " Br  Ho Ti Hex");
        EXPECT_EQ(Embossed(list, 15, 449, 9), c.summary) << c.modes;
        EXPECT_EQ(Embossed(list, 375, 449, 0), "brauche 640x480x8 (ggf.gr\x81n)");
        int shown = std::min(c.modes, 155);
        // A step of 11 moves one column on and two rows down, so the samples spread over the
        // columns. Modes fill the list row by row: k = 22 is column 2, row 4, at x = 15 + 248 =
        // 263 and y = 45 + 52 = 97.
        for (int k = 0; k < shown; k += 11) {
            int16_t x = int16_t(15 + 124 * (k % 5)), y = int16_t(45 + 13 * (k / 5));
            uint8_t ink = k == 1 ? 38 : 37;
            std::string width = std::to_string(k == 1 ? 640 : 320 + k);
            // Numbers are right-aligned in four characters, so 342 is read as " 342".
            width.insert(0, 4 - width.size(), ' ');
            char mode[4];
            // The mask keeps the number to three hex digits, which with the terminating zero just
            // fill the buffer.
            std::snprintf(mode, sizeof mode, "%X", unsigned(0x100 + k) & 0xFFF);
            EXPECT_EQ(ReadCodes(x, y, ink, list, 4), width) << k;
            EXPECT_EQ(ReadCodes(int16_t(x + 35), y, ink, list, 4), k == 1 ? " 480" : " 200") << k;
            EXPECT_EQ(ReadCodes(int16_t(x + 70), y, ink, list, 2), " 8") << k;
            EXPECT_EQ(ReadCodes(int16_t(x + 89), y, ink, list, 3), mode) << k;
        }
        // With 155 modes the last entry is index 154, in column 4 and row 30, at (511, 435).
        int16_t lastX = int16_t(15 + 124 * ((shown - 1) % 5)), lastY = int16_t(45 + 13 * ((shown - 1) / 5));
        EXPECT_EQ(At(list, lastX + 1, lastY + 6), 33) << "the last entry's panel";
        // The cell after the last entry must not have a panel: 23 modes leave the one at (387, 97)
        // free. A full list has no such cell.
        if (shown < 155) {
            EXPECT_EQ(At(list, 15 + 124 * (shown % 5) + 1, 45 + 13 * (shown / 5) + 6), 2) << "no entry";
        }
    }
}

// The program cannot start on such a card, so the screen is drawn on its one
// mode, set directly: a depth of 7 bits is no usable mode.
TEST(ModeList, ACardWithoutUsableModesShowsTheHeadersOnly) {
    // ScreensAtWaits runs the whole program, so this test does the setup itself and calls
    // ShowModeList directly.
    std::string dir = testing_support::ScratchDir();
    testing_support::WriteCodeFonts(dir);
    vpc::Options options;
    options.dosDir = dir;
    testing_support::FreshMachine(vpc::CardFromModes({{0x101, 640, 480, 7, 4, 0, 0, 0, 640}}), options);
    SetModeNumber(0x101);
    ShowModeList();
    Screen list;  // the display knows no 7-bit mode: read the bytes as drawn
    list.width = 640;
    list.height = 480;
    // The copy takes one byte per pixel and 640 bytes per row, the layout At and ReadCodes expect.
    list.indices.assign(vpc::VideoMemory(), vpc::VideoMemory() + 640 * 480);
    EXPECT_EQ(Embossed(list, 15, 13, 1), "Super, Ihre Grafikkarte kennt  VESA, folgende  Modi sind vorhanden:");
    EXPECT_EQ(Embossed(list, 15 + 124 * 4, 27, 9), " Br  Ho Ti Hex");
    EXPECT_EQ(At(list, 15 + 1, 45 + 6), 2) << "no entry";
    EXPECT_EQ(Embossed(list, 15, 449, 9), "das sind die  0 Modi Ihrer Grafikkarte");
    EXPECT_EQ(Embossed(list, 375, 449, 0), "brauche 640x480x8 (ggf.gr\x81n)");
}

// The card names 111h before 103h, but the list shows them by number: 101h, 103h, 111h, 130h in
// columns 0 to 3.
TEST(ModeList, HighlightsOnly640x480x8AndCutsLongValues) {
    vpc::Card card = vpc::CardFromModes({
        {0x101, 640, 480, 8, 4, 0, 0, 0, 0},
        {0x111, 640, 480, 16, 6, 0, 0, 0, 0},
        {0x103, 800, 600, 8, 4, 0, 0, 0, 0},
        {0x130, 12345, 10000, 4, 3, 0, 0, 0, 0},
    });
    std::vector<Screen> s = ScreensAtWaits(card, "G,Esc,Esc,Esc");
    const Screen& list = s[1];
    EXPECT_EQ(ReadCodes(15, 45, 38, list, 4), " 640");           // 101h
    EXPECT_EQ(ReadCodes(15 + 124, 45, 37, list, 4), " 800");     // 103h
    // This mode has the right size but 16 bits, so it keeps the ordinary ink 37; all three values
    // must match for 38.
    EXPECT_EQ(ReadCodes(15 + 248 + 70, 45, 37, list, 2), "16");  // 111h: not highlighted
    EXPECT_EQ(ReadCodes(15 + 372, 45, 37, list, 4), "1234");     // five digits keep the leading four
    EXPECT_EQ(ReadCodes(15 + 372 + 35, 45, 37, list, 4), "1000");
    EXPECT_EQ(ReadCodes(15 + 372 + 70, 45, 37, list, 2), " 4");
}

// The bitmap is compared with the list screen and not with the notice, so the photo must be taken
// before the notice is drawn over the list.
TEST(ModeList, ThePhotoIsTheListAndTheNoticeFollows) {
    std::string dir;
    // The directory is handed back so that the file the program wrote can be opened after the run.
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "G,Esc,Esc,Esc", &dir);
    ASSERT_EQ(s.size(), 4u);
    const Screen& list = s[1];
    const Screen& notice = s[2];
    EXPECT_EQ(Embossed(notice, 120, 150, 1), "Ein Foto dieser Modi-Liste");
    EXPECT_EQ(Embossed(notice, 120, 170, 1), "wurde als Datei gespeichert.");
    EXPECT_EQ(Embossed(notice, 120, 190, 1), "Dateiname: Schirm.bmp");
    EXPECT_EQ(ReadCodes(194 + 6, 120, 255, notice), "Systemmeldung:");
    std::ifstream in(fs::path(dir) / "SCHIRM.BMP", std::ios::binary);
    std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
    // 54 bytes of headers, 256 palette entries of 4 bytes and 640 * 480 pixels: 54 + 1024 + 307200
    // = 308278. The pixels thus begin at 1078. BMP rows run from the bottom up, so screen row y is
    // file row 479 - y.
    ASSERT_EQ(bmp.size(), 308278u);
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(0, std::memcmp(&bmp[1078 + size_t(479 - y) * 640], &list.indices[size_t(y) * 640], 640)) << y;
    for (int i = 0; i < 256; ++i) {
        // BMP palette entries are stored as blue, green, red and a spare byte, so red is at offset
        // 2. The screen's palette has three bytes per colour with red first.
        uint8_t red = bmp[54 + 4 * i + 2];
        EXPECT_NEAR(red, list.palette[3 * i], 3) << i;  // 4.05 scaling against (v << 2) | (v >> 4)
    }
}

// Mode 13h works without VBE and is 320 pixels wide. The face starts at x = 16, so (320 - 16) / 8
// = 38 characters fit. The empty second line shows that no column headers follow the headline.
TEST(ModeList, WithoutVbeOnlyTheHeadline) {
    std::string dir = testing_support::ScratchDir();
    testing_support::WriteCodeFonts(dir);
    vpc::Options options;
    options.dosDir = dir;
    testing_support::FreshMachine(vpc::CardNoVbe(), options);
    SetModeNumber(0x13);
    ShowModeList();
    Screen s = vpc::VisibleScreen();
    // 320 pixels wide: the headline is cut at the screen edge.
    EXPECT_EQ(Embossed(s, 15, 13, 1), std::string("Schade, Ihre Grafikkarte kennt  VESA leider nicht").substr(0, 38));
    EXPECT_EQ(Embossed(s, 15, 27, 9), "");
}

TEST(PaletteScreen, CellsAndLabels) {
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "F,Esc,Esc");
    const Screen& p = s[1];
    // Colours run down the columns: n = 35 is column 2, row 3. The pixel checked is the cell's
    // lower-right one, away from the label.
    for (int n = 0; n < 256; ++n) {
        int i = n / 16, j = n % 16;
        ASSERT_EQ(At(p, 100 + 28 * i + 27, 60 + 20 * j + 19), n) << n;
        // Label 15 is drawn in its own cell's colour and cannot be read, so that cell is checked
        // as a plain area below.
        if (n != 15) {
            ASSERT_EQ(ReadCodes(int16_t(102 + 28 * i), int16_t(62 + 20 * j), 15, p, 3), std::to_string(n)) << n;
        }
    }
    for (int y = 360; y <= 380; ++y)  // the label of 15 is colour 15 on colour 15
        for (int x = 100; x <= 127; ++x) ASSERT_EQ(At(p, x, y), 15);
    // Each cell is filled one pixel beyond its 28 by 20 grid step, and the next cell covers the
    // overlap. Column 128 therefore belongs to 16, while 255, with no neighbour after it, keeps
    // its extra pixel at (548, 380).
    EXPECT_EQ(At(p, 128, 60), 16);
    EXPECT_EQ(At(p, 548, 380), 255);
    // This is the window's left edge reaching one row below y2, as the DrawWindow test pins it.
    EXPECT_EQ(At(p, 85, 396), 17);
    EXPECT_EQ(At(p, 52, 200), 2);  // the menu's frame stays around the window
    EXPECT_EQ(ReadCodes(268 + 6, 35, 255, p), "Palettenfarben");
}

TEST(FontScreen, EachNameInItsOwnFont) {
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "S,Esc,Esc");
    const Screen& f = s[1];
    const char* names[16] = {"child", "computer", "courier", "future", "hollow", "horror", "HylasMK", "Italic",
                             "LCDmk", "Medieval", "OldEng",  "Roman",  "Script", "Square", "lcd8x8",  "HylasSch"};
    // Two things are read from each row: the text, and the font entry stored in the glyphs. A name
    // printed in the wrong font would pass the first check but not the second.
    for (int i = 0; i < 16; ++i) {
        int16_t y = int16_t(57 + 17 * i);
        EXPECT_EQ(ReadCodes(34, y, 15, f), std::string("fonts\\") + names[i] + ".fnt");
        EXPECT_EQ(testing_support::ReadFontEntry(34, y, 15, f), i);
    }
    EXPECT_EQ(ReadCodes(34, 57 + 17 * 16, 15, f), "");  // entry 16 is never shown
    EXPECT_EQ(ReadCodes(52 + 6, 40, 255, f), "installierte Schriften");
}

TEST(FontScreen, AMissingFontShowsInThePreviousOneAndIsLeftBehind) {
    std::string dir;
    // The font is removed after the directory is set up and before the program runs.
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "S,Esc,Esc", &dir, [](const std::string& d) {
        fs::remove(fs::path(d) / "fonts" / "future.fnt");
    });
    const Screen& f = s[1];
    EXPECT_EQ(ReadCodes(34, 57 + 17 * 3, 15, f), "fonts\\future.fnt");
    // When the load fails, the font loaded before stays in use: the name is complete but drawn
    // with entry 2, courier. The attempt also leaves an empty FUTURE.FNT in the directory.
    EXPECT_EQ(testing_support::ReadFontEntry(34, 57 + 17 * 3, 15, f), 2);
    EXPECT_EQ(fs::file_size(fs::path(dir) / "fonts" / "FUTURE.FNT"), 0u);
}

TEST(AboutPages, TitlesAndLinesAtTheirRows) {
    // The second and third waits are the two pages, and the last Esc leaves the menu.
    std::vector<Screen> s = ScreensAtWaits(vpc::DefaultCard(), "A,Esc,Esc,Esc");
    ASSERT_EQ(s.size(), 4u);
    const Screen& one = s[1];
    const Screen& two = s[2];
    EXPECT_EQ(ReadCodes(76, 20, 255, one), "ABOUT");
    EXPECT_EQ(ReadCodes(76, 20, 255, two), "DER SINN DIESES PROGRAMMES");
    struct Line {
        const Screen* page;
        int16_t y;
        const char* text;
    } lines[] = {
        {&one, 62, "Dieses Programm ist als Recycling-Produkt entstanden"},
        {&one, 86, "Urspruenglich hatte ich mit den hier verwendeten  "},
        {&one, 190, "erstellt jedoch Programme, welche unter XP fehlerhaft sind. "},
        {&one, 262, "Mit vielen der hier gefundenen MODI Ihrer Grafikkarte kann "},
        {&one, 304, "Bitte jetzt aber nichts durcheinanderwuerfeln!"},
        {&one, 368, "bzw. aus einem grafischen LINUX gestartet wird. "},
        {&one, 386, "Unter Windows / Linux mit Grafik laeuft das alles "},
        {&one, 402, "bereits spitzenmaessig!"},
        {&two, 62, "Der Sinn dieses Programmes ist ganz einfach:"},
        {&two, 214, "Grafikkarte."},
        {&two, 254, "stellen, das die Grafikkarte tatsaechlich noch"},
        {&two, 286, "kann, ==> an der Hardware liegts also nicht."},
    };
    // Trailing blanks count, since they are printed and read back like other characters.
    for (const Line& l : lines) EXPECT_EQ(Embossed(*l.page, 70, l.y, 25), l.text) << l.y;
    // The wording of these rows is open, but they must hold text that fits the screen. The 2
    // allows for the embossing's extra pixels, so the longest line is 71 characters: 70 + 568 + 2
    // = 640.
    const int16_t freeRows1[] = {174, 230, 246, 278, 336};
    for (int16_t y : freeRows1) {
        std::string text = Embossed(one, 70, y, 25);
        EXPECT_GT(text.size(), 10u) << y;
        EXPECT_LE(70 + 8 * text.size() + 2, 640u) << y;
    }
    for (int16_t y : {int16_t(182), int16_t(238)}) EXPECT_GT(Embossed(two, 70, y, 25).size(), 10u) << y;
    // The hyphen joins this line to the next one at 254, which starts with "stellen".
    EXPECT_EQ(Embossed(two, 70, 238, 25).back(), '-');
}
