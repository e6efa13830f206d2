// The program's one kind of window.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

void DrawWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, Bytes title);
