// The text renderer: strings in the current font, pixel by pixel, clipped.
#include "kit/text_render.h"

#include "kit/font_file.h"
#include "kit/screen_window.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t GLYPH_BYTES = FONT_BUFFER_SIZE - 4;

int32_t ConvertColour(int32_t colour) {
    if (colour == -1) return -1;
    uint32_t v = static_cast<uint32_t>(colour);
    uint32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
    switch (BitsPerPixel()) {
        case 15: return static_cast<int32_t>((red & 31) * 1024 + (green & 31) * 32 + (blue & 31));
        case 16: return static_cast<int32_t>((red & 31) * 2048 + (green & 63) * 32 + (blue & 31));
        default: return colour;
    }
}

// Row r of the glyph of code; rows that would lie past the font buffer are clear.
uint8_t GlyphRow(uint8_t code, uint16_t row) {
    const CurrentFontState& font = CurrentFont();
    uint32_t index = uint32_t(code) * font.cellHeight + row;
    if (font.localGlyphs != nullptr) return index < GLYPH_BYTES ? font.localGlyphs[index] : 0;
    uint8_t byte = 0;
    pc::FarRead(font.glyphSegment, static_cast<uint16_t>(font.glyphOffset + index), &byte, 1);
    return byte;
}

// The cell offsets k in [0, size) whose screen coordinate pen + k (16-bit
// wrap) lies in [low, high): at most two runs. Cells of up to 65535 pixels are
// walked only where they can be seen.
struct Runs {
    uint32_t first[2], end[2];
    uint8_t count;
};

Runs VisibleRunsAtEdge(int16_t pen, uint16_t size, int16_t low, int16_t high) {
    Runs runs = {};
    if (high <= low) return runs;
    uint32_t start = static_cast<uint16_t>(low - pen);
    uint32_t stop = start + static_cast<uint32_t>(high - low);
    if (stop > 0x10000u) {  // the visible band wraps past offset 65535 to 0
        uint32_t end = stop - 0x10000u;
        if (end > size) end = size;
        if (end > 0) runs.first[runs.count] = 0, runs.end[runs.count++] = end;
        stop = 0x10000u;
    }
    if (stop > size) stop = size;
    if (start < stop) runs.first[runs.count] = start, runs.end[runs.count++] = stop;
    return runs;
}

// The usual cell lies wholly inside: no walk.
[[gnu::always_inline]] inline Runs VisibleRuns(int16_t pen, uint16_t size, int16_t low, int16_t high) {
    if (pen >= low && int32_t{pen} + size <= high) return {{0, 0}, {size, 0}, 1};
    return VisibleRunsAtEdge(pen, size, low, high);
}

// Columns first..end-1 of one glyph row, pixel by pixel; neighbouring pixels
// of one colour go out as one span.
void DrawColumns(int16_t penX, int16_t y, uint8_t bits, uint32_t first, uint32_t end, int32_t ink, int32_t paper) {
    uint32_t runStart = first;
    int32_t runColour = -1;
    for (uint32_t k = first; k <= end; ++k) {
        int32_t colour = -1;
        if (k < end) {
            uint32_t bit = k & 15;
            bool set = bit < 8 && (bits & (0x80u >> bit));
            colour = set ? ink : paper;
        }
        if (colour == runColour && k < end) continue;
        if (runColour >= 0)
            StoreSpan(static_cast<int16_t>(penX + runStart), static_cast<int16_t>(penX + k - 1), y, runColour);
        runStart = k;
        runColour = colour;
    }
}

// The rows of the glyph of code that can hold a set bit: none past the font buffer.
[[gnu::always_inline]] inline uint16_t RowsThatCanBeSet(uint8_t code) {
    const CurrentFontState& font = CurrentFont();
    if (font.localGlyphs == nullptr) return font.cellHeight;
    uint32_t start = uint32_t(code) * font.cellHeight;
    if (start >= GLYPH_BYTES) return 0;
    return GLYPH_BYTES - start < font.cellHeight ? static_cast<uint16_t>(GLYPH_BYTES - start) : font.cellHeight;
}

