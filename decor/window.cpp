// The program's one kind of window: bevelled frame, interior, engraved line, title bar.
#include "decor/window.h"

#include "decor/text_styles.h"
#include "kit/draw.h"

namespace {
// Refilled by every DrawWindow from its base colour before it is read.
int16_t windowShades[12];
constexpr int16_t SHADE_STEPS[12] = {0, 1, 2, 3, 5, 7, 5, 3, 1, 0, 2, 1};
constexpr int16_t SOLID = -1;
}  // namespace

void DrawWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, Bytes title) {
    for (int i = 0; i < 12; ++i) windowShades[i] = static_cast<int16_t>(colour + SHADE_STEPS[i]);
    for (int16_t d = 0; d <= 8; ++d) DrawLine(x1, y1 + d, x2, y1 + d, windowShades[d], SOLID);
    for (int16_t d = 0; d <= 8; ++d) DrawLine(x1, y2 - 8 + d, x2, y2 - 8 + d, windowShades[d], SOLID);
    for (int16_t d = 0; d <= 8; ++d) DrawLine(x1 + d, y1 + d, x1 + d, y2 - d + 1, windowShades[d], SOLID);
    for (int16_t d = 0; d <= 8; ++d) DrawLine(x2 - d, y1 + d + 2, x2 - d, y2 - d, windowShades[8 - d], SOLID);
    FillBox(x1 + 7, y1 + 7, x2 - 7, y2 - 7, windowShades[11]);
    DrawBox(x1 + 9, y1 + 9, x2 - 10, y2 - 10, windowShades[9]);
    DrawBox(x1 + 10, y1 + 10, x2 - 9, y2 - 9, windowShades[10]);
    if (title.len >= 1) {
        int16_t tx = static_cast<int16_t>(x1 + (x2 - x1) / 2 - (8 * title.len) / 2);
        DrawTitleBar(tx, y1 + 20, title, colour, 9);
    }
}
