// The window's key table: SDL key presses and typed text as the DOS key codes the program reads.
#include <gtest/gtest.h>

#include <string>

#include "host/frontends/sdl_keys.h"

namespace {

// Checks the two translations that feed the keyboard: DosKeyForKeyDown for key presses and
// DosKeysForText for typed text. Two tests cover the split for key presses, one with keys that
// must yield a code and one with keys that must be refused. The third sends UTF-8 through Codes,
// which gathers the resulting keys into a string of code page bytes. KeyCase serves both key press
// tests.
struct KeyCase {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    uint8_t ascii, scan;
};

// The extended keys carry ascii 0, so the scan code alone tells them apart. Plain F1 to F10 run on
// from 0x3B (F5 is 0x3B + 4 = 0x3F), while F11 and F12 sit apart at 0x85 and 0x86. A Ctrl+letter
// is the reverse: its place in the alphabet as ascii (Z is 26) and scan 0.
TEST(WindowKeys, KeyPressesWithADosCode) {
    const KeyCase cases[] = {
        {"Esc", SDLK_ESCAPE, KMOD_NONE, 27, 0x01},
        {"Enter", SDLK_RETURN, KMOD_NONE, 13, 0x1C},
        {"Enter on the pad", SDLK_KP_ENTER, KMOD_NUM, 13, 0x1C},
        {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, 10, 0x1C},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8, 0x0E},
        {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_RCTRL, 127, 0x0E},
        {"Tab", SDLK_TAB, KMOD_NONE, 9, 0x0F},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, 0, 0x0F},
        {"Up", SDLK_UP, KMOD_NONE, 0, 0x48},
        {"Down", SDLK_DOWN, KMOD_NONE, 0, 0x50},
        {"Left", SDLK_LEFT, KMOD_NONE, 0, 0x4B},
        {"Right", SDLK_RIGHT, KMOD_NONE, 0, 0x4D},
        {"Home", SDLK_HOME, KMOD_NONE, 0, 0x47},
        {"End", SDLK_END, KMOD_NONE, 0, 0x4F},
        {"PgUp", SDLK_PAGEUP, KMOD_NONE, 0, 0x49},
        {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, 0, 0x51},
        {"Ins", SDLK_INSERT, KMOD_NONE, 0, 0x52},
        {"Del", SDLK_DELETE, KMOD_NONE, 0, 0x53},
        {"Shift+Up is Up", SDLK_UP, KMOD_LSHIFT, 0, 0x48},
        {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, 0, 0x73},
        {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_LCTRL, 0, 0x84},
        {"Alt+Del", SDLK_DELETE, KMOD_LALT, 0, 0xA3},
        {"F1", SDLK_F1, KMOD_NONE, 0, 0x3B},
        {"F5", SDLK_F5, KMOD_NONE, 0, 0x3F},
        {"F10", SDLK_F10, KMOD_NONE, 0, 0x44},
        {"F11", SDLK_F11, KMOD_NONE, 0, 0x85},
        {"F12", SDLK_F12, KMOD_NONE, 0, 0x86},
        {"Shift+F1", SDLK_F1, KMOD_RSHIFT, 0, 0x54},
        {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, 0, 0x67},
        {"Alt+F12", SDLK_F12, KMOD_LALT, 0, 0x8C},
        {"Num Lock on: Caps Lock does not matter", SDLK_F2, KMOD_NUM | KMOD_CAPS, 0, 0x3C},
        {"pad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, 0, 0x48},
        {"pad 0 without Num Lock", SDLK_KP_0, KMOD_NONE, 0, 0x52},
        {"pad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, 0, 0x53},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, 1, 0},
        {"Ctrl+Shift+C", SDLK_c, KMOD_RCTRL | KMOD_LSHIFT, 3, 0},
        {"Ctrl+Z", SDLK_z, KMOD_LCTRL, 26, 0},
    };
    for (const KeyCase& c : cases) {
        // No row expects 0xEE, so a call that returns true but leaves a field unwritten fails the
        // comparison below.
        vpc::DosKey got{0xEE, 0xEE};
        // ASSERT ends the test here, because without a code the two comparisons would only look at
        // the 0xEE filler.
        ASSERT_TRUE(vpc::DosKeyForKeyDown(c.key, c.modifiers, got)) << c.what;
        EXPECT_EQ(got.ascii, c.ascii) << c.what;
        EXPECT_EQ(got.scan, c.scan) << c.what;
    }
}

// These come as typed text (or are no key of their own), so the key press must add nothing.
TEST(WindowKeys, KeyPressesLeftToTypedText) {
    // The last two columns are fillers, since a refused key has no code to compare. Both AltGr
    // rows hold Ctrl, which with a plain Q would mean control code 17; the extra Alt or mode
    // modifier has to prevent that.
    const KeyCase cases[] = {
        {"letter", SDLK_g, KMOD_NONE, 0, 0},
        {"capital letter", SDLK_g, KMOD_LSHIFT, 0, 0},
        {"space", SDLK_SPACE, KMOD_NONE, 0, 0},
        {"digit", SDLK_7, KMOD_NONE, 0, 0},
        {"German layout's ö key", 0xF6, KMOD_NONE, 0, 0},
        {"AltGr+Q as Ctrl+Alt", SDLK_q, KMOD_LCTRL | KMOD_RALT, 0, 0},
        {"AltGr+Q as mode switch", SDLK_q, KMOD_LCTRL | KMOD_MODE, 0, 0},
        {"pad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, 0, 0},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, 0, 0},
        {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, 0, 0},
    };
    for (const KeyCase& c : cases) {
        vpc::DosKey got{0xEE, 0xEE};
        EXPECT_FALSE(vpc::DosKeyForKeyDown(c.key, c.modifiers, got)) << c.what;
    }
}

// Joins the ascii bytes of the keys in order and checks on the way that typed text carries scan 0.
// EXPECT is needed here, as ASSERT works only in functions that return void.
std::string Codes(const char* utf8) {
    std::string codes;
    for (const vpc::DosKey& k : vpc::DosKeysForText(utf8)) {
        EXPECT_EQ(k.scan, 0) << utf8;
        codes += static_cast<char>(k.ascii);
    }
    return codes;
}

TEST(WindowKeys, TypedTextInCodePage437) {
    struct Case {
        const char* utf8;
        std::string codes;
    };
    // Expected values are raw code page bytes. "\x84" and "b" are separate literals because a hex
    // escape takes in every hex digit that follows, and b is one.
    const Case cases[] = {
        {"g", "g"},
        {"G", "G"},
        {" ", " "},
        {"~", "~"},
        {"ä", "\x84"},
        {"ö", "\x94"},
        {"ü", "\x81"},
        {"ß", "\xE1"},
        {"Ä", "\x8E"},
        {"Ö", "\x99"},
        {"Ü", "\x9A"},
        {"é", "\x82"},
        {"ñ", "\xA4"},
        {"£", "\x9C"},
        {"°", "\xF8"},
        {"§", "\x15"},
        {"¶", "\x14"},
        {"¤ €", " "},  // characters the page lacks are dropped
        {"aäb", "a\x84"
                "b"},  // one text event may bring several characters
        {"\x7F", ""},
        {"\xC3", ""},    // cut-off UTF-8
        {"\xC3(", "("},  // a stray lead byte does not swallow the next character
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(c.utf8), c.codes) << c.utf8;
}

}  // namespace
