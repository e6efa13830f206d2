// The mode list screen: the card's usable VBE modes in five columns of field boxes.
#include "decor/palette.h"
#include "decor/text_styles.h"
#include "decor/window.h"
#include "kit/vesa.h"
#include "screens/screens.h"

namespace {

constexpr int16_t COLUMNS = 5, COLUMN_STEP = 124, LEFT = 15, TOP = 45, ROW_STEP = 13;
constexpr int16_t MOST_SHOWN = 155;

struct ModeListEntry {
    TextBuf<4> widthText, heightText;
    TextBuf<2> depthText;
    TextBuf<3> modeText;
};
ModeListEntry modeTable[MOST_SHOWN];

// The characters of text from position at up to the first stop byte (or the
// end); at moves past the stop byte.
Bytes Until(Bytes text, uint16_t& at, uint8_t stop) {
    uint16_t begin = at;
    while (at < text.len && text.at(at) != stop) ++at;
    Bytes piece(text.data + begin, static_cast<uint16_t>(at - begin));
    if (at < text.len) ++at;
    return piece;
}

// Trailing blanks removed, right-aligned with blanks in front. A value longer
// than its field keeps its leading characters: the field is never overrun.
template <uint16_t N>
void RightAligned(Bytes value, TextBuf<N>& field) {
    while (value.len > 0 && value.at(value.len - 1) == ' ') --value.len;
    field.clear();
    for (uint16_t pad = value.len; pad < N; ++pad) field.put(' ');
    field.put(value);
}

void CutDescription(Bytes text, ModeListEntry& entry) {
    uint16_t at = 0;
    RightAligned(Until(text, at, 'x'), entry.widthText);
    RightAligned(Until(text, at, ' '), entry.heightText);
    RightAligned(Until(text, at, ' '), entry.depthText);
    Until(text, at, '(');
    entry.modeText.clear();
    for (uint16_t i = 0; i < 3 && at + i < text.len; ++i) entry.modeText.put(text.at(at + i));
}

void DrawEntry(int16_t k, const ModeListEntry& entry) {
    int16_t x = LEFT + COLUMN_STEP * (k % COLUMNS);
    int16_t y = TOP + ROW_STEP * (k / COLUMNS);
    bool wanted = SameBytes(entry.widthText.bytes(), " 640") && SameBytes(entry.heightText.bytes(), " 480") &&
                  SameBytes(entry.depthText.bytes(), " 8");
    int16_t h = wanted ? 2 : 1;
    DrawFieldBox(x, y, entry.widthText.bytes(), "", 1, h);
    DrawFieldBox(x + 35, y, entry.heightText.bytes(), "", 1, h);
    DrawFieldBox(x + 70, y, entry.depthText.bytes(), "", 1, h);
    DrawFieldBox(x + 89, y, entry.modeText.bytes(), "", 1, h);
}

}  // namespace

void ShowModeList() {
    DrawBackground();
    DrawWindow(0, 0, 639, 479, 1, "");
    if (VbePresent() != -1) {
        PrintEmbossed(15, 13, "Schade, Ihre Grafikkarte kennt  VESA leider nicht", 1);
        return;
    }
    PrintEmbossed(15, 13, "Super, Ihre Grafikkarte kennt  VESA, folgende  Modi sind vorhanden:", 1);
    for (int16_t c = 0; c < COLUMNS; ++c) PrintEmbossed(LEFT + COLUMN_STEP * c, 27, " Br  Ho Ti Hex", 9);
    int16_t count = 0;
    ModeText text;
    ModeWalk walk = StartModeWalk();
    while (NextUsableMode(walk, text)) {
        if (count < MOST_SHOWN) {
            CutDescription(text.bytes(), modeTable[count]);
            DrawEntry(count, modeTable[count]);
        }
        ++count;
    }
    TextBuf<64> summary;
    if (count > MOST_SHOWN) {
        summary.put("die ersten 155 Modi von  ");
        summary.putDecimal(static_cast<uint16_t>(count));
        summary.put(" vorhandenen");
    } else {
        summary.put("das sind die  ");
        summary.putDecimal(static_cast<uint16_t>(count));
        summary.put(" Modi Ihrer Grafikkarte");
    }
    PrintEmbossed(15, 449, summary.bytes(), 9);
    PrintEmbossed(375, 449, "brauche 640x480x8 (ggf.gr\x81n)", 0);  // gr\x81n: gruen with u-umlaut
}
