// The text renderer: strings in the current font, pixel by pixel, clipped.
#include "kit/font.h"
#include "kit/screen_window.h"
#include "kit/video_state.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t GLYPH_BYTES = FONT_BUFFER_SIZE - 4;

int32_t ConvertColour(int32_t colour) {
    if (colour == -1) return -1;
    uint32_t v = static_cast<uint32_t>(colour);
    uint32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
    switch (videoState.modeInfo.bitsPerPixel) {
        case 15: return static_cast<int32_t>((red & 31) * 1024 + (green & 31) * 32 + (blue & 31));
        case 16: return static_cast<int32_t>((red & 31) * 2048 + (green & 63) * 32 + (blue & 31));
        default: return colour;
    }
}

// Row r of the glyph of code; rows that would lie past the font buffer are clear.
uint8_t GlyphRow(uint8_t code, uint16_t row) {
    const CurrentFontState& font = videoState.currentFont;
    uint32_t index = uint32_t(code) * font.cellHeight + row;
    if (font.localGlyphs != nullptr) return index < GLYPH_BYTES ? font.localGlyphs[index] : 0;
    uint8_t byte = 0;
    pc::farRead(font.glyphSegment, static_cast<uint16_t>(font.glyphOffset + index), &byte, 1);
    return byte;
}

// The cell offsets k in [0, size) whose screen coordinate pen + k (16-bit
// wrap) lies in [low, high): at most two runs. Cells of up to 65535 pixels are
// walked only where they can be seen.
struct Runs {
    uint32_t first[2], end[2];
    uint8_t count;
};

Runs VisibleRuns(int16_t pen, uint16_t size, int16_t low, int16_t high) {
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

// Columns first..end-1 of one glyph row, pixel by pixel; neighbouring pixels
// of one colour go out as one span.
void DrawColumns(int16_t penX, int16_t y, uint8_t bits, uint32_t first, uint32_t end, int32_t ink,
                 int32_t paper) {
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

// The same for transparent paper and columns within the first eight, where
// only the runs of set bits are stored: found with bit scans, not column by column.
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

// Columns first..end-1 (within the first eight) of one glyph row straight
// into the window; false where the fast path does not apply.
bool StoreGlyphRow(int16_t penX, int16_t y, uint8_t bits, uint32_t first, uint32_t end, int32_t ink,
                   int32_t paper) {
    uint16_t offset;
    if (end > 8 || !WindowRow(static_cast<int16_t>(penX + first), y, static_cast<uint16_t>(end - first), offset))
        return false;
    for (uint32_t mask = 0x80u >> first, stop = 0x80u >> end; mask != stop; mask >>= 1, ++offset) {
        int32_t colour = (bits & mask) ? ink : paper;
        if (colour >= 0) pc::windowPut(offset, static_cast<uint8_t>(colour));
    }
    return true;
}

void DrawGlyph(int16_t penX, int16_t penY, uint8_t code, int32_t ink, int32_t paper) {
    const CurrentFontState& font = videoState.currentFont;
    Runs rows = VisibleRuns(penY, font.cellHeight, videoState.clipTop, videoState.clipBottom);
    Runs columns = VisibleRuns(penX, font.cellWidth, videoState.clipLeft, videoState.clipRight);
    for (uint8_t ri = 0; ri < rows.count; ++ri) {
        for (uint32_t r = rows.first[ri]; r < rows.end[ri]; ++r) {
            uint8_t bits = GlyphRow(code, static_cast<uint16_t>(r));
            int16_t y = static_cast<int16_t>(penY + r);
            for (uint8_t ci = 0; ci < columns.count; ++ci) {
                if (StoreGlyphRow(penX, y, bits, columns.first[ci], columns.end[ci], ink, paper)) continue;
                if (paper < 0 && ink >= 0 && columns.end[ci] <= 8)
                    DrawInkRuns(penX, y, bits, columns.first[ci], columns.end[ci], ink);
                else
                    DrawColumns(penX, y, bits, columns.first[ci], columns.end[ci], ink, paper);
            }
        }
    }
}

}  // namespace

void PrintFontText(int16_t x, int16_t y, Bytes text, int32_t colour, int32_t background) {
    int32_t ink = ConvertColour(colour);
    int32_t paper = ConvertColour(background);
    int16_t penX = x;
    for (uint16_t i = 0; i < text.len && text.at(i) != 0; ++i) {
        DrawGlyph(penX, y, text.at(i), ink, paper);
        penX = static_cast<int16_t>(penX + videoState.currentFont.cellWidth);
    }
}
