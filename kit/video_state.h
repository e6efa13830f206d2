// The one description of the current mode and drawing target.
#pragma once
#include <stdint.h>

// VBE ModeInfoBlock (function 01h answer).
struct ModeInfoBlock {
    uint16_t modeAttributes;       // 00h
    uint8_t winAAttributes;        // 02h
    uint8_t winBAttributes;        // 03h
    uint16_t winGranularity;       // 04h, KB
    uint16_t winSize;              // 06h, KB
    uint16_t winASegment;          // 08h
    uint16_t winBSegment;          // 0Ah
    uint16_t winFuncOff, winFuncSeg;  // 0Ch
    uint16_t bytesPerScanLine;     // 10h
    uint16_t xResolution;          // 12h
    uint16_t yResolution;          // 14h
    uint8_t xCharSize, yCharSize;  // 16h
    uint8_t numberOfPlanes;        // 18h
    uint8_t bitsPerPixel;          // 19h
    uint8_t numberOfBanks;         // 1Ah
    uint8_t memoryModel;           // 1Bh
    uint8_t bankSize;              // 1Ch
    uint8_t numberOfImagePages;    // 1Dh
    uint8_t reserved1;             // 1Eh
    uint8_t redMaskSize, redFieldPosition;      // 1Fh
    uint8_t greenMaskSize, greenFieldPosition;  // 21h
    uint8_t blueMaskSize, blueFieldPosition;    // 23h
    uint8_t rsvdMaskSize, rsvdFieldPosition;    // 25h
    uint8_t directColorModeInfo;   // 27h
    uint16_t physBaseLow, physBaseHigh;  // 28h
    uint8_t reserved2[256 - 0x2C];
} __attribute__((packed));
static_assert(sizeof(ModeInfoBlock) == 256, "ModeInfoBlock is 256 bytes");
static_assert(__builtin_offsetof(ModeInfoBlock, bitsPerPixel) == 0x19, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, blueMaskSize) == 0x23, "layout");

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
    uint16_t currentBank;
    uint16_t bankShift;
    CurrentFontState currentFont;
    int16_t originX, originY;
    uint16_t targetSegment;
    uint8_t pixelShift;
    uint16_t bytesPerPixel;
};

extern VideoState videoState;
