// What PXBENCH.COM and PXPROBE.COM measure: the screens, each with its store trace.
#include "bench/dos/bench_cases.h"

#include "app/main_menu.h"
#include "decor/font_table.h"
#include "decor/grid_background.h"
#include "kit/vbe_modes.h"
#include "screens/screens.h"

// Pairs each screen's drawing routine with its trace file, so one loop can time a screen and
// replay its stores. StartLikeTheProgram comes first: it sets the mode and fills the font table.
const ScreenCase SCREEN_CASES[7] = {
    {"Background", DrawBackground, "BG.TRC"}, {"MainMenu", DrawMainMenu, "MENU.TRC"},
    {"ModeList", ShowModeList, "MODES.TRC"},  {"Palette", ShowPalette, "PAL.TRC"},
    {"Fonts", ShowFonts, "FONTS.TRC"},        {"About1", ShowAboutPage1, "ABOUT1.TRC"},
    {"About2", ShowAboutPage2, "ABOUT2.TRC"},
};

void StartLikeTheProgram() {
    int16_t bpp = 8;
    SetMode640x480(bpp);
    FillFontTable();
}
