// The program's palette: four ramps of eight shades, six field colours, black and white.
#include "decor/palette.h"

#include "kit/draw.h"

namespace {

struct Entry {
    int16_t index, red, green, blue;
};
// Written as they stand: the DAC keeps the low six bits of each component.
constexpr Entry SINGLE_ENTRIES[] = {
    {33, 20, 0, 0},    {34, 255, 0, 0},  {35, 15, 0, 0}, {36, 25, 0, 0},
    {37, 120, 110, 0}, {38, 0, 240, 10}, {255, 0, 0, 0}, {254, 255, 255, 255},
};

}  // namespace

void SetProgramPalette() {
    for (int16_t a = 1; a <= 8; ++a) SetPaletteEntry(a, 7 * a + 3, 7 * a + 3, 7 * a);
    for (int16_t a = 1; a <= 8; ++a) SetPaletteEntry(a + 8, 7 * a - 7, 7 * a, 7 * a - 7);
    for (int16_t a = 1; a <= 8; ++a) SetPaletteEntry(a + 16, 7 * a - 7, 7 * a, 7 * a + 5);
    for (int16_t a = 1; a <= 8; ++a) SetPaletteEntry(a + 24, 7 * a + 5, 7 * a - 7, 7 * a - 7);
    for (const Entry& e : SINGLE_ENTRIES) SetPaletteEntry(e.index, e.red, e.green, e.blue);
}
