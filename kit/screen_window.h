// Pixel addressing in banked screen memory: the only code that knows pitch and banks.
#pragma once
#include <stdint.h>

// The window's position in the mode's granularity units as last set, and
// the shift from 64 KB banks to those units for the granularity it was
// worked out from. Written by this file only; a mode set leaves the
// position as it was.
struct BankCache {
    uint16_t position;
    uint16_t granularityKb, shift;
};
extern BankCache bankCache;

// Halvings from 64 KB banks down to the current mode's window granularity.
uint16_t BankShift();
// Window A and B to 64 KB bank number bank; no call when it is set already.
void SetBank(uint16_t bank);

// The fast path for glyph cells: count rows of at most eight pixels from
// (x, y) down (clipped by the caller). Pixel k of row r is bit 7 - k of
// rows[r] << shift: ink where it is set, paper where it is clear; a negative
// colour is not stored. False for pixels other than single bytes: the caller
// then uses the Store calls. Rows across a bank edge go pixel by pixel.
bool StoreBitRows(int16_t x, int16_t y, const uint8_t* rows, uint16_t count, uint8_t shift, uint8_t width,
                  int32_t ink, int32_t paper);
// How many rows from row y on (at least 1, at most most) lie wholly in the
// 64 KB bank of row y's first byte; 1 when row y crosses a bank edge.
uint16_t RowsInOneBank(int16_t y, uint16_t most);
// Inside the clip rectangle (left/top included, right/bottom excluded).
bool PixelVisible(int16_t x, int16_t y);
// Stores one pixel of bytesPerPixel bytes; the caller has clipped it.
void StorePixel(int16_t x, int16_t y, int32_t colour);
// Stores columns x1..x2 (x1 <= x2, clipped by the caller) of row y.
void StoreSpan(int16_t x1, int16_t x2, int16_t y, int32_t colour);
// Stores rows y1..y2 (y1 <= y2, clipped by the caller) of column x.
void StoreColumn(int16_t x, int16_t y1, int16_t y2, int32_t colour);
// Stores columns x1..x2 of rows y1..y2 (x1 <= x2, y1 <= y2, clipped by the caller).
void StoreRows(int16_t x1, int16_t x2, int16_t y1, int16_t y2, int32_t colour);
// Copies count pixels of row y from column x on (all inside the screen).
void LoadPixels(int16_t y, int16_t x, uint16_t count, uint8_t* dst);