// The fast path: a cell whose visible part is one block within the glyph's
// first eight columns, its rows straight into the window. False where it
// does not apply: rows past the font buffer, a ROM glyph taller than 32 rows,
// pixels other than single bytes.
bool DrawCellRows(int16_t penX, int16_t penY, uint8_t code, uint32_t rowFirst, uint32_t rowEnd, uint32_t first,
                  uint32_t end, int32_t ink, int32_t paper) {
    const CurrentFontState& font = CurrentFont();
    uint32_t index = uint32_t(code) * font.cellHeight + rowFirst;
    uint16_t count = static_cast<uint16_t>(rowEnd - rowFirst);
    const uint8_t* rows = font.localGlyphs + index;
    uint8_t romRows[32];
    if (font.localGlyphs == nullptr) {
        if (count > sizeof romRows) return false;
        pc::FarRead(font.glyphSegment, static_cast<uint16_t>(font.glyphOffset + index), romRows, count);
        rows = romRows;
    } else if (index + count > GLYPH_BYTES) {
        return false;
    }
    return StoreBitRows(static_cast<int16_t>(penX + first), static_cast<int16_t>(penY + rowFirst), rows, count,
                        static_cast<uint8_t>(first), static_cast<uint8_t>(end - first), ink, paper);
}

// Set bits of one row in columns first..end-1 of a cell's first eight.
void DrawInkRuns(int16_t penX, int16_t y, uint8_t bits, uint32_t first, uint32_t end, int32_t ink) {
    uint32_t visible = (0xFFu >> first) & ~(0xFFu >> end);
    uint32_t left = bits & visible;
    while (left != 0) {
        uint32_t start = static_cast<uint32_t>(__builtin_clz(left)) - 24;
        uint32_t stop = start + static_cast<uint32_t>(__builtin_clz(~(left << (24 + start))));
        StoreSpan(static_cast<int16_t>(penX + start), static_cast<int16_t>(penX + stop - 1), y, ink);
        left &= 0xFFu >> stop;
    }
}

// Set bits of one row in columns first..end-1 on transparent paper: only the
// first eight columns of every 16 can be set, so each 16-column period costs
// one bit scan, however wide the cell.
void DrawInkColumns(int16_t penX, int16_t y, uint8_t bits, uint32_t first, uint32_t end, int32_t ink) {
    for (uint32_t period = first & ~15u; period < end; period += 16) {
        uint32_t low = first > period ? first - period : 0;
        uint32_t high = end - period < 8 ? end - period : 8;
        if (low < high) DrawInkRuns(static_cast<int16_t>(penX + period), y, bits, low, high, ink);
    }
}

// One glyph. Opaque paper paints the visible part of the cell once; on
// transparent paper only the rows the glyph holds and the columns that can
// be set are visited, so the work of any cell size is bounded by what its
// glyph can set. Only screen rows top..bottom-1 (inside the screen)
// are drawn.
void DrawGlyph(int16_t penX, int16_t penY, uint8_t code, int32_t ink, int32_t paper, int16_t top, int16_t bottom) {
    const CurrentFontState& font = CurrentFont();
    bool transparent = paper < 0;
    uint16_t height = transparent ? RowsThatCanBeSet(code) : font.cellHeight;
    Runs rows = VisibleRuns(penY, height, top, bottom);
    Runs columns = VisibleRuns(penX, font.cellWidth, 0, ClipRight());
    if (rows.count == 1 && columns.count == 1 && columns.end[0] <= 8 &&
        DrawCellRows(penX, penY, code, rows.first[0], rows.end[0], columns.first[0], columns.end[0], ink, paper))
        return;
    for (uint8_t ri = 0; ri < rows.count; ++ri) {
        for (uint32_t r = rows.first[ri]; r < rows.end[ri]; ++r) {
            uint8_t bits = GlyphRow(code, static_cast<uint16_t>(r));
            if (transparent && bits == 0) continue;
            int16_t y = static_cast<int16_t>(penY + r);
            for (uint8_t ci = 0; ci < columns.count; ++ci) {
                if (transparent) DrawInkColumns(penX, y, bits, columns.first[ci], columns.end[ci], ink);
                else DrawColumns(penX, y, bits, columns.first[ci], columns.end[ci], ink, paper);
            }
        }
    }
}

