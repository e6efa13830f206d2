// Setting a mode by number: the BIOS call, then the screen window and the mouse told its size.
#pragma once
#include <stdint.h>
#include "platform/vbe_blocks.h"

// The 4F01h answer of the last mode set. A mode 13h set replaces only its
// size, pitch and depth, so the window granularity of the mode before stays.
class ModeSetState {
    static ModeInfoBlock setModeInfo;
    friend void SetModeNumber(uint16_t mode);
    friend void ResetModeSet();
};

// The mode's 4F01h block (or mode 13h's size) goes to the screen window.
void SetModeNumber(uint16_t mode);
// The state at start-up: no block answered yet.
inline void ResetModeSet() { ModeSetState::setModeInfo = ModeInfoBlock{}; }
