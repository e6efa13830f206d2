// Pixel addressing in banked screen memory: the only code that knows pitch and banks.
#pragma once
#include <stdint.h>

// The fast path: when pixels are single bytes and count of them from column x
// of row y (clipped by the caller) lie in one bank, sets that bank and gives
// the window offset of (x, y); the caller then stores through
// pc::windowPut/windowFill. False for other depths and for rows that cross a
// bank edge: use the Store calls.
bool WindowRow(int16_t x, int16_t y, uint16_t count, uint16_t& offset);
// Inside the clip rectangle (left/top included, right/bottom excluded).
bool PixelVisible(int16_t x, int16_t y);
// Stores one pixel of bytesPerPixel bytes; the caller has clipped it.
void StorePixel(int16_t x, int16_t y, int32_t colour);
// Stores columns x1..x2 (x1 <= x2, clipped by the caller) of row y.
void StoreSpan(int16_t x1, int16_t x2, int16_t y, int32_t colour);
// Stores columns x1..x2 of rows y1..y2 (x1 <= x2, y1 <= y2, clipped by the caller).
void StoreRows(int16_t x1, int16_t x2, int16_t y1, int16_t y2, int32_t colour);
// Copies count pixels of row y from column x on (all inside the screen).
void LoadPixels(int16_t y, int16_t x, uint16_t count, uint8_t* dst);
