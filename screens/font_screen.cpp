// The font sample screen: each font file's name written in that font.
#include "decor/font_table.h"
#include "decor/window.h"
#include "kit/font_file.h"
#include "kit/text_render.h"
#include "screens/screens.h"

void ShowFonts() {
    constexpr int16_t LINES = 16, STEP = 17, LEFT = 20, TOP = 20, RIGHT = 260;
    DrawWindow(LEFT, TOP, RIGHT, LINES * STEP + TOP + 50, 25, "installierte Schriften");
    for (int16_t i = 1; i <= LINES; ++i) {
        LoadFont(FontTableEntry(i - 1));
        PrintFontText(LEFT + 14, STEP * i + TOP + 20, FontTableEntry(i - 1), 15, -1);
    }
}
