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

constexpr size_t kLargestInput = 64 * 1024;
// Cells up to this size are drawn whole: sixteen codes a string, the strings
// spread over the screen and its edges, so that an 8 x 16 font shows every code.
constexpr uint16_t kSmallCell = 64;
constexpr uint32_t kStringBudget = 16 * 8 * 16;  // screen pixels of one string's cells
constexpr uint16_t kMostStrings = 16;
// A larger cell could cover the whole screen with each code, so its codes are
// drawn where only a corner of this size shows: the top-left one at the
// bottom-right of the screen, the bottom-right one at the top-left.
constexpr int16_t kCorner = 16;
constexpr uint8_t kLargeCellCodes[] = {1, 2, 65, 127, 128, 200, 254, 255};
// A cell within a screen's size of 65536 wraps around the 16-bit plane and
// covers the screen in that direction from any position; such cells draw
// fewer codes, and a cell that covers all of it one code, plain only.
constexpr uint32_t kLargeCellBudget = 8 * kCorner * kCorner;

struct Position {
    int16_t x, y;
    bool boxes;  // also a field box and a title bar
};
// Where strings of small cells start after the codes: across the edges, far
// outside, and where 16-bit coordinates wrap. Frames drawn where coordinates
// wrap walk 65,536 points a line whatever the font, so no boxes there.
constexpr Position kEdges[] = {
    {-5, -9, true},     {634, 474, true},      {-2000, 200, true},
    {300, -30000, true}, {32767, 32767, false}, {-32768, -32768, false},
};

// The DOS directory of this process; every font file of the table lives in its fonts folder.
const std::string& DosDirectory() {
    static const std::string dir = [] {
        std::string d = testing_support::ScratchDir();
        std::filesystem::create_directories(std::filesystem::path(d) / "fonts");
        return d;
    }();
    return dir;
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
    static const CodeRing ring;
    uint32_t area = std::max<uint32_t>(uint32_t(width) * height, 1);
    uint16_t count = uint16_t(std::clamp<uint32_t>(kStringBudget / area, 1, 255));
    uint16_t k = 0;
    for (uint16_t first = 0; first < 255 && k < kMostStrings; first = uint16_t(first + count), ++k) {
        int16_t x = int16_t(k * 97 % 700 - 30), y = int16_t(k * 61 % 520 - 20);
        Bytes text(ring.codes + first, uint16_t(std::min(count, uint16_t(255 - first))));
        DrawInEveryStyle(x, y, text, int16_t(k % 3), true);
    }
    for (const Position& p : kEdges)
        DrawInEveryStyle(p.x, p.y, Bytes(ring.codes + k * 7 % 255, count), 0, p.boxes);
}

// Extent of a large cell on the screen when placed at a corner.
uint32_t SeenPart(uint16_t size, uint16_t screen) { return size > 65536 - screen ? screen : kCorner; }

// 16-bit coordinates: a corner position of a cell wider than 32 K wraps, as the renderer's pen does.
void DrawLargeCells(uint16_t width, uint16_t height) {
    int16_t right = int16_t(640 - kCorner), bottom = int16_t(480 - kCorner);
    int16_t left = int16_t(kCorner - width), top = int16_t(kCorner - height);
    uint32_t seen = SeenPart(width, 640) * SeenPart(height, 480);
    if (seen == 640u * 480u) {
        LoadFont(FontTableEntry(0));
        PrintFontText(left, top, Bytes(&kLargeCellCodes[4], 1), 7, 3);
        return;
    }
    size_t codes = std::clamp<size_t>(kLargeCellBudget / seen, 1, std::size(kLargeCellCodes));
    for (size_t i = 0; i < codes; ++i) {
        Bytes text(&kLargeCellCodes[i], 1);
        DrawInEveryStyle(right, bottom, text, 1, true);
        DrawInEveryStyle(left, top, text, 2, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kLargestInput) return -1;
    vpc::Options options;
    options.dosDir = DosDirectory();
    // Only the mode the program needs, in little memory: each mode set clears it all.
    testing_support::FreshMachine(vpc::cardFromModes({{0x101, 640, 480, 8}}, 512), options);
    WriteEveryFontFile(data, size);
    int16_t bpp = 8;
    SetMode640x480(bpp);
    LoadFont(FontTableEntry(0));
    uint16_t width = CurrentFont().cellWidth, height = CurrentFont().cellHeight;
    if (width <= kSmallCell && height <= kSmallCell)
        DrawSmallCells(width, height);
    else
        DrawLargeCells(width, height);
    return 0;
}
