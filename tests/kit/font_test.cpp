// Font files and the text renderer: tiny fonts written by the test, edge cases of the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/mode_set.h"
#include "kit/text_render.h"
#include "platform/little_endian.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;
using testing_support::ExitStatusOf;
using testing_support::Picture;
using testing_support::PixelAt;

namespace {

// A font of the given cell with every glyph row set to rowByte, except the
// glyphs given in special (code -> row bytes).
std::vector<uint8_t> MakeFont(uint16_t width, uint16_t height, uint8_t rowByte, size_t glyphs = 256) {
    std::vector<uint8_t> f = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    f.resize(4 + glyphs * height, rowByte);
    return f;
}

void SetGlyph(std::vector<uint8_t>& font, uint8_t code, std::vector<uint8_t> rows) {
    uint16_t height = ReadLe16(&font[2]);
    for (size_t r = 0; r < rows.size(); ++r) font[4 + size_t(code) * height + r] = rows[r];
}

struct FontScreen {
    std::string dir = testing_support::ScratchDir();

    FontScreen(uint16_t width, uint16_t height, bool withFontsDir = true, uint16_t granularityKb = 64) {
        if (withFontsDir) fs::create_directories(fs::path(dir) / "fonts");
        vpc::Options options;
        options.dosDir = dir;
        testing_support::FreshMachine(testing_support::TinyCard(width, height, granularityKb), options);
        SetModeNumber(0x101);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(fs::path(dir) / "fonts" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

Bytes B(const std::string& s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size())); }

}  // namespace

TEST(LoadFont, AFull8x16FontDrawsTwoCells) {
    FontScreen screen(32, 40);
    std::vector<uint8_t> font = MakeFont(8, 16, 0);
    SetGlyph(font, 'A', std::vector<uint8_t>(16, 0xFF));
    SetGlyph(font, 'B', std::vector<uint8_t>(16, 0x81));
    screen.Write("t.fnt", font);
    LoadFont("fonts\\t.fnt");
    EXPECT_EQ(CurrentFont().cellWidth, 8);
    EXPECT_EQ(CurrentFont().cellHeight, 16);
    PrintFontText(10, 20, "AB", 3, -1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inA = x >= 10 && x <= 17 && y >= 20 && y <= 35;
            bool inB = (x == 18 || x == 25) && y >= 20 && y <= 35;
            ASSERT_EQ(PixelAt(x, y), inA || inB ? 3 : 0) << x << "," << y;
        }
}

TEST(PrintFontText, CellShapesAndCodes) {
    struct Case {
        const char* name;
        uint16_t cellWidth, cellHeight;
        std::string text;
        int32_t background;
        const char* picture;
    } cases[] = {
        // Columns 8 and 9 of a 10-wide cell are background; the pen advances 10.
        {"wide cell", 10, 1, "AA", 2, "#222222#22#222222#22\n"},
        {"wide cell transparent", 10, 1, "AA", -1, "#......#..#......#..\n"},
        {"a zero byte ends the text", 10, 1, std::string("A\0A", 3), -1, "#......#............\n"},
        {"code 81h is its own glyph", 10, 1, "\x81", -1, "########............\n"},
        {"narrow cells use the leftmost bits", 4, 1, "AAAAA", -1, "#...#...#...#...#...\n"},
    };
    for (const Case& c : cases) {
        FontScreen screen(20, 1);
        std::vector<uint8_t> font = MakeFont(c.cellWidth, c.cellHeight, 0);
        SetGlyph(font, 'A', {0x81});
        SetGlyph(font, 0x81, {0xFF});
        screen.Write("t.fnt", font);
        LoadFont("fonts\\t.fnt");
        PrintFontText(0, 0, B(c.text), 1, c.background);
        EXPECT_EQ(Picture(20, 1), c.picture) << c.name;
    }
}

TEST(PrintFontText, CellsWiderThan16RepeatThePattern) {
    FontScreen screen(40, 1);
    std::vector<uint8_t> font = MakeFont(40, 1, 0);
    SetGlyph(font, 'A', {0xC0});
    screen.Write("t.fnt", font);
    LoadFont("fonts\\t.fnt");
    PrintFontText(0, 0, "A", 1, -1);
    EXPECT_EQ(Picture(40, 1), "##..............##..............##......\n");
}

TEST(PrintFontText, ClippedAtEveryEdge) {
    FontScreen screen(12, 4);
    std::vector<uint8_t> font = MakeFont(4, 2, 0xF0);
    screen.Write("t.fnt", font);
    LoadFont("fonts\\t.fnt");
    PrintFontText(-2, -1, "AAAAA", 1, -1);  // runs past the right edge too
    PrintFontText(9, 3, "A", 2, -1);
    EXPECT_EQ(Picture(12, 4), "############\n............\n............\n.........222\n");
}

TEST(LoadFont, AMissingFileKeepsThePreviousFontAndIsLeftBehindEmpty) {
    FontScreen screen(8, 1);
    SelectRomFont(1);  // as the mode set leaves it
    EXPECT_EQ(CurrentFont().cellHeight, 16);

    LoadFont("fonts\\missing.fnt");  // before any file font: all zero, draws nothing
    EXPECT_EQ(CurrentFont().cellWidth, 0);
    EXPECT_EQ(CurrentFont().cellHeight, 0);
    FillBox(0, 0, 7, 0, 0);
    PrintFontText(0, 0, "AAAA", 1, -1);
    EXPECT_EQ(Picture(8, 1), "........\n");
    EXPECT_EQ(fs::file_size(fs::path(screen.dir) / "fonts" / "MISSING.FNT"), 0u);

    std::vector<uint8_t> font = MakeFont(8, 1, 0);
    SetGlyph(font, 'A', {0xAA});
    screen.Write("t.fnt", font);
    LoadFont("fonts\\t.fnt");
    LoadFont("fonts\\other.fnt");
    PrintFontText(0, 0, "A", 1, -1);
    EXPECT_EQ(Picture(8, 1), "#.#.#.#.\n");
    EXPECT_TRUE(fs::exists(fs::path(screen.dir) / "fonts" / "OTHER.FNT"));
}

TEST(LoadFont, AShortFileReplacesOnlyTheStartOfTheBuffer) {
    FontScreen screen(8, 16);
    screen.Write("big.fnt", MakeFont(8, 16, 0xFF));
    std::vector<uint8_t> small = MakeFont(8, 8, 0x0F);
    ASSERT_EQ(small.size(), 2052u);
    screen.Write("small.fnt", small);
    LoadFont("fonts\\big.fnt");
    LoadFont("fonts\\small.fnt");
    EXPECT_EQ(CurrentFont().cellHeight, 8);
    EXPECT_EQ(FontBufferBytes()[2051], 0x0F);
    EXPECT_EQ(FontBufferBytes()[2052], 0xFF);  // still the earlier font's byte
    PrintFontText(0, 0, "\xFF", 1, -1);        // code 255 still comes from the new file
    EXPECT_EQ(PixelAt(3, 7), 0);
    EXPECT_EQ(PixelAt(4, 7), 1);
}

TEST(PrintFontText, GlyphRowsPastTheBufferAreClear) {
    FontScreen screen(8, 20);
    screen.Write("tall.fnt", MakeFont(8, 20, 0xFF, 205));  // 4,104 bytes; 4,100 are read
    LoadFont("fonts\\tall.fnt");
    PrintFontText(0, 0, "\xCC", 1, -1);  // code 204: rows 0..15 in the buffer, 16..19 past it
    EXPECT_EQ(PixelAt(0, 15), 1);
    EXPECT_EQ(PixelAt(0, 16), 0);
    FillBox(0, 0, 7, 19, 0);
    PrintFontText(0, 0, "\xFF", 1, -1);  // wholly past the buffer
    EXPECT_EQ(Picture(8, 1), "........\n");
}

// Cells of 65535 pixels: only what can be seen is visited, with the plain
// loop's result. Character i starts at x = -i (16-bit wrap of i * 65535).
TEST(PrintFontText, AbsurdCellsFinishWithThePlainResult) {
    FontScreen screen(20, 2);
    std::vector<uint8_t> wide = MakeFont(65535, 1, 0x80, 2);
    screen.Write("wide.fnt", wide);
    LoadFont("fonts\\wide.fnt");
    PrintFontText(0, 0, B(std::string(200, '\x01')), 1, 2);
    // The last character starts at x = -199; its column k = x + 199 is set when k % 16 == 0.
    EXPECT_EQ(Picture(20, 1), "222222222#2222222222\n");

    screen.Write("tall.fnt", MakeFont(8, 65535, 0xFF, 1));
    LoadFont("fonts\\tall.fnt");
    PrintFontText(0, 0, B(std::string(200, '\x01')), 3, 4);  // glyph 1 lies past the buffer: clear
    EXPECT_EQ(Picture(20, 2), "44444444444444444444\n44444444444444444444\n");
}

// The plain walk of every cell row and column, seen from the screen: a cell
// is at most 65535 wide and high, so each screen pixel is at most one
// (row, column) of a glyph, reached from the pen by 16-bit wrap.
std::vector<uint8_t> PlainWalk(uint16_t width, uint16_t height, int16_t x, int16_t y, const std::string& text,
                               int32_t ink, int32_t paper, uint16_t canvasWidth, uint16_t canvasHeight) {
    std::vector<uint8_t> canvas(size_t(canvasWidth) * canvasHeight, 0);
    int16_t penX = x;
    for (unsigned char code : text) {
        if (code == 0) break;
        for (uint16_t py = 0; py < canvasHeight; ++py)
            for (uint16_t px = 0; px < canvasWidth; ++px) {
                uint16_t k = uint16_t(px - penX), r = uint16_t(py - y);
                if (k >= width || r >= height) continue;
                uint32_t index = uint32_t(code) * height + r;
                uint8_t bits = index < 4096 ? FontBufferBytes()[4 + index] : 0;
                bool set = k % 16 < 8 && (bits & (0x80 >> (k % 16)));
                int32_t colour = set ? ink : paper;
                if (colour >= 0) canvas[size_t(py) * canvasWidth + px] = uint8_t(colour);
            }
        penX = int16_t(penX + width);
    }
    return canvas;
}

// Cells of every size up to 65535 x 65535 at pens where coordinates wrap, on
// both papers, against the plain walk: random glyph bytes, a canvas of 320 x
// 16 whose rows cross 4 KB banks.
TEST(PrintFontText, AnyCellDrawsThePixelsOfThePlainWalk) {
    constexpr uint16_t WIDTH = 320, HEIGHT = 16;
    const uint16_t sizes[] = {0,   1,    3,    7,    8,     9,     15,    16,    17,    31,    40,   255,
                              300, 4095, 4096, 4097, 32767, 32768, 32769, 65519, 65520, 65534, 65535};
    const int16_t pens[] = {-32768, -32767, -1000, -40, -17, -8, -1, 0, 1, 5, 15, 300, 319, 320, 32760, 32767};
    std::mt19937 random(12);
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    FontScreen screen(WIDTH, HEIGHT, true, 4);
    for (int n = 0; n < 600; ++n) {
        uint16_t width = pick(sizes), height = pick(sizes);
        int16_t x = pick(pens), y = n % 3 ? pick(pens) : int16_t(int(random() % 40) - 20);
        std::string text;
        for (size_t i = 1 + random() % 6; i > 0; --i) text += char(1 + random() % 255);
        int32_t ink = n % 7 == 6 ? -1 : 1, paper = n % 2 ? 2 : -1;
        std::vector<uint8_t> font(4100);
        for (uint8_t& b : font) b = uint8_t(random() % 3 ? random() : 0);
        font[0] = uint8_t(width), font[1] = uint8_t(width >> 8), font[2] = uint8_t(height),
        font[3] = uint8_t(height >> 8);
        screen.Write("t.fnt", font);
        LoadFont("fonts\\t.fnt");
        FillBox(0, 0, WIDTH - 1, HEIGHT - 1, 0);
        PrintFontText(x, y, B(text), ink, paper);
        std::vector<uint8_t> expected = PlainWalk(width, height, x, y, text, ink, paper, WIDTH, HEIGHT);
        for (uint16_t py = 0; py < HEIGHT; ++py)
            for (uint16_t px = 0; px < WIDTH; ++px)
                ASSERT_EQ(PixelAt(px, py), expected[size_t(py) * WIDTH + px])
                    << "cell " << width << " x " << height << " at " << x << "," << y << ", " << text.size()
                    << " codes, paper " << paper << ", ink " << ink << ": pixel " << px << "," << py;
    }
}

TEST(LoadFont, AnUnopenableFileEndsTheProgram) {
    {
        FontScreen screen(8, 8, false);  // no fonts directory
        EXPECT_EQ(ExitStatusOf([] { LoadFont("fonts\\child.fnt"); }), 3);
        EXPECT_EQ(vpc::TextOutput(), "Pfad nicht gefunden: fonts\\child.fnt\r\n");
        EXPECT_EQ(vpc::TextColumns(), 80);
    }
    {
        FontScreen screen(8, 8);
        vpc::SetReadOnlyDirectory(true);
        EXPECT_EQ(ExitStatusOf([] { LoadFont("fonts\\child.fnt"); }), 3);
        EXPECT_EQ(vpc::TextOutput(), "Zugriff nicht gestattet: fonts\\child.fnt\r\n");
    }
}

// Whole lines of narrow cells, as the menus draw them, around the 64 KB bank
// edges of 640 x 480 x 8 (row 102 x 256, row 204 x 512, row 307 x 128), cut by
// the screen's sides, on both papers and with transparent ink, under every
// granularity: the band-at-a-time path against the plain walk of each cell.
TEST(PrintFontText, LinesAcrossBankEdgesDrawThePixelsOfThePlainWalk) {
    constexpr int W = 640, H = 480;
    const int16_t rows[] = {-5, 0, 95, 98, 101, 102, 103, 196, 200, 204, 300, 306, 307, 470, 475};
    const int16_t columns[] = {-300, -13, -8, -3, 0, 5, 120, 248, 252, 500, 508, 600, 633, 639, 640};
    std::mt19937 random(20);
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    for (uint16_t granularity : {4, 16, 32, 64}) {
        FontScreen screen(W, H, true, granularity);
        std::vector<uint8_t> model(size_t(W) * H, 0);
        FillBox(0, 0, W - 1, H - 1, 0);
        for (int n = 0; n < 60; ++n) {
            uint16_t width = uint16_t(1 + random() % 9), height = uint16_t(1 + random() % (n % 5 ? 16 : 300));
            std::vector<uint8_t> font(4100);
            for (uint8_t& b : font) b = uint8_t(random() % 3 ? random() : 0);
            font[0] = uint8_t(width), font[1] = 0, font[2] = uint8_t(height), font[3] = uint8_t(height >> 8);
            screen.Write("t.fnt", font);
            LoadFont("fonts\\t.fnt");
            int16_t x = pick(columns), y = pick(rows);
            std::string text;
            for (size_t i = 1 + random() % 90; i > 0; --i) text += char(1 + random() % 255);
            int32_t ink = n % 7 == 6 ? -1 : int32_t(1 + random() % 250), paper = n % 2 ? int32_t(random() % 250) : -1;
            PrintFontText(x, y, B(text), ink, paper);
            for (size_t i = 0; i < text.size(); ++i)
                for (uint32_t r = 0; r < height; ++r)
                    for (uint32_t k = 0; k < width; ++k) {
                        int px = x + int(i * width + k), py = y + int(r);
                        if (px < 0 || px >= W || py < 0 || py >= H) continue;
                        uint32_t index = uint32_t(uint8_t(text[i])) * height + r;
                        uint8_t bits = index < 4096 ? font[4 + index] : 0;
                        int32_t colour = (k < 8 && (bits & (0x80 >> k))) ? ink : paper;
                        if (colour >= 0) model[size_t(py) * W + px] = uint8_t(colour);
                    }
            const uint8_t* shown = vpc::VideoMemory();
            for (size_t at = 0; at < model.size(); ++at)
                ASSERT_EQ(shown[at], model[at])
                    << "granularity " << granularity << ", line " << n << ": cell " << width << " x " << height
                    << " at " << x << "," << y << ", pixel " << at % W << "," << at / W;
        }
    }
}
