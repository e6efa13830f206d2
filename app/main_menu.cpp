// The main menu screen: title window, credits, menu keys and the notes on the automatic run.
#include "app/main_menu.h"

#include "app/settings.h"
#include "decor/grid_background.h"
#include "decor/text_styles.h"
#include "decor/window.h"
#include "kit/draw.h"

namespace {

// Paints the menu from back to front: background, window, then two framed areas with their text,
// each line at a fixed y. Only the [Z] line depends on state, read from the settings while
// drawing, so a toggle shows up only once the menu is drawn again.
struct Line {
    int16_t y;
    Bytes text;
};

constexpr Line KEY_LINES[] = {
    {160, "[G] = Grafikmodi Ihrer Grafikkarte auflisten"},
    {180, "[F] = Farbpalette anzeigen"},
    {200, "[S] = Schriftarten die hier Eingebaut sind anzeigen"},
    {220, "[A] = About"},
    {240, "[Esc] = Programmende"},
};

constexpr Line NOTE_LINES[] = {
    {270, "Da Programme mit der Grafik-Lib oftmals unter Windows XP"},
    {286, "Ihre Tastatureingaben nicht annehmen, hab ich hier einen"},
    {302, "automatischen Ablauf nach Zeit eingebaut."},
    {318, "Versuchen Sie, mittels Z-Taste diesen Ablauf auszuschalten"},
    {334, "Falls das nicht klappt, laeuft das Prog automatisch durch"},
    {350, "Falls doch, dann koennen Sie laut Menue Funktionen auswaehlen"},
};

}  // namespace

void DrawMainMenu() {
    DrawBackground();
    DrawWindow(50, 50, 590, 390, 0, "Pixmora  Modi Ihrer Grafikkarte anzeigen  ");
    DrawBox(65, 65, 575, 110, 0);
    DrawBox(66, 66, 576, 111, 2);
    PrintEmbossed(70, 90, "Von: das Pixmora-Team, gemacht mit C++ und eigenem Grafik-Kit", 9);
    PrintEmbossed(90, 120, "      HAUPTMENUE:", 9);
    // Names what the key would do, not the present state. Without Bytes, the two literals of
    // different length would decay to plain pointers and lose their lengths.
    PrintEmbossed(90, 140,
                  AutoRun() == 0 ? Bytes("[Z] = Automatischer Programmablauf nach Zeit Anschalten")
                                 : Bytes("[Z] = Automatischer Programmablauf nach Zeit Ausschalten"),
                  17);
    for (const Line& line : KEY_LINES) PrintEmbossed(90, line.y, line.text, 17);
    DrawBox(65, 265, 575, 370, 0);
    DrawBox(66, 266, 576, 371, 2);
    // The lines step by 16 from 270 to 350; a seventh at 366 would start only four pixels above
    // the frame's lower edge at 370.
    for (const Line& line : NOTE_LINES) PrintEmbossed(70, line.y, line.text, 25);
}
