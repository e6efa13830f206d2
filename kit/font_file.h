// The current font: a font file read once into the static font buffer, or a BIOS character set.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint16_t FONT_BUFFER_SIZE = 4100;

// The text renderer's current font: glyphs either in the font buffer
// (localGlyphs) or in BIOS memory at glyphSegment:glyphOffset.
struct CurrentFontState {
    const uint8_t* localGlyphs;
    uint16_t glyphSegment, glyphOffset;
    uint16_t cellWidth, cellHeight;
};

// Written by LoadFont and SelectRomFont only (and ResetFontFile for a fresh
// start); read through CurrentFont() and FontBufferBytes().
class FontFileState {
    static uint8_t FontBuffer[FONT_BUFFER_SIZE];
    static CurrentFontState currentFont;
    friend void LoadFont(Bytes path);
    friend void SelectRomFont(uint16_t kind);
    friend void ResetFontFile();

public:
    static constexpr const CurrentFontState& current = currentFont;
    static constexpr const uint8_t (&buffer)[FONT_BUFFER_SIZE] = FontBuffer;
};

inline const CurrentFontState& CurrentFont() { return FontFileState::current; }
// The font file as last read: cell width and height words, then the glyphs.
inline const uint8_t* FontBufferBytes() { return FontFileState::buffer; }

void LoadFont(Bytes path);
// A BIOS character set (INT 10h 1130h): 0 is 8 x 8, 1 is 8 x 16, 2 is 8 x 14;
// any other kind changes nothing.
void SelectRomFont(uint16_t kind);
// The state at start-up: an empty buffer and no font.
inline void ResetFontFile() {
    __builtin_memset(FontFileState::FontBuffer, 0, FONT_BUFFER_SIZE);
    FontFileState::currentFont = CurrentFontState{};
}
