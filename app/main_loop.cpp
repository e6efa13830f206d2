// The program's entry and its only loop: menu, key dispatch, automatic run.
#include "app/main_loop.h"

#include "app/key_input.h"
#include "app/main_menu.h"
#include "app/settings.h"
#include "decor/font_table.h"
#include "kit/bios_mode.h"
#include "kit/fatal.h"
#include "kit/vbe_modes.h"
#include "platform/pc.h"
#include "screens/screens.h"

namespace {

// Draws the menu, waits for a key listed in the table and shows the matching screens with a timed
// wait after each, then draws the menu again. While the automatic run is on, a wait that times out
// yields the bytes "-1", which the table maps like a key press, so the tour starts through the
// same dispatch. Both ways out, Esc and the end of the tour, restore text mode first.
enum class MenuKey { NONE, ESC, MODE_LIST, PALETTE, FONTS, ABOUT, TOGGLE_AUTO, AUTO_RUN };

struct KeyAction {
    Bytes key;
    MenuKey action;
};
constexpr KeyAction MENU_KEYS[] = {
    {"\x1b", MenuKey::ESC},  {"G", MenuKey::MODE_LIST},   {"g", MenuKey::MODE_LIST},   {"F", MenuKey::PALETTE},
    {"f", MenuKey::PALETTE}, {"S", MenuKey::FONTS},       {"s", MenuKey::FONTS},       {"A", MenuKey::ABOUT},
    {"a", MenuKey::ABOUT},   {"Z", MenuKey::TOGGLE_AUTO}, {"z", MenuKey::TOGGLE_AUTO}, {"-1", MenuKey::AUTO_RUN},
};

MenuKey Classify(const Key& key) {
    for (const KeyAction& entry : MENU_KEYS)
        if (SameBytes(entry.key, key.Text())) return entry.action;
    return MenuKey::NONE;
}

// The key itself is dropped. With the automatic run off there is no time limit.
void Pause() { WaitKeyTimed(); }

[[noreturn]] void EndProgram() {
    RestoreTextMode();
    pc::ExitProgram(EXIT_NORMAL);
}

[[noreturn]] void AutomaticRun() {
    // Holds for later waits until the next call: 2000 hundredths are 20 s.
    SetKeyTimeout(2000);
    ShowModeList();
    Pause();
    PhotoModeList();
    SetKeyTimeout(1000);
    Pause();
    SetKeyTimeout(3000);
    ShowAboutPage1();
    Pause();
    SetKeyTimeout(2000);
    ShowAboutPage2();
    Pause();
    EndProgram();
}

}  // namespace

void RunPixmora() {
    int16_t bpp = 8;
    SetMode640x480(bpp);
    FillFontTable();
    ResetSettings();
    for (;;) {
        DrawMainMenu();
        MenuKey action;
        // An unlisted key waits again without a redraw, and the time-out starts anew.
        do action = Classify(WaitKeyTimed());
        while (action == MenuKey::NONE);
        switch (action) {
            // EndProgram does not return, so nothing falls through into the palette; AUTO_RUN
            // relies on the same.
            case MenuKey::ESC: EndProgram();
            case MenuKey::PALETTE:
                ShowPalette();
                Pause();
                break;
            case MenuKey::MODE_LIST:
                SetKeyTimeout(2000);
                ShowModeList();
                Pause();
                // These 10 s stay set after the case, so the menu's next wait uses them too.
                SetKeyTimeout(1000);
                PhotoModeList();
                Pause();
                break;
            case MenuKey::FONTS:
                ShowFonts();
                Pause();
                break;
            case MenuKey::ABOUT:
                ShowAboutPage1();
                Pause();
                ShowAboutPage2();
                Pause();
                break;
            case MenuKey::TOGGLE_AUTO: ToggleAutoRun(); break;
            case MenuKey::AUTO_RUN: AutomaticRun();
            case MenuKey::NONE: break;
        }
    }
}
