// The program's seventeen fonts: the paths the text styles and the font screen choose by number.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint8_t FONT_COUNT = 17;

// Filled at start-up by FillFontTable, its only writer; read by entry number.
class FontTableState {
    static Bytes FontTable[FONT_COUNT];
    friend void FillFontTable();
    friend Bytes FontTableEntry(uint8_t entry);
};

void FillFontTable();
inline Bytes FontTableEntry(uint8_t entry) { return FontTableState::FontTable[entry]; }
