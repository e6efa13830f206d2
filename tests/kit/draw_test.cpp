// The drawing operations on tiny screens, checked as pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/mode_set.h"
#include "kit/text_render.h"
#include "tests/support/core_reset.h"

using testing_support::Picture;
using testing_support::PixelAt;
using testing_support::TinyScreen;

TEST(DrawLine, BresenhamOnBothDrivingAxesAndTheEqualCase) {
    struct Case {
        int16_t x1, y1, x2, y2;
        const char* picture;
    } cases[] = {
        {0, 0, 7, 2, "##......\n..####..\n......##\n"},  // x drives
        {0, 0, 2, 2, "#.......\n.#......\n..#.....\n"},  // equal: y drives, both step
        {7, 2, 0, 0, "##......\n..####..\n......##\n"},  // reversed end points
        {1, 0, 2, 2, ".#......\n..#.....\n..#.....\n"},  // y drives
    };
    for (const Case& c : cases) {
        TinyScreen(8, 3);
        DrawLine(c.x1, c.y1, c.x2, c.y2, 1, -1);
        EXPECT_EQ(Picture(8, 3), c.picture) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST(DrawLine, PatternBitsAreUsedUpByClippedPoints) {
    TinyScreen(16, 1);
    // Points x = -4..-1 are dropped but use bits 15..12; 0x0F0F then sets x = 0..3 and 8..11.
    DrawLine(-4, 0, 15, 0, 1, 0x0F0F);
    EXPECT_EQ(Picture(16, 1), "####....####....\n");
    TinyScreen(16, 1);
    DrawLine(0, 0, 15, 0, 1, 0x00FF);
    EXPECT_EQ(Picture(16, 1), "........########\n");
}

TEST(DrawLine, PatternRestartsEvery16Points) {
    TinyScreen(20, 1);
    DrawLine(0, 0, 19, 0, 1, static_cast<int16_t>(0x8001));
    EXPECT_EQ(Picture(20, 1), "#..............##...\n");
}

namespace {

// The full error walk, point by point: what DrawLine must store.
std::vector<uint8_t> FullWalk(int w, int h, int x1, int y1, int x2, int y2, uint16_t bits) {
    std::vector<uint8_t> screen(size_t(w) * h, 0);
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1), sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
    bool xDrives = dx > dy;
    int major = xDrives ? dx : dy, minor = xDrives ? dy : dx, error = 2 * minor - major;
    for (int k = 0, x = x1, y = y1; k <= major; ++k) {
        if ((bits & (0x8000u >> (k & 15))) && x >= 0 && x < w && y >= 0 && y < h) screen[size_t(y) * w + x] = 1;
        if (error < 0) {
            (xDrives ? x : y) += xDrives ? sx : sy;
            error += 2 * minor;
        } else {
            x += sx;
            y += sy;
            error += 2 * (minor - major);
        }
    }
    return screen;
}

}  // namespace

// Lines of every kind against the full walk: near the screen, far off it,
// reaching across the whole 16-bit range, steep, flat, reversed, equal-axis.
TEST(DrawLine, WalksOnlyTheVisiblePartWithTheSamePointsAsTheFullWalk) {
    constexpr int W = 40, H = 24;
    testing_support::TinyScreen(W, H);
    uint32_t seed = 12345;
    auto next = [&seed](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + int((seed >> 8) % uint32_t(high - low + 1));
    };
    const uint16_t patterns[] = {0xFFFF, 0x00FF, 0x8001, 0x0F0F, 0x1234};
    for (int i = 0; i < 6000; ++i) {
        int kind = i % 6, reach = kind == 0 ? 30 : kind == 1 ? 300 : kind == 2 ? 32767 : 60;
        int x1 = next(-reach, W + reach), y1 = next(-reach, H + reach);
        int x2 = next(-reach, W + reach), y2 = next(-reach, H + reach);
        if (kind == 2) x1 = next(0, 1) ? -32768 : 32767;
        if (kind == 3) y2 = y1 + (x2 - x1) * (next(0, 1) ? 1 : -1);    // equal axes
        if (kind == 4) (next(0, 1) ? x2 : y2) = next(0, 1) ? x1 : y1;  // flat or steep through an end
        if (kind == 5) x2 = x1 + next(-2, 2), y2 = y1 + next(-2, 2);   // a few points
        for (int* v : {&x1, &y1, &x2, &y2}) *v = std::clamp(*v, -32768, 32767);
        uint16_t bits = i < 200 ? uint16_t(next(0, 0xFFFF)) : patterns[i % 5];
        std::memset(vpc::VideoMemory(), 0, size_t(W) * H);
        DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 1, int16_t(bits));
        std::vector<uint8_t> shown(vpc::VideoMemory(), vpc::VideoMemory() + size_t(W) * H);
        ASSERT_EQ(shown, FullWalk(W, H, x1, y1, x2, y2, bits))
            << "line " << i << ": " << x1 << "," << y1 << " to " << x2 << "," << y2 << " bits " << bits;
    }
}

