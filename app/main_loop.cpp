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

enum class MenuKey { None, Esc, ModeList, Palette, Fonts, About, ToggleAuto, AutoRun };

struct KeyAction {
    Bytes key;
    MenuKey action;
};
constexpr KeyAction kMenuKeys[] = {
    {"\x1b", MenuKey::Esc},        {"G", MenuKey::ModeList},   {"g", MenuKey::ModeList},
    {"F", MenuKey::Palette},       {"f", MenuKey::Palette},    {"S", MenuKey::Fonts},
    {"s", MenuKey::Fonts},         {"A", MenuKey::About},      {"a", MenuKey::About},
    {"Z", MenuKey::ToggleAuto},    {"z", MenuKey::ToggleAuto}, {"-1", MenuKey::AutoRun},
};

MenuKey Classify(const Key& key) {
    for (const KeyAction& entry : kMenuKeys)
        if (SameBytes(entry.key, key.text())) return entry.action;
    return MenuKey::None;
}

void Pause() { WaitKeyTimed(); }

[[noreturn]] void EndProgram() {
    RestoreTextMode();
    pc::exitProgram(EXIT_NORMAL);
}

[[noreturn]] void AutomaticRun() {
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
        do action = Classify(WaitKeyTimed());
        while (action == MenuKey::None);
        switch (action) {
            case MenuKey::Esc: EndProgram();
            case MenuKey::Palette:
                ShowPalette();
                Pause();
                break;
            case MenuKey::ModeList:
                SetKeyTimeout(2000);
                ShowModeList();
                Pause();
                SetKeyTimeout(1000);
                PhotoModeList();
                Pause();
                break;
            case MenuKey::Fonts:
                ShowFonts();
                Pause();
                break;
            case MenuKey::About:
                ShowAboutPage1();
                Pause();
                ShowAboutPage2();
                Pause();
                break;
            case MenuKey::ToggleAuto: ToggleAutoRun(); break;
            case MenuKey::AutoRun: AutomaticRun();
            case MenuKey::None: break;
        }
    }
}
