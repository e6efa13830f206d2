// Decorated text styles: embossed text, field boxes, riveted title bars.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

void PrintEmbossed(int16_t x, int16_t y, Bytes text, int16_t colour);
void DrawFieldBox(int16_t x, int16_t y, Bytes text1, Bytes text2, int16_t frameColour, int16_t highlight);
void DrawTitleBar(int16_t x, int16_t y, Bytes title, int16_t rivetColour, int16_t barColour);
