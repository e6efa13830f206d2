// VBE presence test, mode probing for the mode list, and the mode search of the mode set.
#pragma once
#include <stdint.h>

// The controller block keeps "ASEV" until a BIOS answers; it is never preset again.
class VbeModesState {
    static uint8_t vbeInfoBlock[512];
    friend int16_t VbePresent();
    friend void ResetVbeModes();
};

// Function 00h: -1 (true) when the block's signature, read as a little-endian
// number, lies below the preset "ASEV", as "VESA" does (written by this call
// or an earlier one); 0 otherwise.
int16_t VbePresent();
// The state at start-up: "ASEV", no answer yet.
inline void ResetVbeModes() {
    __builtin_memset(VbeModesState::vbeInfoBlock, 0, sizeof VbeModesState::vbeInfoBlock);
    __builtin_memcpy(VbeModesState::vbeInfoBlock, "ASEV", 4);
}

// The usable modes from 100h to 400h in ascending order; the BIOS is asked
// about each number once, so a whole walk costs one 4F01h per number.
struct ModeWalk {
    uint16_t next;  // the number the next step asks about first
};
// A usable mode: its number and the fields of its ModeInfoBlock the mode list shows.
struct UsableMode {
    uint16_t number, width, height;
    uint8_t bitsPerPixel;
};
ModeWalk StartModeWalk();                               // ends the program with the message without VBE
bool NextUsableMode(ModeWalk& walk, UsableMode& mode);  // false past the last usable mode
void SetMode640x480(int16_t& bpp);
void SetVesaMode(int16_t width, int16_t height, int16_t& bpp);
