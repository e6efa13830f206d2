// Reading and writing cell fonts as .fnt files and as C++ include files.
#include "fontconv/cell_font.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "fontconv/source_font.h"

namespace fontconv {

// Moves a CellFont between memory, the .fnt byte layout and C++ source text, and holds the plain
// file access for it. EncodeFnt and DecodeFnt mirror each other: a four-byte header, then the rows
// of code 0, code 1 and so on without gaps. BaselineOf measures a finished font so that another
// can be lined up with it.
std::vector<uint8_t> EncodeFnt(const CellFont& font) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(font.cellWidth & 0xFF), static_cast<uint8_t>(font.cellWidth >> 8),
                                static_cast<uint8_t>(font.cellHeight & 0xFF),
                                static_cast<uint8_t>(font.cellHeight >> 8)};
    for (int code = 0; code < 256; ++code)
        for (int y = 0; y < font.cellHeight; ++y) out.push_back(font.rows[code][y]);
    return out;
}

CellFont DecodeFnt(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() < 4) throw FontError(name + ": too short for a .fnt header");
    CellFont font;
    font.cellWidth = bytes[0] | bytes[1] << 8;
    font.cellHeight = bytes[2] | bytes[3] << 8;
    // Must come before the copy loop, as each glyph has room for only MAX_CELL_HEIGHT rows.
    if (font.cellHeight < 1 || font.cellHeight > MAX_CELL_HEIGHT)
        throw FontError(name + ": cell height " + std::to_string(font.cellHeight) + " is not 1 to 16");
    // At height 16 this asks for 4 + 256 * 16 = 4100 bytes; anything beyond that is ignored.
    if (bytes.size() < 4 + 256u * font.cellHeight) throw FontError(name + ": holds fewer than 256 glyphs");
    for (int code = 0; code < 256; ++code) {
        for (int y = 0; y < font.cellHeight; ++y) font.rows[code][y] = bytes[4 + code * font.cellHeight + y];
        // The format cannot mark a glyph as missing, so blank ones count as present too.
        font.present[code] = true;
    }
    return font;
}

std::string EncodeInclude(const CellFont& font, const std::string& comment) {
    std::string out = "// " + comment + "\n";
    // The longest entry, such as " 0x1b,", takes six characters and the terminator.
    char number[8];
    for (int code = 0; code < 256; ++code) {
        for (int y = 0; y < font.cellHeight; ++y) {
            std::snprintf(number, sizeof number, "%s0x%02x,", y ? " " : "", font.rows[code][y]);
            out += number;
        }
        out += "\n";
    }
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FontError(path + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw FontError(path + ": cannot write");
}

int BaselineOf(const CellFont& font) {
    // Searches upwards from the bottom for the last inked row of 'H', which has no descender. Ink
    // ending in row 11 gives 12; a blank 'H' gives the cell height.
    for (int y = font.cellHeight - 1; y >= 0; --y)
        if (font.rows['H'][y]) return y + 1;
    return font.cellHeight;
}

}  // namespace fontconv