// Lines of every slope and pattern through the 64 KB bank edges of
// 640 x 480 x 8 (row 102 x 256, row 204 x 512, row 307 x 128), level and
// upright ones among them, under every granularity, against the full walk.
TEST(DrawLine, LinesThroughBankEdgesStoreThePointsOfTheFullWalk) {
    constexpr int W = 640, H = 480;
    uint32_t seed = 2020;
    auto next = [&seed](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + int((seed >> 8) % uint32_t(high - low + 1));
    };
    const int edges[][2] = {{256, 102}, {512, 204}, {128, 307}};
    const uint16_t patterns[] = {0xFFFF, 0x00FF, 0x8001, 0x0F0F, 0x1234, 0xFFFE};
    for (uint16_t granularity : {4, 16, 32, 64}) {
        testing_support::FreshMachine(testing_support::TinyCard(W, H, granularity));
        SetModeNumber(0x101);
        for (int i = 0; i < 240; ++i) {
            const int* edge = edges[i % 3];
            int reach = i % 4 == 0 ? 700 : 12;
            int x1 = edge[0] + next(-reach, reach), y1 = edge[1] + next(-reach, reach);
            int x2 = edge[0] + next(-reach, reach), y2 = edge[1] + next(-reach, reach);
            if (i % 5 == 1) y2 = y1;  // level
            if (i % 5 == 2) x2 = x1;  // upright
            uint16_t bits = patterns[i % 6];
            std::memset(vpc::VideoMemory(), 0, size_t(W) * H);
            DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 1, int16_t(bits));
            std::vector<uint8_t> shown(vpc::VideoMemory(), vpc::VideoMemory() + size_t(W) * H);
            ASSERT_EQ(shown, FullWalk(W, H, x1, y1, x2, y2, bits))
                << "granularity " << granularity << ", line " << i << ": " << x1 << "," << y1 << " to " << x2 << ","
                << y2 << " bits " << bits;
        }
    }
}

TEST(DrawBox, ReversedCornersAndDegenerateBoxes) {
    struct Case {
        int16_t x1, y1, x2, y2;
        const char* picture;
    } cases[] = {
        {4, 3, 1, 0, ".####.\n.#..#.\n.#..#.\n.####.\n"},
        {1, 1, 4, 1, "......\n.####.\n......\n......\n"},    // one row
        {2, 0, 2, 3, "..#...\n..#...\n..#...\n..#...\n"},    // one column
        {3, 2, 3, 2, "......\n......\n...#..\n......\n"},    // one point
        {-2, -1, 3, 9, "...#..\n...#..\n...#..\n...#..\n"},  // only the right side shows
    };
    for (const Case& c : cases) {
        TinyScreen(6, 4);
        DrawBox(c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(Picture(6, 4), c.picture);
    }
}

TEST(FillBox, CornersInEitherOrderClippedToTheScreen) {
    TinyScreen(6, 4);
    FillBox(8, 2, 3, -5, 2);
    EXPECT_EQ(Picture(6, 4), "...222\n...222\n...222\n......\n");
}

TEST(FillCircle, RadiiZeroToTwo) {
    struct Case {
        int16_t radius;
        const char* picture;
    } cases[] = {
        {0, ".......\n.......\n.......\n.......\n.......\n"},
        {-3, ".......\n.......\n.......\n.......\n.......\n"},
        {1, ".......\n..###..\n..###..\n..###..\n.......\n"},
        {2, "..###..\n.#####.\n.#####.\n.#####.\n..###..\n"},
    };
    for (const Case& c : cases) {
        TinyScreen(7, 5);
        FillCircle(3, 2, c.radius, 1);
        EXPECT_EQ(Picture(7, 5), c.picture) << "radius " << c.radius;
    }
}

TEST(PutPixel, DropsPointsOutsideTheScreenAndUsesTheLowByte) {
    TinyScreen(4, 2);
    PutPixel(-1, 0, 1);
    PutPixel(4, 0, 1);
    PutPixel(0, 2, 1);
    PutPixel(3, 1, 0x1202);
    EXPECT_EQ(Picture(4, 2), "....\n...2\n");
}

TEST(ReadPixelRow, BoundedByTheScreen) {
    TinyScreen(6, 2);
    for (int16_t x = 0; x < 6; ++x) PutPixel(x, 0, 10 + x);
    uint8_t buffer[10];
    std::memset(buffer, 0xEE, sizeof buffer);
    ReadPixelRow(0, 8, -2, buffer);  // columns -2..8: two untouched, six pixels, then stop
    const uint8_t expected[10] = {0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));
    std::memset(buffer, 0xEE, sizeof buffer);
    ReadPixelRow(2, 0, 5, buffer);
    ReadPixelRow(-1, 0, 5, buffer);
    EXPECT_EQ(buffer[0], 0xEE);
}

