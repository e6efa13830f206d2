// The window's keyboard: SDL key presses and typed text as the DOS key codes the program reads.
#pragma once
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <vector>

namespace vpc {

// One key in the keyboard buffer: ascii 0 is an extended key with its scan code.
struct DosKey {
    uint8_t ascii, scan;
};

// The DOS key of a key press that typed text does not bring (Esc, Enter,
// cursor and function keys, Ctrl+letter); false for keys that come as
// text, modifiers alone and keys a PC keyboard does not have.
bool DosKeyForKeyDown(SDL_Keycode key, uint16_t modifiers, DosKey& out);

// Typed text (UTF-8) as code page 437 characters; characters the page
// lacks are dropped.
std::vector<DosKey> DosKeysForText(const char* utf8);

}  // namespace vpc
