// The program's seventeen fonts: the paths the text styles and the font screen choose by number.
#include "decor/font_table.h"

Bytes FontTableState::FontTable[FONT_COUNT];

namespace {
constexpr Bytes FONT_PATHS[FONT_COUNT] = {
    "fonts\\child.fnt",    "fonts\\computer.fnt", "fonts\\courier.fnt", "fonts\\future.fnt", "fonts\\hollow.fnt",
    "fonts\\horror.fnt",   "fonts\\HylasMK.fnt",  "fonts\\Italic.fnt",  "fonts\\LCDmk.fnt",  "fonts\\Medieval.fnt",
    "fonts\\OldEng.fnt",   "fonts\\Roman.fnt",    "fonts\\Script.fnt",  "fonts\\Square.fnt", "fonts\\lcd8x8.fnt",
    "fonts\\HylasSch.fnt", "fonts\\childmk.fnt",
};
}  // namespace

void FillFontTable() {
    for (uint8_t i = 0; i < FONT_COUNT; ++i) FontTableState::FontTable[i] = FONT_PATHS[i];
}
