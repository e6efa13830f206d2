// Bitmap font files and the text renderer.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint16_t FONT_BUFFER_SIZE = 4100;
extern uint8_t FontBuffer[FONT_BUFFER_SIZE];

void LoadFont(Bytes path);
void PrintFontText(int16_t x, int16_t y, Bytes text, int32_t colour, int32_t background);
