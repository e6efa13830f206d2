// VESA mode management: presence, probing, mode set, text mode.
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
// The mode's 4F01h block (or mode 13h's size) goes to the screen window.
void SetModeNumber(uint16_t mode);
// INT 10h function 00h.
void SetBiosMode(uint8_t mode);
// Text mode 03h, the mouse handler removed.
void RestoreTextMode();
