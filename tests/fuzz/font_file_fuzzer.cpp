// Fuzz target: any bytes as a font file, loaded and drawn in every text style, also at and past the edges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "decor/text_styles.h"
#include "kit/font.h"
#include "kit/vesa.h"
#include "kit/video_state.h"
#include "tests/support/core_reset.h"

namespace {

constexpr size_t kLargestInput = 64 * 1024;
// Screen pixels the cells of one string may cover: 16 codes of an 8 x 16
// font, fewer of larger cells, at least one. Sixteen strings draw every code
// of cells up to 128 pixels; of larger cells the first codes only.
constexpr uint32_t kStringBudget = 16 * 8 * 16;
constexpr uint16_t kMostStrings = 16;

struct Position {
    int16_t x, y;
    bool boxes;  // also a field box and a title bar
};
// Where strings start after the codes have been drawn on the screen: across
// the edges, far outside, and where 16-bit coordinates wrap. Frames drawn
// where coordinates wrap walk 65,536 points a line whatever the font, so
// the boxes stay away from there.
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
    for (const Bytes& path : FontTable) {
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
    LoadFont(FontTable[0]);
    PrintFontText(x, y, text, 7, 3);
    PrintFontText(x, y, text, 9, -1);
    PrintEmbossed(x, y, text, 17);
    if (!boxes) return;
    DrawFieldBox(x, y, text, text, 1, highlight);
    DrawTitleBar(x, y, text, 25, 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kLargestInput) return -1;
    static const CodeRing ring;
    vpc::Options options;
    options.dosDir = DosDirectory();
    // Only the mode the program needs, in little memory: each mode set clears it all.
    testing_support::FreshMachine(vpc::cardFromModes({{0x101, 640, 480, 8}}, 512), options);
    WriteEveryFontFile(data, size);
    int16_t bpp = 8;
    SetMode640x480(bpp);
    LoadFont(FontTable[0]);

    const CurrentFontState& font = videoState.currentFont;
    uint32_t area = std::max<uint32_t>(uint32_t(std::min<uint16_t>(font.cellWidth, 640)) *
                                           std::min<uint16_t>(font.cellHeight, 480), 1);
    uint16_t count = uint16_t(std::clamp<uint32_t>(kStringBudget / area, 1, 255));
    // The codes in strings spread over the screen and over its edges.
    uint16_t k = 0;
    for (uint16_t first = 0; first < 255 && k < kMostStrings; first = uint16_t(first + count), ++k) {
        int16_t x = int16_t(k * 97 % 700 - 30), y = int16_t(k * 61 % 520 - 20);
        Bytes text(ring.codes + first, uint16_t(std::min(count, uint16_t(255 - first))));
        DrawInEveryStyle(x, y, text, int16_t(k % 3), true);
    }
    for (const Position& p : kEdges)
        DrawInEveryStyle(p.x, p.y, Bytes(ring.codes + k * 7 % 255, count), 0, p.boxes);
    return 0;
}