// The rows of glyph code from rowFirst on, count of them: in the font buffer,
// or copied from BIOS memory into romRows; null past the font buffer.
const uint8_t* CellRows(uint8_t code, uint16_t rowFirst, uint16_t count, uint8_t (&romRows)[32]) {
    const CurrentFontState& font = CurrentFont();
    uint32_t index = uint32_t(code) * font.cellHeight + rowFirst;
    if (font.localGlyphs != nullptr) return index + count <= GLYPH_BYTES ? font.localGlyphs + index : nullptr;
    pc::FarRead(font.glyphSegment, static_cast<uint16_t>(font.glyphOffset + index), romRows, count);
    return romRows;
}

// The fast path of one band of a line of text, rows top..bottom-1 of cells
// that lie within rows y.. without wrapping: the line is clipped once, the
// bank decided once for all its whole cells, and each cell's rows go
// straight into the window. Cells cut by the screen's sides, and cells whose
// rows lie past the font buffer, go the plain way. False, with nothing
// drawn, where it does not apply: cells wider than eight columns, a line that
// wraps the 16-bit plane, ROM cells taller than 32 rows, a band whose whole
// cells do not lie in one bank, pixels other than single bytes.
bool DrawBandInOneBank(int16_t x, int16_t y, Bytes text, uint16_t count, int32_t ink, int32_t paper, int16_t top,
                       int16_t bottom) {
    const CurrentFontState& font = CurrentFont();
    const int32_t width = font.cellWidth;
    const uint16_t rowFirst = static_cast<uint16_t>(top - y), rows = static_cast<uint16_t>(bottom - top);
    if (width == 0 || width > 8 || int32_t{x} + int32_t{count} * width > 0x7FFF) return false;
    if (top < y || int32_t{bottom} > int32_t{y} + font.cellHeight) return false;
    if (font.localGlyphs == nullptr && rows > 32) return false;
    const int32_t right = ClipRight();
    int32_t first = x >= 0 ? 0 : (width - 1 - int32_t{x}) / width;  // the first cell wholly right of column 0
    int32_t end = right > x ? (right - x) / width : 0;              // past the last wholly left of the right edge
    if (end > count) end = count;
    if (first > end) first = end;
    uint16_t offset = 0;
    if (first < end && !BoxInOneBank(static_cast<int16_t>(x + first * width), top,
                                     static_cast<uint16_t>((end - first) * width), rows, offset))
        return false;
    if (first > 0)
        DrawGlyph(static_cast<int16_t>(x + (first - 1) * width), y, text.At(static_cast<uint16_t>(first - 1)), ink,
                  paper, top, bottom);
    if (end < count)
        DrawGlyph(static_cast<int16_t>(x + end * width), y, text.At(static_cast<uint16_t>(end)), ink, paper, top,
                  bottom);
    // On transparent paper, when the band rows of every code lie in the font buffer, the whole
    // cells go as one line.
    if (paper < 0 && font.localGlyphs != nullptr && uint32_t{rowFirst} + rows + 255u * font.cellHeight <= GLYPH_BYTES) {
        if (first < end)
            StoreGlyphLine(offset, font.localGlyphs + rowFirst, font.cellHeight,
                           reinterpret_cast<const uint8_t*>(text.data) + first, static_cast<uint16_t>(end - first),
                           static_cast<uint8_t>(width), rows, ink);
        return true;
    }
    uint8_t romRows[32];
    for (int32_t i = first; i < end; ++i, offset = static_cast<uint16_t>(offset + width)) {
        uint8_t code = text.At(static_cast<uint16_t>(i));
        const uint8_t* cell = CellRows(code, rowFirst, rows, romRows);
        if (cell != nullptr) StoreCellRows(offset, cell, rows, static_cast<uint8_t>(width), ink, paper);
        else DrawGlyph(static_cast<int16_t>(x + i * width), y, code, ink, paper, top, bottom);
    }
    return true;
}

