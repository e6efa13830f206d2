// The mode list screen: the card's usable VBE modes in five columns of field boxes.
#include "decor/grid_background.h"
#include "decor/text_styles.h"
#include "decor/window.h"
#include "kit/vbe_modes.h"
#include "screens/screens.h"

namespace {

// Lists the usable VBE modes as rows of small boxes and sums them up in a line below. Each mode
// from the walk is turned into fixed-width text in a static table entry, which is then drawn at
// the place its running number gives. Without VBE only the frame and a message appear.
constexpr int16_t COLUMNS = 5, COLUMN_STEP = 124, LEFT = 15, TOP = 45, ROW_STEP = 13;
// 5 columns of 31 rows: the last row starts at 45 + 30 * 13 = 435, just above the summary at 449.
constexpr int16_t MOST_SHOWN = 155;

struct ModeListEntry {
    TextBuf<4> widthText, heightText;
    TextBuf<2> depthText;
    TextBuf<3> modeText;
};
ModeListEntry modeTable[MOST_SHOWN];

// Right-aligned with blanks in front. A value longer than its field keeps
// its leading digits: the field is never overrun.
template <uint16_t N>
void RightAligned(uint16_t value, TextBuf<N>& field) {
    // Five digits hold the largest 16-bit value, 65535.
    TextBuf<5> digits;
    digits.PutDecimal(value);
    field.Clear();
    // For 640 in a field of 4 this puts one blank; with no room to spare it puts none.
    for (uint16_t pad = digits.len; pad < N; ++pad) field.Put(' ');
    field.Put(digits.AsBytes());
}

void Fill(const UsableMode& mode, ModeListEntry& entry) {
    RightAligned(mode.width, entry.widthText);
    RightAligned(mode.height, entry.heightText);
    RightAligned(mode.bitsPerPixel, entry.depthText);
    entry.modeText.Clear();
    entry.modeText.PutHex(mode.number);
}

void DrawEntry(int16_t k, const ModeListEntry& entry) {
    // Entries run across before down: k = 7 gives column 2, row 1, so x = 263 and y = 58.
    int16_t x = LEFT + COLUMN_STEP * (k % COLUMNS);
    int16_t y = TOP + ROW_STEP * (k / COLUMNS);
    // The literals include the padding blanks, so they must change along with the field widths.
    bool wanted = SameBytes(entry.widthText.AsBytes(), " 640") && SameBytes(entry.heightText.AsBytes(), " 480") &&
                  SameBytes(entry.depthText.AsBytes(), " 8");
    int16_t h = wanted ? 2 : 1;
    DrawFieldBox(x, y, entry.widthText.AsBytes(), "", 1, h);
    DrawFieldBox(x + 35, y, entry.heightText.AsBytes(), "", 1, h);
    DrawFieldBox(x + 70, y, entry.depthText.AsBytes(), "", 1, h);
    DrawFieldBox(x + 89, y, entry.modeText.AsBytes(), "", 1, h);
}

}  // namespace

void ShowModeList() {
    DrawBackground();
    DrawWindow(0, 0, 639, 479, 1, "");
    // -1 is the answer for a VBE that is there; any other value ends the screen here.
    if (VbePresent() != -1) {
        PrintEmbossed(15, 13, "Schade, Ihre Grafikkarte kennt  VESA leider nicht", 1);
        return;
    }
    PrintEmbossed(15, 13, "Super, Ihre Grafikkarte kennt  VESA, folgende  Modi sind vorhanden:", 1);
    for (int16_t c = 0; c < COLUMNS; ++c) PrintEmbossed(LEFT + COLUMN_STEP * c, 27, " Br  Ho Ti Hex", 9);
    int16_t count = 0;
    UsableMode mode;
    ModeWalk walk = StartModeWalk();
    while (NextUsableMode(walk, mode)) {
        if (count < MOST_SHOWN) {
            Fill(mode, modeTable[count]);
            DrawEntry(count, modeTable[count]);
        }
        // Counting goes on past the table's end so that the summary can name the full total.
        ++count;
    }
    TextBuf<64> summary;
    if (count > MOST_SHOWN) {
        // The 155 is spelled out here and has to follow MOST_SHOWN.
        summary.Put("die ersten 155 Modi von  ");
        summary.PutDecimal(static_cast<uint16_t>(count));
        summary.Put(" vorhandenen");
    } else {
        summary.Put("das sind die  ");
        summary.PutDecimal(static_cast<uint16_t>(count));
        summary.Put(" Modi Ihrer Grafikkarte");
    }
    PrintEmbossed(15, 449, summary.AsBytes(), 9);
    PrintEmbossed(375, 449, "brauche 640x480x8 (ggf.gr\x81n)", 0);  // gr\x81n: gruen with u-umlaut
}
