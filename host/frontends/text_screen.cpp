// The 80 x 25 text screen drawn from the text output with the ROM's 8 x 16 characters.
#include "host/frontends/text_screen.h"

#include <vector>

#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint32_t FOREGROUND = 0xAAAAAA;  // the BIOS's attribute 07h
constexpr uint32_t BACKGROUND = 0x000000;

// The text as lines of at most 80 characters, as the BIOS teletype lays it out.
std::vector<std::string> ScreenLines(const std::string& text) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (char c : text) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
            // The cursor moves on to the next line as soon as a line is full.
            if (column == TEXT_COLUMNS) {
                lines.emplace_back();
                column = 0;
            }
        }
    }
    return lines;
}

}  // namespace

Screen TextScreen(const std::string& text, const uint8_t* font8x16) {
    Screen s;
    s.width = TEXT_COLUMNS * CELL_WIDTH;
    s.height = TEXT_ROWS * CELL_HEIGHT;
    s.rgb.assign(size_t(s.width) * s.height, BACKGROUND);
    std::vector<std::string> lines = ScreenLines(text);
    size_t first = lines.size() > TEXT_ROWS ? lines.size() - TEXT_ROWS : 0;
    for (size_t row = 0; first + row < lines.size(); ++row) {
        const std::string& line = lines[first + row];
        for (size_t column = 0; column < line.size(); ++column) {
            const uint8_t* glyph = font8x16 + static_cast<uint8_t>(line[column]) * CELL_HEIGHT;
            for (int y = 0; y < CELL_HEIGHT; ++y) {
                uint32_t* out = &s.rgb[(row * CELL_HEIGHT + y) * s.width + column * CELL_WIDTH];
                for (int x = 0; x < CELL_WIDTH; ++x)
                    if (glyph[y] & (0x80 >> x)) out[x] = FOREGROUND;
            }
        }
    }
    return s;
}

Screen CurrentTextScreen() {
    return TextScreen(TextOutput(), RealMemory() + (uint32_t{ROM_SEGMENT} << 4) + ROM_FONT_8X16);
}

}  // namespace vpc