// The cells of one call overlap only when they span more than the 65536
// columns of the 16-bit plane; then, on transparent paper, glyph after glyph
// could store the same pixels again and again. Every set bit of a call takes
// the one ink, so the order of glyphs does not matter: each screen row
// gathers the set bits of all glyphs in a bit mask (bit 7 of byte 0 is the
// chunk's left column) and stores its runs once. The work is bounded by the bits the glyphs can set,
// not by the cell size: only the first eight columns of every 16 can be set,
// and only the bytes a row touched are scanned and cleared again.
constexpr uint16_t MASK_COLUMNS = 1024;
constexpr uint16_t MASK_BYTES = MASK_COLUMNS / 8 + 1;
uint8_t rowMask[MASK_BYTES];                   // clear between rows
uint16_t maskFirst = MASK_BYTES, maskEnd = 0;  // the bytes that may hold bits

// Eight columns from at on; the byte after them is marked too, so the last
// marked byte always ends with a clear column.
void MarkColumns(uint16_t at, uint32_t pattern) {
    uint16_t byte = at >> 3, shift = at & 7;
    rowMask[byte] = static_cast<uint8_t>(rowMask[byte] | pattern >> shift);
    rowMask[byte + 1] = static_cast<uint8_t>(rowMask[byte + 1] | pattern << (8 - shift));
    if (byte < maskFirst) maskFirst = byte;
    if (byte + 2 > maskEnd) maskEnd = static_cast<uint16_t>(byte + 2);
}

void GatherGlyphRow(int16_t penX, uint8_t bits, int16_t chunkLeft, int16_t chunkRight) {
    Runs columns = VisibleRuns(penX, CurrentFont().cellWidth, chunkLeft, chunkRight);
    for (uint8_t ci = 0; ci < columns.count; ++ci) {
        uint32_t first = columns.first[ci], end = columns.end[ci];
        for (uint32_t period = first & ~15u; period < end; period += 16) {
            uint32_t low = first > period ? first - period : 0;
            uint32_t high = end - period < 8 ? end - period : 8;
            if (low >= high) continue;
            uint32_t pattern = ((bits & (0xFFu >> low) & ~(0xFFu >> high)) << low) & 0xFFu;
            if (pattern != 0)
                MarkColumns(static_cast<uint16_t>(static_cast<int16_t>(penX + period + low) - chunkLeft), pattern);
        }
    }
}

// The column of the first set bit from k on, limit when there is none.
uint16_t NextSetBit(uint16_t k, uint16_t limit) {
    for (; k < limit; k = static_cast<uint16_t>((k | 7u) + 1)) {
        uint32_t byte = rowMask[k >> 3] & (0xFFu >> (k & 7));
        if (byte != 0) return static_cast<uint16_t>((k & ~7u) + static_cast<uint32_t>(__builtin_clz(byte)) - 24);
    }
    return limit;
}

// The column of the first clear bit from k on, which the last marked byte holds.
uint16_t NextClearBit(uint16_t k) {
    for (;; k = static_cast<uint16_t>((k | 7u) + 1)) {
        uint32_t byte = static_cast<uint8_t>(~rowMask[k >> 3]) & (0xFFu >> (k & 7));
        if (byte != 0) return static_cast<uint16_t>((k & ~7u) + static_cast<uint32_t>(__builtin_clz(byte)) - 24);
    }
}

