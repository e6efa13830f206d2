// The window's text screen: where the text output lands in the 80 x 25 cells of 8 x 16 pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frontends/text_screen.h"

namespace {

// A character set in which each character shows its own code as the bits of
// its first row and nothing else, so a cell tells which character it holds.
std::vector<uint8_t> CodeFont() {
    std::vector<uint8_t> font(256 * 16, 0);
    for (int c = 0; c < 256; ++c) font[c * 16] = static_cast<uint8_t>(c);
    return font;
}

// The character in cell (column, row) read back from the first pixel row;
// -1 when the rest of the cell is not blank.
int CellAt(const vpc::Screen& s, int column, int row) {
    int code = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t pixel = s.rgb[size_t(row * 16 + y) * s.width + column * 8 + x];
            if (pixel != 0 && pixel != 0xAAAAAA) return -1;
            if (y == 0 && pixel) code |= 0x80 >> x;
            if (y > 0 && pixel) return -1;
        }
    return code;
}

std::string RowText(const vpc::Screen& s, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column) {
        int c = CellAt(s, column, row);
        text += c <= 0 ? ' ' : static_cast<char>(c);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(TextScreen, LinesWrapAndScroll) {
    std::vector<uint8_t> font = CodeFont();
    std::string many;
    std::vector<std::string> lastRows;  // the cursor's empty line is the 25th
    for (int i = 0; i < 30; ++i) {
        many += "line " + std::to_string(i) + "\r\n";
        if (i >= 6) lastRows.push_back("line " + std::to_string(i));
    }
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> rows;  // from the top; the rest are blank
    };
    const Case cases[] = {
        {"nothing written", "", {}},
        {"one message", "VESA not supported\r\n", {"VESA not supported"}},
        {"lines", "ab\r\ncd", {"ab", "cd"}},
        {"a carriage return alone goes back to the start", "abc\rX", {"Xbc"}},
        {"a line feed alone", "ab\ncd", {"ab", "cd"}},
        {"81 characters wrap", std::string(80, 'x') + "y", {std::string(80, 'x'), "y"}},
        {"a full line and a line end leave a blank line",
         std::string(80, 'x') + "\r\nz",
         {std::string(80, 'x'), "", "z"}},
        {"the last 25 lines stay", many, lastRows},
    };
    for (const Case& c : cases) {
        vpc::Screen s = vpc::TextScreen(c.text, font.data());
        ASSERT_EQ(s.width, 640) << c.what;
        ASSERT_EQ(s.height, 400) << c.what;
        ASSERT_EQ(s.rgb.size(), 640u * 400u) << c.what;
        for (int row = 0; row < 25; ++row) {
            std::string want = row < int(c.rows.size()) ? c.rows[row] : "";
            EXPECT_EQ(RowText(s, row), want) << c.what << ", row " << row;
        }
    }
}

TEST(TextScreen, UpperHalfCharactersUseTheirGlyphs) {
    std::vector<uint8_t> font = CodeFont();
    vpc::Screen s = vpc::TextScreen("gr\x81n", font.data());
    EXPECT_EQ(CellAt(s, 2, 0), 0x81);
    EXPECT_EQ(CellAt(s, 3, 0), 'n');
}

}  // namespace
