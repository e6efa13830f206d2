// Drawing each screen on the virtual PC.
#include <benchmark/benchmark.h>

#include "app/main_menu.h"
#include "bench/host/bench_machine.h"
#include "decor/grid_background.h"
#include "screens/screens.h"

namespace {

// Times the drawing of one screen per benchmark. Each BM_ function picks a card and a draw
// function and hands both to Screen, which calls ScreenMachine before MeasureDrawing gets the
// state. The library may call a benchmark several times to settle its iteration count, and the
// machine is then set up again each time.
void Screen(benchmark::State& state, const vpc::Card& card, void (*draw)()) {
    bench::ScreenMachine(card);
    bench::MeasureDrawing(state, draw);
}

void BM_Background(benchmark::State& s) { Screen(s, vpc::DefaultCard(), DrawBackground); }
void BM_MainMenu(benchmark::State& s) { Screen(s, vpc::DefaultCard(), DrawMainMenu); }
void BM_ModeList(benchmark::State& s) { Screen(s, vpc::LoadCard("dosbox-s3"), ShowModeList); }
// Same draw function as BM_ModeList, so only the card accounts for a difference between the two.
void BM_ModeList155(benchmark::State& s) { Screen(s, bench::Card155(), ShowModeList); }
void BM_Palette(benchmark::State& s) { Screen(s, vpc::DefaultCard(), ShowPalette); }
void BM_Fonts(benchmark::State& s) { Screen(s, vpc::DefaultCard(), ShowFonts); }
void BM_About1(benchmark::State& s) { Screen(s, vpc::DefaultCard(), ShowAboutPage1); }
void BM_About2(benchmark::State& s) { Screen(s, vpc::DefaultCard(), ShowAboutPage2); }

}  // namespace

// No fixed iteration count here: the library chooses one.
BENCHMARK(BM_Background)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModeList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModeList155)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Palette)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fonts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_About1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_About2)->Unit(benchmark::kMicrosecond);
