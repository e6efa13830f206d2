// The kit's plain drawing operations; they draw straight into the visible screen.
#pragma once
#include <stdint.h>

void PutPixel(int16_t x, int16_t y, int32_t colour);
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, int16_t pattern);
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
void FillCircle(int16_t x, int16_t y, int16_t radius, int32_t colour);
void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue);
// Copies row y, columns min(x1,x2)..max(x1,x2), bytesPerPixel bytes each.
void ReadPixelRow(int16_t y, int16_t x1, int16_t x2, uint8_t* buffer);
