// The current font (font files, BIOS character sets) and the text renderer.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint16_t FONT_BUFFER_SIZE = 4100;
extern uint8_t FontBuffer[FONT_BUFFER_SIZE];

// The text renderer's current font: glyphs either in the font buffer
// (localGlyphs) or in BIOS memory at glyphSegment:glyphOffset. Written by
// LoadFont and SelectRomFont only; read through CurrentFont().
struct CurrentFontState {
    const uint8_t* localGlyphs;
    uint16_t glyphSegment, glyphOffset;
    uint16_t cellWidth, cellHeight;
};
extern CurrentFontState currentFont;
inline const CurrentFontState& CurrentFont() { return currentFont; }

void LoadFont(Bytes path);
// A BIOS character set (INT 10h 1130h): 0 is 8 x 8, 1 is 8 x 16, 2 is 8 x 14;
// any other kind changes nothing.
void SelectRomFont(uint16_t kind);
void PrintFontText(int16_t x, int16_t y, Bytes text, int32_t colour, int32_t background);
