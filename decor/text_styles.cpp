// Decorated text styles: embossed text, field boxes, riveted title bars.
#include "decor/text_styles.h"

#include "decor/font_table.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/text_render.h"

namespace {

// All sixteen pattern bits are set, so the line has no gaps; the background grid passes 0x00FF in
// the same place for its dashes.
constexpr int16_t SOLID = -1;
constexpr int32_t TRANSPARENT = -1;
// Entry numbers for FontTableEntry, counted from 0: 6 is HylasMK.fnt, 14 is lcd8x8.fnt and 13 is
// Square.fnt. Reordering the font table changes these styles.
constexpr uint8_t EMBOSS_FONT = 6, FIELD_FONT = 14, TITLE_FONT = 13;

struct EmbossPass {
    int8_t dx, dy, shade;
};
// Order matters: each pass prints over the ones before it, so the face must come last or the shade
// and edge copies would cover it.
constexpr EmbossPass EMBOSS_PASSES[] = {
    {2, 1, 0}, {1, 2, 0}, {2, 2, 0},  // lower-right shade
    {0, 0, 2}, {0, 1, 2}, {1, 0, 2},  // upper-left edge
    {1, 1, 6},                        // face
};

void Rivet(int16_t ox, int16_t y, int16_t r, int16_t b) {
    FillCircle(ox + 3, y + 4, 2, b + 1);
    FillCircle(ox + 4, y + 2, 1, r);
    DrawLine(ox + 3, y + 2, ox + 1, y + 4, r + 4, SOLID);
    DrawLine(ox + 4, y + 2, ox + 2, y + 4, r + 3, SOLID);
    DrawLine(ox + 5, y + 2, ox + 3, y + 4, r + 2, SOLID);
    PutPixel(ox + 1, y + 4, r + 5);
    PutPixel(ox + 2, y + 4, r + 5);
    PutPixel(ox + 1, y + 5, r + 5);
    PutPixel(ox + 2, y + 5, r + 5);
}

}  // namespace

void PrintEmbossed(int16_t x, int16_t y, Bytes text, int16_t colour) {
    LoadFont(FontTableEntry(EMBOSS_FONT));
    for (const EmbossPass& pass : EMBOSS_PASSES)
        PrintFontText(x + pass.dx, y + pass.dy, text, colour + pass.shade, TRANSPARENT);
}

// x and y place the first text line, not the frame, which reaches 4 pixels further out. With texts
// of 5 and 10 characters w is 80, so the frame runs from x - 4 to x + 84.
void DrawFieldBox(int16_t x, int16_t y, Bytes text1, Bytes text2, int16_t frameColour, int16_t highlight) {
    int16_t ink = highlight == 1 ? 37 : highlight == 2 ? 38 : 34;
    // An empty second text leaves one 8-pixel row; otherwise the height makes room for the line
    // printed at y + 14.
    int16_t h = text2.len == 0 ? 8 : 28;
    int16_t w = static_cast<int16_t>(8 * (text2.len > text1.len ? text2.len : text1.len));
    int16_t l = x - 4, r = x + w + 4, t = y - 4, b = y + h + 4;
    int16_t f = frameColour;
    DrawLine(l, t, r, t, f, SOLID);
    DrawLine(l, t + 1, r, t + 1, f, SOLID);
    DrawLine(l, t, l, b, f, SOLID);
    DrawLine(l + 1, t, l + 1, b, f, SOLID);
    // Drawn after the top and left edges, so the darker-or-lighter step f + 2 takes the corners
    // they share.
    DrawLine(l, b, r, b, f + 2, SOLID);
    DrawLine(l + 1, b - 1, r, b - 1, f + 2, SOLID);
    DrawLine(r, t, r, b, f + 2, SOLID);
    DrawLine(r - 1, t + 1, r - 1, b, f + 2, SOLID);
    DrawBox(l + 2, t + 2, r - 2, b - 2, 255);
    DrawLine(l + 3, t + 3, r - 3, t + 3, 36, SOLID);
    DrawLine(l + 3, t + 3, l + 3, b - 3, 36, SOLID);
    DrawLine(l + 3, b - 3, r - 3, b - 3, 35, SOLID);
    DrawLine(r - 3, t + 3, r - 3, b - 3, 35, SOLID);
    FillBox(l + 4, t + 4, r - 4, b - 4, 33);
    // PrintFontText takes no font argument, so the font has to be loaded before the first print.
    LoadFont(FontTableEntry(FIELD_FONT));
    PrintFontText(x, y, text1, ink, TRANSPARENT);
    PrintFontText(x, y + 14, text2, ink, TRANSPARENT);
}

void DrawTitleBar(int16_t x, int16_t y, Bytes title, int16_t rivetColour, int16_t barColour) {
    int16_t w = static_cast<int16_t>(8 * title.len + 12);
    int16_t b = barColour;
    // An empty title gives w = 12 and no bar, but both rivets are still drawn.
    if (w > 12) {
        // Three overlapping boxes make the bevel: the last covers all but one column and row of
        // the first at the right and bottom, and of the second at the left and top.
        FillBox(x, y, x + w + 1, y + 15, b);
        FillBox(x - 1, y - 1, x + w, y + 14, b + 3);
        FillBox(x, y, x + w, y + 14, b + 2);
    }
    Rivet(x, y, rivetColour, b);
    Rivet(x + w - 8, y, rivetColour, b);
    LoadFont(FontTableEntry(TITLE_FONT));
    PrintFontText(x + 6, y, title, 255, TRANSPARENT);
    // Callers get the emboss font back as the loaded one, whatever was loaded before.
    LoadFont(FontTableEntry(EMBOSS_FONT));
}
