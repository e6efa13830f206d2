// The one description of the current mode and drawing target.
#pragma once
#include <stdint.h>
#include "kit/vbe_blocks.h"

// The text renderer's current font: glyphs either in the font buffer
// (localGlyphs) or in BIOS memory at glyphSegment:glyphOffset.
struct CurrentFontState {
    const uint8_t* localGlyphs;
    uint16_t glyphSegment, glyphOffset;
    uint16_t cellWidth, cellHeight;
};

struct VideoState {
    ModeInfoBlock modeInfo;
    int16_t clipLeft, clipTop, clipRight, clipBottom;
    CurrentFontState currentFont;
    uint8_t pixelShift;
    uint16_t bytesPerPixel;
};

extern VideoState videoState;