// Row 102 of 640 x 480 x 8 starts at 65280: 256 pixels in bank 0, 384 in bank 1.
TEST(Banks, SpanAcrossABankBoundaryIsTheSameUnderEveryGranularity) {
    for (uint16_t granularity : {64, 16, 4}) {
        testing_support::FreshMachine(testing_support::TinyCard(640, 480, granularity));
        SetModeNumber(0x101);
        FillBox(250, 101, 270, 103, 7);
        DrawLine(0, 102, 639, 102, 9, 0x00FF);
        for (uint16_t x = 0; x < 640; ++x) {
            uint8_t expected = (x & 15) >= 8 ? 9 : (x >= 250 && x <= 270) ? 7 : 0;
            ASSERT_EQ(PixelAt(x, 102), expected) << "granularity " << granularity << " x " << x;
        }
        EXPECT_EQ(PixelAt(249, 101), 0);
        EXPECT_EQ(PixelAt(250, 101), 7);
        EXPECT_EQ(PixelAt(270, 103), 7);
    }
}

// Spans, columns and glyph rows that end just before a 64 KB bank edge,
// start just after it or cross it (the fast paths into the window, the
// bank-piece walk across the edge), against a plain byte model of the screen.
// Bank edges at 640 x 480 x 8: row 102 x 256, row 204 x 512, row 307 x 128.
TEST(Banks, SpansColumnsAndGlyphRowsAtBankEdgesUnderEveryGranularity) {
    constexpr int W = 640, H = 480;
    struct Span {
        int16_t x1, x2, y;
    } spans[] = {
        {200, 255, 102}, {256, 300, 102}, {250, 261, 102}, {255, 256, 102},
        {0, 639, 204},   {500, 511, 204}, {512, 512, 204}, {120, 135, 307},
    };
    struct Text {
        int16_t x, y;
        int32_t paper;
    } texts[] = {
        {248, 101, -1}, {256, 101, -1}, {252, 101, -1}, {250, 101, 5},  // row 102 is row 1 of the cell
        {504, 200, 6},  {508, 200, -1}, {124, 304, 7},  {128, 304, -1},
    };
    const char text[] = "\xDB\x01"
                        "A#";
    for (uint16_t granularity : {4, 16, 32, 64}) {
        testing_support::FreshMachine(testing_support::TinyCard(W, H, granularity));
        SetModeNumber(0x101);
        SelectRomFont(0);  // 8 x 8
        const uint8_t* glyphs =
            vpc::RealMemory() + (uint32_t(CurrentFont().glyphSegment) << 4) + CurrentFont().glyphOffset;
        std::vector<uint8_t> model(size_t(W) * H, 0);
        uint8_t colour = 1;
        for (const Span& s : spans) {
            ++colour;
            FillBox(s.x1, s.y, s.x2, s.y, colour);
            std::fill_n(model.begin() + s.y * W + s.x1, s.x2 - s.x1 + 1, colour);
        }
        // Upright lines and box sides go down a column, through the bank edge.
        DrawLine(300, 95, 300, 110, ++colour, -1);
        for (int y = 95; y <= 110; ++y) model[size_t(y) * W + 300] = colour;
        DrawBox(262, 98, 250, 106, ++colour);
        for (int y = 98; y <= 106; ++y)
            for (int x = 250; x <= 262; ++x)
                if (y == 98 || y == 106 || x == 250 || x == 262) model[size_t(y) * W + x] = colour;
        for (const Text& t : texts) {
            ++colour;
            PrintFontText(t.x, t.y, text, colour, t.paper);
            for (int i = 0; i < 4; ++i)
                for (int r = 0; r < 8; ++r)
                    for (int k = 0; k < 8; ++k) {
                        bool set = glyphs[uint8_t(text[i]) * 8 + r] & (0x80 >> k);
                        if (set || t.paper >= 0) model[size_t(t.y + r) * W + t.x + 8 * i + k] = set ? colour : t.paper;
                    }
        }
        std::vector<uint8_t> shown(vpc::VideoMemory(), vpc::VideoMemory() + model.size());
        for (size_t at = 0; at < model.size(); ++at)
            ASSERT_EQ(shown[at], model[at]) << "granularity " << granularity << " x " << at % W << " y " << at / W;
        // Once the bank is set, the stores into it need no 4F05h call.
        FillBox(300, 103, 310, 103, 1);
        int calls = vpc::BankCallCount();
        FillBox(300, 104, 310, 104, 1);
        PrintFontText(300, 110, text, 1, 2);
        PrintFontText(300, 120, text, 1, -1);
        EXPECT_EQ(vpc::BankCallCount(), calls) << "granularity " << granularity;
    }
}

TEST(SetPaletteEntry, WritesTheLowBytesToTheDac) {
    TinyScreen(4, 4);
    SetPaletteEntry(0x121, 255, 240, 0x10A);
    EXPECT_EQ(vpc::DacComponent(0x21, 0), 63);
    EXPECT_EQ(vpc::DacComponent(0x21, 1), 48);
    EXPECT_EQ(vpc::DacComponent(0x21, 2), 10);
}
