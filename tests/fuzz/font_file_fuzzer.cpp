// Fuzz target: any bytes as a font file, loaded and drawn in every text style, also at and past the edges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "decor/font_table.h"
#include "decor/text_styles.h"
#include "kit/font_file.h"
#include "kit/text_render.h"
#include "kit/vbe_modes.h"
#include "tests/support/core_reset.h"

namespace {

constexpr size_t LARGEST_INPUT = 64 * 1024;
// Cells up to this size are drawn whole: sixteen codes a string, the strings
// spread over the screen and its edges, so that an 8 x 16 font shows every code.
constexpr uint16_t SMALL_CELL = 64;
constexpr uint32_t STRING_BUDGET = 16 * 8 * 16;  // screen pixels of one string's cells
constexpr uint16_t MOST_STRINGS = 16;
// A larger cell could cover the whole screen with each code, so its codes are
// drawn where only a corner of this size shows: the top-left one at the
// bottom-right of the screen, the bottom-right one at the top-left.
constexpr int16_t CORNER = 16;
constexpr uint8_t LARGE_CELL_CODES[] = {1, 2, 65, 127, 128, 200, 254, 255};
// A cell within a screen's size of 65536 wraps around the 16-bit plane and
// covers the screen in that direction from any position; such cells draw
// fewer codes, and a cell that covers all of it one code, plain only.
constexpr uint32_t LARGE_CELL_BUDGET = 8 * CORNER * CORNER;

struct Position {
    int16_t x, y;
    bool boxes;  // also a field box and a title bar
};
// Where strings of small cells start after the codes: across the edges, far
// outside, and where 16-bit coordinates wrap. Frames drawn where coordinates
// wrap walk 65,536 points a line whatever the font, so no boxes there.
constexpr Position EDGES[] = {
    {-5, -9, true},      {634, 474, true},      {-2000, 200, true},
    {300, -30000, true}, {32767, 32767, false}, {-32768, -32768, false},
};

// The DOS directory of this process; every font file of the table lives in its fonts folder.
const std::string& DosDirectory() {
    static const std::string DIR = [] {
        std::string d = testing_support::ScratchDir();
        std::filesystem::create_directories(std::filesystem::path(d) / "fonts");
        return d;
    }();
    return DIR;
}

void WriteEveryFontFile(const uint8_t* data, size_t size) {
    for (uint8_t n = 0; n < FONT_COUNT; ++n) {
        Bytes path = FontTableEntry(n);
        std::string name(path.data + 6, path.len - 6);  // after "fonts\"
        std::ofstream(std::filesystem::path(DosDirectory()) / "fonts" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
}

// Codes 1 to 255 twice over, so that any run of up to 255 codes can start anywhere.
struct CodeRing {
    uint8_t codes[510];
    CodeRing() {
        for (int i = 0; i < 510; ++i) codes[i] = uint8_t(i % 255 + 1);
    }
};

// The same text in each style: plain on a background, plain transparent,
// embossed, in a two-line field box and as a title bar.
void DrawInEveryStyle(int16_t x, int16_t y, Bytes text, int16_t highlight, bool boxes) {
    LoadFont(FontTableEntry(0));
    PrintFontText(x, y, text, 7, 3);
    PrintFontText(x, y, text, 9, -1);
    PrintEmbossed(x, y, text, 17);
    if (!boxes) return;
    DrawFieldBox(x, y, text, text, 1, highlight);
    DrawTitleBar(x, y, text, 25, 9);
}

void DrawSmallCells(uint16_t width, uint16_t height) {
    static const CodeRing RING;
    uint32_t area = std::max<uint32_t>(uint32_t(width) * height, 1);
    uint16_t count = uint16_t(std::clamp<uint32_t>(STRING_BUDGET / area, 1, 255));
    uint16_t k = 0;
    for (uint16_t first = 0; first < 255 && k < MOST_STRINGS; first = uint16_t(first + count), ++k) {
        int16_t x = int16_t(k * 97 % 700 - 30), y = int16_t(k * 61 % 520 - 20);
        Bytes text(RING.codes + first, uint16_t(std::min(count, uint16_t(255 - first))));
        DrawInEveryStyle(x, y, text, int16_t(k % 3), true);
    }
    for (const Position& p : EDGES) DrawInEveryStyle(p.x, p.y, Bytes(RING.codes + k * 7 % 255, count), 0, p.boxes);
}

// Extent of a large cell on the screen when placed at a corner.
uint32_t SeenPart(uint16_t size, uint16_t screen) { return size > 65536 - screen ? screen : CORNER; }

// 16-bit coordinates: a corner position of a cell wider than 32 K wraps, as the renderer's pen does.
void DrawLargeCells(uint16_t width, uint16_t height) {
    int16_t right = int16_t(640 - CORNER), bottom = int16_t(480 - CORNER);
    int16_t left = int16_t(CORNER - width), top = int16_t(CORNER - height);
    uint32_t seen = SeenPart(width, 640) * SeenPart(height, 480);
    if (seen == 640u * 480u) {
        LoadFont(FontTableEntry(0));
        PrintFontText(left, top, Bytes(&LARGE_CELL_CODES[4], 1), 7, 3);
        return;
    }
    size_t codes = std::clamp<size_t>(LARGE_CELL_BUDGET / seen, 1, std::size(LARGE_CELL_CODES));
    for (size_t i = 0; i < codes; ++i) {
        Bytes text(&LARGE_CELL_CODES[i], 1);
        DrawInEveryStyle(right, bottom, text, 1, true);
        DrawInEveryStyle(left, top, text, 2, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > LARGEST_INPUT) return -1;
    vpc::Options options;
    options.dosDir = DosDirectory();
    // Only the mode the program needs, in little memory: each mode set clears it all.
    testing_support::FreshMachine(vpc::CardFromModes({{0x101, 640, 480, 8}}, 512), options);
    WriteEveryFontFile(data, size);
    int16_t bpp = 8;
    SetMode640x480(bpp);
    LoadFont(FontTableEntry(0));
    uint16_t width = CurrentFont().cellWidth, height = CurrentFont().cellHeight;
    if (width <= SMALL_CELL && height <= SMALL_CELL) DrawSmallCells(width, height);
    else DrawLargeCells(width, height);
    return 0;
}
