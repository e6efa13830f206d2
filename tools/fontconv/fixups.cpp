// The fix-ups named in fixups.h.
#include "fontconv/fixups.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "fontconv/source_font.h"

namespace fontconv {
namespace {

// Repairs and completes a CellFont in place. The umlaut steps work from a table that ties each
// accented code to its base letter and to a capital as a substitute. The present flags link the
// steps: composing and filling act on codes not yet present and then mark them, while splitting
// and hollowing touch only those that are. ApplyPatches overwrites whatever the earlier steps
// left.
struct Umlaut {
    int code;
    int base;
    int capital;
};

// ä ë ï ö ü ÿ Ä Ö Ü with their base letters.
constexpr Umlaut UMLAUTS[] = {
    {0x84, 'a', 'A'}, {0x89, 'e', 'E'}, {0x8B, 'i', 'I'}, {0x94, 'o', 'O'}, {0x81, 'u', 'U'},
    {0x98, 'y', 'Y'}, {0x8E, 'A', 'A'}, {0x99, 'O', 'O'}, {0x9A, 'U', 'U'},
};

// These shapes join up with the neighbouring cells, so FillFromRom must carry them to the cell's
// edge.
bool IsBoxOrBlock(int code) { return code >= 0xB0 && code <= 0xDF; }

}  // namespace

void SplitUmlautDots(CellFont& font) {
    for (const Umlaut& u : UMLAUTS) {
        if (!font.present[u.code] || !font.present[u.base]) continue;
        for (int y = 0; y < font.cellHeight; ++y) {
            // A row belongs to the dots when the umlaut has ink there and the base letter has
            // none.
            if (font.rows[u.base][y] || !font.rows[u.code][y]) continue;
            uint8_t row = font.rows[u.code][y], split = 0;
            for (int x = 0; x < 8;) {
                if (!((row >> (7 - x)) & 1)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end + 1 < 8 && ((row >> (7 - (end + 1))) & 1)) ++end;
                // Keeps only the two ends of each run: a bar 0x3C, columns 2 to 5, becomes 0x24.
                // Runs of one or two pixels stay as they are.
                split |= static_cast<uint8_t>((0x80 >> x) | (0x80 >> end));
                x = end + 1;
            }
            font.rows[u.code][y] = split;
        }
        // Dots resting on the letter read as one blob: drop their lowest row to open a gap.
        int dotRows = 0;
        // Ends one row early because the body looks at y + 1. With dots in rows 2 and 3 and the
        // letter starting in row 4, row 3 is cleared; dots only one row high are kept.
        for (int y = 0; y + 1 < font.cellHeight; ++y) {
            if (font.rows[u.base][y]) break;
            if (font.rows[u.code][y]) ++dotRows;
            if (dotRows > 1 && font.rows[u.code][y] && font.rows[u.code][y + 1] && font.rows[u.base][y + 1])
                font.rows[u.code][y] = 0;
        }
    }
}

// Replaces each glyph by its outline: blank pixels with ink among their eight neighbours are set,
// and the former ink becomes blank. Outline that would fall outside the cell is lost.
void MakeHollow(CellFont& font) {
    // A row is one byte, so wider cells still have only 8 columns to work on.
    const int columns = std::min(font.cellWidth, 8);
    for (int code = 0; code < 256; ++code) {
        if (!font.present[code]) continue;
        // Built apart from the glyph, so that new outline pixels are not taken for ink by the
        // pixels after them.
        std::array<uint8_t, MAX_CELL_HEIGHT> ring{};
        for (int y = 0; y < font.cellHeight; ++y)
            for (int x = 0; x < columns; ++x) {
                if (font.Ink(code, x, y)) continue;
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && nx < columns && ny >= 0 && ny < font.cellHeight && font.Ink(code, nx, ny))
                            touches = true;
                    }
                if (touches) ring[y] |= static_cast<uint8_t>(0x80 >> x);
            }
        font.rows[code] = ring;
    }
}

void ComposeUmlauts(CellFont& font) {
    for (const Umlaut& u : UMLAUTS) {
        if (font.present[u.code]) continue;
        int base = font.present[u.base] ? u.base : u.capital;
        if (!font.present[base]) continue;
        uint8_t all = 0;
        for (int y = 0; y < font.cellHeight; ++y) all |= font.rows[base][y];
        // A blank letter has no first or last column, and the two searches below would find no
        // place to stop.
        if (!all) continue;
        int first = 0, last = 7;
        while (!((all >> (7 - first)) & 1)) ++first;
        while (!((all >> (7 - last)) & 1)) --last;
        font.rows[u.code] = font.rows[base];
        // Puts the dots in the top row, replacing what the letter had there, one column in from
        // each side. A letter in columns 1 to 6 gets them at 2 and 5, which is 0x24. min and max
        // keep them within a narrow letter.
        font.rows[u.code][0] =
            static_cast<uint8_t>((0x80 >> std::min(first + 1, last)) | (0x80 >> std::max(last - 1, first)));
        font.present[u.code] = true;
    }
}

void FillFromRom(CellFont& font, const CellFont& rom, int baseline, const std::array<bool, 256>& force) {
    // Moves the ROM glyphs onto the font's baseline. With baseline 12 and a ROM baseline of 14 the
    // shift is -2, so cell row 0 takes ROM row 2.
    const int shift = baseline - BaselineOf(rom);
    for (int code = 0; code < 256; ++code) {
        if (font.present[code] && !force[code]) continue;
        font.rows[code] = {};
        for (int y = 0; y < font.cellHeight; ++y) {
            int romY = y - shift;
            // Repeats the ROM's first or last row beyond its ends, so lines reach the cell's edge;
            // other characters stay blank there.
            if (IsBoxOrBlock(code)) romY = std::clamp(romY, 0, rom.cellHeight - 1);
            if (romY >= 0 && romY < rom.cellHeight) font.rows[code][y] = rom.rows[code][romY];
        }
        font.present[code] = true;
    }
}

}  // namespace fontconv

namespace fontconv {

// Reads blocks of a '=' line with hex codes followed by rows of '#' and '.'. All codes of one line
// get the same drawing. Empty lines and those starting with ';' are skipped without counting as
// rows.
void ApplyPatches(CellFont& font, const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::vector<int> codes;
    int row = 0, lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '=') {
            codes.clear();
            std::istringstream words(line.substr(1));
            for (std::string w; words >> w;) {
                size_t used = 0;
                int code = -1;
                try {
                    code = std::stoi(w, &used, 16);
                } catch (const std::logic_error&) {}
                // After a failed stoi the code is still -1; the length test catches words with
                // trailing characters, such as "5Cx".
                if (code < 0 || code > 255 || used != w.size())
                    throw FontError(path + ":" + std::to_string(lineNo) + ": bad code '" + w + "'");
                codes.push_back(code);
                // Cleared at once, so the drawing replaces the old glyph, and rows or columns left
                // out stay blank.
                font.rows[code] = {};
                font.present[code] = true;
            }
            row = 0;
            continue;
        }
        if (codes.empty() || row >= font.cellHeight || line.size() > 8 ||
            line.find_first_not_of("#.") != std::string::npos)
            throw FontError(path + ":" + std::to_string(lineNo) +
                            ": expected a glyph row of up to 8 '#' and '.' after '= code'");
        for (int code : codes)
            for (size_t x = 0; x < line.size(); ++x)
                if (line[x] == '#') font.Set(code, static_cast<int>(x), row);
        ++row;
    }
}

}  // namespace fontconv
