// The text renderer: strings in the current font, pixel by pixel, clipped.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

void PrintFontText(int16_t x, int16_t y, Bytes text, int32_t colour, int32_t background);
