// The palette screen: all 256 entries as a labelled 16 x 16 grid, numbers running down the columns.
#include "decor/window.h"
#include "kit/draw.h"
#include "kit/text_render.h"
#include "screens/screens.h"

void ShowPalette() {
    DrawWindow(85, 15, 563, 395, 17, "Palettenfarben");
    for (int16_t i = 0; i < 16; ++i) {
        for (int16_t j = 0; j < 16; ++j) {
            int16_t n = static_cast<int16_t>(16 * i + j);
            FillBox(100 + 28 * i, 60 + 20 * j, 128 + 28 * i, 80 + 20 * j, n);
            TextBuf<3> label;
            label.PutDecimal(static_cast<uint16_t>(n));
            // The current font is the one the window's title bar left behind.
            PrintFontText(102 + 28 * i, 62 + 20 * j, label.AsBytes(), 15, -1);
        }
    }
}
