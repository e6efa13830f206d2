// Pixel addressing in banked screen memory: the only code that knows pitch and banks.
#pragma once
#include <stdint.h>
#include "platform/pc.h"
#include "platform/vbe_blocks.h"

// The current mode as this file addresses it: its size, pitch, depth and
// window granularity. Drawing is clipped to the screen: columns 0 to
// ClipRight() - 1, rows 0 to ClipBottom() - 1.
struct ScreenMode {
    uint16_t width, height, pitch, granularityKb;
    uint8_t bitsPerPixel;
    uint8_t pixelShift;      // from the depth asked for: 0 for 8 bits, 1 for 15, 16 and 24, 2 for 32
    uint16_t bytesPerPixel;  // likewise
    int16_t depthIndex;
};
constexpr ScreenMode START_SCREEN_MODE = {0, 0, 0, 0, 0, 0, 1, 0};

// The window's position in the mode's granularity units as last set, and
// the shift from 64 KB banks to those units for the granularity it was
// worked out from. A mode set leaves the position as it was.
struct BankCache {
    uint16_t position;
    uint16_t granularityKb, shift;
};

// The screen's state, written only by the functions named here (this
// file's, and ResetScreenWindow for a fresh start); everyone reads it.
class ScreenWindowState {
    static ScreenMode screenMode;
    static BankCache bankCache;
    friend void UseScreenMode(const ModeInfoBlock& info);
    friend void SelectPixelDepth(int16_t bpp);
    friend uint16_t BankShift();
    friend void SetBank(uint16_t bank);
    friend void ResetScreenWindow();

public:
    static constexpr const ScreenMode& mode = screenMode;
    static constexpr const BankCache& bank = bankCache;
};

// The mode the BIOS has just set, as its 4F01h block describes it.
void UseScreenMode(const ModeInfoBlock& info);
// The depth the program asked for, in bits; one it does not know changes nothing.
void SelectPixelDepth(int16_t bpp);
// The state at start-up: no mode, 8 bits, the window position 0.
inline void ResetScreenWindow() {
    ScreenWindowState::screenMode = START_SCREEN_MODE;
    ScreenWindowState::bankCache = BankCache{};
}

inline uint16_t ScreenWidth() { return ScreenWindowState::mode.width; }
inline uint16_t ScreenHeight() { return ScreenWindowState::mode.height; }
inline uint16_t BytesPerLine() { return ScreenWindowState::mode.pitch; }
inline uint8_t BitsPerPixel() { return ScreenWindowState::mode.bitsPerPixel; }
inline uint16_t BytesPerPixel() { return ScreenWindowState::mode.bytesPerPixel; }
// 0 to 4 for 8, 15, 16, 32 and 24 bits.
inline int16_t PixelDepthIndex() { return ScreenWindowState::mode.depthIndex; }
inline int16_t ClipRight() { return static_cast<int16_t>(ScreenWindowState::mode.width); }
inline int16_t ClipBottom() { return static_cast<int16_t>(ScreenWindowState::mode.height); }

// Halvings from 64 KB banks down to the current mode's window granularity.
uint16_t BankShift();
// Window A and B to 64 KB bank number bank; no call when it is set already.
void SetBank(uint16_t bank);

// The fast path for glyph cells: count rows of at most eight pixels from
// (x, y) down (clipped by the caller). Pixel k of row r is bit 7 - k of
// rows[r] << shift: ink where it is set, paper where it is clear; a negative
// colour is not stored. False for pixels other than single bytes: the caller
// then uses the Store calls. Rows across a bank edge go pixel by pixel.
bool StoreBitRows(int16_t x, int16_t y, const uint8_t* rows, uint16_t count, uint8_t shift, uint8_t width, int32_t ink,
                  int32_t paper);
// The fast path for a line of glyph cells: when columns x..x+width-1 of
// rows y..y+rows-1 are single-byte pixels wholly in one 64 KB bank, sets
// that bank (no call when it is set already) and gives the window offset of
// (x, y); false otherwise (nothing is set). The caller has clipped the box.
bool BoxInOneBank(int16_t x, int16_t y, uint16_t width, uint16_t rows, uint16_t& offset);
// Rows of at most eight pixels inside the bank BoxInOneBank set, from
// offset down: pixel k of row r is bit 7 - k of rows[r] (only the top width
// bits count), ink where set, paper where clear; a negative colour is not stored.
void StoreCellRows(uint16_t offset, const uint8_t* rows, uint16_t count, uint8_t width, int32_t ink, int32_t paper);
// StoreCellRows on transparent paper for a line of cells from offset on,
// width apart: cell c takes the rows glyphs + codes[c] * stride.
inline void StoreGlyphLine(uint16_t offset, const uint8_t* glyphs, uint16_t stride, const uint8_t* codes,
                           uint16_t cells, uint8_t width, uint16_t count, int32_t ink) {
    pc::WindowPutGlyphLine(offset, glyphs, stride, codes, cells, width, count, ScreenWindowState::mode.pitch,
                           static_cast<uint8_t>(0xFF00u >> width), static_cast<uint8_t>(ink));
}
// How many rows from row y on (at least 1, at most most) lie wholly in the
// 64 KB bank of row y's first byte; 1 when row y crosses a bank edge.
uint16_t RowsInOneBank(int16_t y, uint16_t most);
// Inside the screen.
bool PixelVisible(int16_t x, int16_t y);
// Stores one pixel of bytesPerPixel bytes; the caller has clipped it.
void StorePixel(int16_t x, int16_t y, int32_t colour);
// Stores columns x1..x2 (x1 <= x2, clipped by the caller) of row y.
void StoreSpan(int16_t x1, int16_t x2, int16_t y, int32_t colour);
// Stores rows y1..y2 (y1 <= y2, clipped by the caller) of column x.
void StoreColumn(int16_t x, int16_t y1, int16_t y2, int32_t colour);
// Stores columns x1..x2 of rows y1..y2 (x1 <= x2, y1 <= y2, clipped by the caller).
void StoreRows(int16_t x1, int16_t x2, int16_t y1, int16_t y2, int32_t colour);
// A line's error walk over points that are all inside the screen: from
// (x, y), steps more steps along the major axis, and one along the minor
// axis whenever the error is not negative (then it gains diagonal, otherwise
// straight). A point is stored when the top bit of the pattern, rotated one
// bit left a point, is set.
struct LineWalk {
    int16_t x, y;
    int16_t majorX, majorY, minorX, minorY;  // each -1, 0 or 1
    uint32_t steps;
    int32_t error, straight, diagonal;
    uint16_t pattern;
};
// The walk with its state in registers and the bank checked only at the
// stores; false for pixels other than single bytes, with nothing stored.
bool StoreLineWalk(const LineWalk& walk, int32_t colour);
// Copies count pixels of row y from column x on (all inside the screen).
void LoadPixels(int16_t y, int16_t x, uint16_t count, uint8_t* dst);
