// The program's seventeen fonts: the paths the text styles and the font screen choose by number.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint8_t FONT_COUNT = 17;
extern Bytes FontTable[FONT_COUNT];  // filled at start-up

void FillFontTable();
