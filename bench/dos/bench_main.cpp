// PXBENCH.COM: times each screen's drawing and the floors on the PC it runs on, then writes BENCH.TXT.
#include "app/main_menu.h"
#include "app/settings.h"
#include "bench/dos/bench_report.h"
#include "bench/dos/floors.h"
#include "kit/pit_clock.h"
#include "bench/dos/seam_probe.h"
#include "decor/palette.h"
#include "kit/bmp_export.h"
#include "kit/draw.h"
#include "kit/font.h"
#include "kit/vesa.h"
#include "platform/pc.h"
#include "screens/screens.h"

namespace {

constexpr uint8_t EMBOSS_FONT = 6;
constexpr Bytes kLine = "Dieses Programm ist als Recycling-Produkt entstanden, ganz einfach";
uint8_t colour;

void FillFullScreen() { FillBox(0, 0, 639, 479, ++colour); }
void RepStosdFullScreen() { FillScreenRepStosd(++colour); }
void RawSingleStores() { SingleStoresRaw(++colour); }

void SeamSingleStores() {
    ++colour;
    uint16_t off = 0;
    do pc::farWrite(0xA000, off, &colour, 1);
    while (++off != 0);
}

void PrintLine() { PrintFontText(0, 100, kLine, ++colour, -1); }

void SaveScreen() {
    BmpFileName name;
    name.put("BENCH.BMP");
    SaveScreenBmp(name);
}

struct Case {
    const char* name;
    void (*draw)();
    uint16_t draws;
    uint32_t knownStores;  // stores that bypass the seam (0: counted)
};

constexpr Case kCases[] = {
    {"Background", DrawBackground, 2, 0},
    {"MainMenu", DrawMainMenu, 2, 0},
    {"ModeList", ShowModeList, 2, 0},
    {"Palette", ShowPalette, 2, 0},
    {"Fonts", ShowFonts, 2, 0},
    {"About1", ShowAboutPage1, 2, 0},
    {"About2", ShowAboutPage2, 2, 0},
    {"FillBoxFullScreen", FillFullScreen, 8, 0},
    {"RepStosdFullScreen", RepStosdFullScreen, 8, 640ul * 480},
    {"SingleStoreFloor", SeamSingleStores, 4, 0},
    {"SingleStoreRaw", RawSingleStores, 4, 65536ul},
    {"PrintFontTextPerGlyph", PrintLine, 16, 0},
    {"SaveScreenBmp", SaveScreen, 2, 0},
};

// One draw counting the stores, the timed draws, one draw timing the BIOS and file calls.
void Measure(const Case& c) {
    SetProbe(Probe::Count);
    ResetTally();
    c.draw();
    uint32_t stores = c.knownStores != 0 ? c.knownStores : Tally().screenBytes;
    SetProbe(Probe::Off);
    uint32_t start = PitNow();
    for (uint16_t i = 0; i < c.draws; ++i) c.draw();
    uint32_t pit = PitNow() - start;
    SetProbe(Probe::TimeExcluded);
    ResetTally();
    c.draw();
    uint32_t excluded = Tally().excludedPit;
    SetProbe(Probe::Off);
    ReportLine(c.name, c.draws, pit, stores, excluded);
}

}  // namespace

// The start-up file's entry: in PXBENCH.COM the benchmark takes the program's place.
void RunPixmora() {
    int16_t bpp = 8;
    SetMode640x480(bpp);
    FillFontTable();
    LoadFont(FontTable[EMBOSS_FONT]);
    StartPitClock();
    for (const Case& c : kCases) {
        if (c.draw == PrintLine) LoadFont(FontTable[EMBOSS_FONT]);
        Measure(c);
    }
    StopPitClock();
    RestoreTextMode();
    WriteBenchReport();
    pc::exitProgram(0);
}
