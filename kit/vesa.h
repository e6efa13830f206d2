// VESA mode management: presence, probing, mode set, depth, text mode.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

// Long enough for "65535x65535 255 Bits (400h)".
using ModeText = TextBuf<32>;

int16_t VbePresent();
// The usable modes from 100h to 400h in ascending order; the BIOS is asked
// about each number once, so a whole walk costs one 4F01h per number.
struct ModeWalk {
    uint16_t next;  // the number the next step asks about first
};
ModeWalk StartModeWalk();  // ends the program with the message without VBE
bool NextUsableMode(ModeWalk& walk, ModeText& text);  // false past the last usable mode
void SetMode640x480(int16_t& bpp);
void SetVesaMode(int16_t width, int16_t height, int16_t& bpp);
void SelectPixelDepth(int16_t bpp);
int16_t PixelDepthIndex();
uint16_t ScreenWidth();
uint16_t ScreenHeight();
uint16_t BytesPerLine();
void SetModeNumber(uint16_t mode);
void SelectRomFont(uint16_t kind);
void RestoreTextMode();
