// The background: black, with a dashed dark-blue perspective grid below a vanishing point.
#include "decor/grid_background.h"

#include "decor/palette.h"
#include "kit/draw.h"

namespace {

constexpr int32_t GRID_COLOUR = 17;
constexpr int16_t DASHES = 0x00FF;

// floor(y * 1.1) with 1.1 as single precision holds it: 9227469 / 2^23.
int16_t GrowRow(int16_t y) { return static_cast<int16_t>((uint64_t(y) * 9227469u) >> 23); }

}  // namespace

void DrawBackground() {
    SetProgramPalette();
    FillBox(0, 0, 639, 479, 0);
    for (int16_t x = -6400; x < 7080; x += 100) DrawLine(320, -50, x, 480, GRID_COLOUR, DASHES);
    int16_t y = 0;
    for (int16_t k = 0; k <= 48; ++k) {
        y = static_cast<int16_t>(GrowRow(y) + k);
        DrawLine(0, y, 640, y, GRID_COLOUR, DASHES);
    }
}
