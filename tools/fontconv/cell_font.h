// A font of 256 fixed cells: the in-memory form of a .fnt file and of a ROM table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fontconv {

constexpr int MAX_CELL_HEIGHT = 16;

struct CellFont {
    int cellWidth = 8;
    int cellHeight = 0;
    std::array<std::array<uint8_t, MAX_CELL_HEIGHT>, 256> rows{};  // bit 7 = leftmost column
    std::array<bool, 256> present{};                               // glyph came from a source

    bool Ink(int code, int x, int y) const { return (rows[code][y] >> (7 - x)) & 1; }
    void Set(int code, int x, int y) { rows[code][y] |= static_cast<uint8_t>(0x80 >> x); }
};

// The .fnt layout: u16 LE width, u16 LE height, then 256 glyphs of cellHeight bytes.
std::vector<uint8_t> EncodeFnt(const CellFont& font);
CellFont DecodeFnt(const std::vector<uint8_t>& bytes, const std::string& name);

// The bare glyph bytes as a C++ array initialiser, after a one-line comment.
std::string EncodeInclude(const CellFont& font, const std::string& comment);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The row just below the body of 'H': the baseline used to align two fonts.
int BaselineOf(const CellFont& font);

}  // namespace fontconv
