// The window's key table: SDL keys and modifiers to DOS key codes, and typed text to code page 437.
#include "host/frontends/sdl_keys.h"

#include "host/frontends/cp437_unicode.h"

namespace vpc {

namespace {

// Scan codes of an extended key, alone and with Shift, Ctrl or Alt, as the
// enhanced keyboard BIOS reports them; 0 where the BIOS gives the plain one.
struct ExtendedKey {
    SDL_Keycode key;
    uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey EXTENDED_KEYS[] = {
    {SDLK_F1, 0x3B, 0x54, 0x5E, 0x68},  {SDLK_F2, 0x3C, 0x55, 0x5F, 0x69},    {SDLK_F3, 0x3D, 0x56, 0x60, 0x6A},
    {SDLK_F4, 0x3E, 0x57, 0x61, 0x6B},  {SDLK_F5, 0x3F, 0x58, 0x62, 0x6C},    {SDLK_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDLK_F7, 0x41, 0x5A, 0x64, 0x6E},  {SDLK_F8, 0x42, 0x5B, 0x65, 0x6F},    {SDLK_F9, 0x43, 0x5C, 0x66, 0x70},
    {SDLK_F10, 0x44, 0x5D, 0x67, 0x71}, {SDLK_F11, 0x85, 0x87, 0x89, 0x8B},   {SDLK_F12, 0x86, 0x88, 0x8A, 0x8C},
    {SDLK_UP, 0x48, 0, 0x8D, 0x98},     {SDLK_DOWN, 0x50, 0, 0x91, 0xA0},     {SDLK_LEFT, 0x4B, 0, 0x73, 0x9B},
    {SDLK_RIGHT, 0x4D, 0, 0x74, 0x9D},  {SDLK_HOME, 0x47, 0, 0x77, 0x97},     {SDLK_END, 0x4F, 0, 0x75, 0x9F},
    {SDLK_PAGEUP, 0x49, 0, 0x84, 0x99}, {SDLK_PAGEDOWN, 0x51, 0, 0x76, 0xA1}, {SDLK_INSERT, 0x52, 0, 0x92, 0xA2},
    {SDLK_DELETE, 0x53, 0, 0x93, 0xA3},
};

// The number pad's cursor keys while Num Lock is off; with it on they type digits.
struct PadKey {
    SDL_Keycode pad, cursor;
};

constexpr PadKey PAD_KEYS[] = {
    {SDLK_KP_8, SDLK_UP},     {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_4, SDLK_LEFT},   {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_1, SDLK_END},         {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Keys with a character that SDL does not send as text; Ctrl changes some.
struct ControlKey {
    SDL_Keycode key;
    uint8_t ascii, ctrlAscii, scan;
};

constexpr ControlKey CONTROL_KEYS[] = {
    {SDLK_ESCAPE, 27, 27, 0x01},    {SDLK_RETURN, 13, 10, 0x1C}, {SDLK_KP_ENTER, 13, 10, 0x1C},
    {SDLK_BACKSPACE, 8, 127, 0x0E}, {SDLK_TAB, 9, 9, 0x0F},
};

// The code page 437 character of a typed code point; -1 when it has none.
int Cp437Of(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
    // The German keyboard driver types these two at their places among the control codes.
    if (codePoint == 0x00B6) return 0x14;
    if (codePoint == 0x00A7) return 0x15;
    for (int i = 0; i < 128; ++i)
        if (CP437_UPPER_HALF[i] == codePoint) return 0x80 + i;
    return -1;
}

// The next code point of UTF-8 text; a malformed byte stands for itself and never matches.
uint32_t NextCodePoint(const unsigned char*& p) {
    unsigned char lead = *p++;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && more == 0) return 0xFFFD;
    uint32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        code = code << 6 | (*p++ & 0x3F);
    }
    return code;
}

}  // namespace

bool DosKeyForKeyDown(SDL_Keycode key, uint16_t modifiers, DosKey& out) {
    bool shift = modifiers & KMOD_SHIFT, ctrl = modifiers & KMOD_CTRL, alt = modifiers & KMOD_ALT;
    if (!(modifiers & KMOD_NUM))
        for (const PadKey& p : PAD_KEYS)
            if (p.pad == key) key = p.cursor;
    for (const ExtendedKey& e : EXTENDED_KEYS) {
        if (e.key != key) continue;
        uint8_t scan = alt ? e.alt : ctrl ? e.ctrl : shift ? e.shift : e.plain;
        out = {0, scan ? scan : e.plain};
        return true;
    }
    if (key == SDLK_TAB && shift && !ctrl && !alt) {
        out = {0, 0x0F};
        return true;
    }
    for (const ControlKey& c : CONTROL_KEYS) {
        if (c.key != key) continue;
        out = {ctrl ? c.ctrlAscii : c.ascii, c.scan};
        return true;
    }
    // AltGr may arrive as Ctrl+Alt; its characters come as text.
    if (ctrl && !alt && !(modifiers & KMOD_MODE) && key >= SDLK_a && key <= SDLK_z) {
        out = {static_cast<uint8_t>(key - SDLK_a + 1), 0};
        return true;
    }
    return false;
}

std::vector<DosKey> DosKeysForText(const char* utf8) {
    std::vector<DosKey> keys;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        int code = Cp437Of(NextCodePoint(p));
        if (code >= 0) keys.push_back({static_cast<uint8_t>(code), 0});
    }
    return keys;
}

}  // namespace vpc
