// PXBENCH.COM: times the menu from start, each screen, its two floors and a few kit cases; writes BENCH.TXT.
// Nothing in this build counts or probes: the drawing runs as in PIXMORA.COM.
#include "app/main_menu.h"
#include "bench/dos/bench_cases.h"
#include "bench/dos/bench_report.h"
#include "bench/dos/floors.h"
#include "decor/font_table.h"
#include "kit/bios_mode.h"
#include "kit/bmp_export.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/pit_clock.h"
#include "kit/text_render.h"
#include "platform/pc.h"

namespace {

// Times the menu from the mode set onwards, then each screen and its replayed floors, then the kit
// cases, with one report line per measurement. MENU on the command line ends the run after the
// first line. The lines collect in memory until Finish, which brings back text mode before the
// report is printed and written.
constexpr uint8_t EMBOSS_FONT = 6;
constexpr Bytes LINE = "Dieses Programm ist als Recycling-Produkt entstanden, ganz einfach";
// Stepped before each draw that uses it, so successive draws store different values; it wraps from
// 255 to 0.
uint8_t colour;

void FillFullScreen() { FillBox(0, 0, 639, 479, ++colour); }
void RepStosdFullScreen() { FillScreenRepStosd(++colour); }
void PrintLine() { PrintFontText(0, 100, LINE, ++colour, -1); }

void SaveScreen() {
    BmpFileName name;
    name.Put("BENCH.BMP");
    SaveScreenBmp(name);
}

struct KitCase {
    const char* name;
    void (*draw)();
    uint16_t draws;
};
constexpr KitCase KIT_CASES[] = {
    {"FillBoxFullScreen", FillFullScreen, 8},
    {"RepStosdFullScreen", RepStosdFullScreen, 8},
    {"PrintFontTextPerGlyph", PrintLine, 16},
    {"SaveScreenBmp", SaveScreen, 2},
};

// Returns the sum for all draws, not the mean; the report line carries the number of draws beside
// it.
uint32_t TimeDraws(void (*draw)(), uint16_t draws) {
    uint32_t start = PitNow();
    for (uint16_t i = 0; i < draws; ++i) draw();
    return PitNow() - start;
}

// "MENU" on the command line: the menu from start only.
bool MenuOnly() {
    char tail[16];
    uint8_t len = pc::CommandTail(tail, sizeof tail);
    // The sum is computed as int, so a tail under four bytes skips the loop. " MENU", five bytes,
    // is tried at 0 and 1 and matches at 1.
    for (uint8_t i = 0; i + 4 <= len; ++i)
        if (tail[i] == 'M' && tail[i + 1] == 'E' && tail[i + 2] == 'N' && tail[i + 3] == 'U') return true;
    return false;
}

[[noreturn]] void Finish() {
    StopPitClock();
    RestoreTextMode();
    WriteBenchReport("BENCH.TXT");
    pc::ExitProgram(0);
}

}  // namespace

// PXBENCH.COM's entry.
extern "C" [[noreturn]] void RunPxBench() {
    StartPitClock();
    // Read before the start routine, so the mode set and the font table count towards the menu's
    // time.
    uint32_t start = PitNow();
    StartLikeTheProgram();
    DrawMainMenu();
    ReportLine("MenuFromStart", "draw", 1, PitNow() - start, 0);
    if (MenuOnly()) Finish();
    for (const ScreenCase& c : SCREEN_CASES) {
        ReportLine(c.name, "draw", SCREEN_DRAWS, TimeDraws(c.draw, SCREEN_DRAWS), 0);
        // ReplayTrace zeroes this before opening the file, so a trace that cannot be opened
        // reports 0 counts and 0 bytes.
        uint32_t bytes;
        uint32_t pit = ReplayTrace(c.trace, Floor::BARE_STORES, bytes);
        ReportLine(c.name, "bare", 1, pit, bytes);
        pit = ReplayTrace(c.trace, Floor::MOV_STORES, bytes);
        ReportLine(c.name, "mov", 1, pit, bytes);
        pit = ReplayTrace(c.trace, Floor::REP_STOSD, bytes);
        ReportLine(c.name, "stosd", 1, pit, bytes);
    }
    // PrintLine names no font, so its font is loaded here, after the screens and outside the timed
    // draws.
    LoadFont(FontTableEntry(EMBOSS_FONT));
    for (const KitCase& c : KIT_CASES) ReportLine(c.name, "draw", c.draws, TimeDraws(c.draw, c.draws), 0);
    Finish();
}