void StoreMaskRuns(int16_t chunkLeft, int16_t y, int32_t ink) {
    uint16_t limit = static_cast<uint16_t>(maskEnd * 8);
    for (uint16_t k = NextSetBit(static_cast<uint16_t>(maskFirst * 8), limit); k < limit; k = NextSetBit(k, limit)) {
        uint16_t stop = NextClearBit(k);
        StoreSpan(static_cast<int16_t>(chunkLeft + k), static_cast<int16_t>(chunkLeft + stop - 1), y, ink);
        k = stop;
    }
    for (uint16_t b = maskFirst; b < maskEnd; ++b) rowMask[b] = 0;
    maskFirst = MASK_BYTES;
    maskEnd = 0;
}

void DrawInkText(int16_t x, int16_t y, Bytes text, uint16_t count, int32_t ink) {
    const CurrentFontState& font = CurrentFont();
    uint16_t height = 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t held = RowsThatCanBeSet(text.At(i));
        if (held > height) height = held;
    }
    Runs rows = VisibleRuns(y, height, 0, ClipBottom());
    for (uint8_t ri = 0; ri < rows.count; ++ri) {
        for (uint32_t r = rows.first[ri]; r < rows.end[ri]; ++r) {
            int16_t row = static_cast<int16_t>(y + r);
            for (int32_t left = 0; left < ClipRight(); left += MASK_COLUMNS) {
                int32_t right = left + MASK_COLUMNS < ClipRight() ? left + MASK_COLUMNS : ClipRight();
                int16_t penX = x;
                for (uint16_t i = 0; i < count; ++i) {
                    uint8_t bits = GlyphRow(text.At(i), static_cast<uint16_t>(r));
                    if (bits != 0) GatherGlyphRow(penX, bits, static_cast<int16_t>(left), static_cast<int16_t>(right));
                    penX = static_cast<int16_t>(penX + font.cellWidth);
                }
                StoreMaskRuns(static_cast<int16_t>(left), row, ink);
            }
        }
    }
}

}  // namespace

void PrintFontText(int16_t x, int16_t y, Bytes text, int32_t colour, int32_t background) {
    int32_t ink = ConvertColour(colour);
    int32_t paper = ConvertColour(background);
    uint16_t count = 0;
    while (count < text.len && text.At(count) != 0) ++count;
    if (paper < 0 && ink < 0) return;
    if (paper < 0 && uint32_t(count) * CurrentFont().cellWidth > 0x10000u) {
        DrawInkText(x, y, text, count, ink);
        return;
    }
    // A line of text that crosses a bank edge is drawn a band of rows at a
    // time, each inside one bank, so that the bank changes once per band and
    // not twice per glyph. Each pixel lies in one band and sees the glyphs in
    // their order, so the picture is the same.
    int32_t top = 0, bottom = ClipBottom();
    int32_t cellBottom = int32_t{y} + CurrentFont().cellHeight;
    if (cellBottom <= 0x7FFF) {  // a cell that does not wrap past row 32767 touches its own rows only
        if (top < y) top = y;
        if (bottom > cellBottom) bottom = cellBottom;
    }
    for (int32_t band = top; band < bottom;) {
        int16_t bandEnd = static_cast<int16_t>(
            band + RowsInOneBank(static_cast<int16_t>(band), static_cast<uint16_t>(bottom - band)));
        if (!DrawBandInOneBank(x, y, text, count, ink, paper, static_cast<int16_t>(band), bandEnd)) {
            int16_t penX = x;
            for (uint16_t i = 0; i < count; ++i) {
                DrawGlyph(penX, y, text.At(i), ink, paper, static_cast<int16_t>(band), bandEnd);
                penX = static_cast<int16_t>(penX + CurrentFont().cellWidth);
            }
        }
        band = bandEnd;
    }
}
