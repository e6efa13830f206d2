// The kit's operations against their floors: full-screen fill, glyphs, the BMP export.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/host/bench_machine.h"
#include "decor/font_table.h"
#include "kit/bmp_export.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/text_render.h"

namespace {

// Measures the kit's fill, text and BMP export on a fresh machine each, and a plain memset over as
// many bytes as the floor for the fill. Machine set-up, font loading and the first fill before the
// export stay outside the measured part. The colour steps with each draw, so repeated draws do not
// store the same value again.
constexpr uint32_t SCREEN_BYTES = 640 * 480;
constexpr uint8_t EMBOSS_FONT = 6;
constexpr Bytes LINE = "Dieses Programm ist als Recycling-Produkt entstanden, ganz einfach";

void BM_FillBoxFullScreen(benchmark::State& state) {
    bench::ScreenMachine(vpc::DefaultCard());
    uint8_t colour = 0;
    bench::MeasureDrawing(state, [&] { FillBox(0, 0, 639, 479, ++colour); });
}

void BM_MemsetFullScreen(benchmark::State& state) {
    bench::ScreenMachine(vpc::DefaultCard());
    uint8_t* video = vpc::VideoMemory();
    uint8_t colour = 0;
    for (auto _ : state) {
        // Writes all 307200 bytes in one linear run, with no bank calls in between.
        std::memset(video, ++colour, SCREEN_BYTES);
        benchmark::ClobberMemory();
    }
    // Counts bytes per pass, however wide the stores inside memset are.
    state.counters["stores"] = SCREEN_BYTES;
}

void BM_PrintFontTextPerGlyph(benchmark::State& state) {
    bench::ScreenMachine(vpc::DefaultCard());
    LoadFont(FontTableEntry(EMBOSS_FONT));
    uint8_t colour = 0;
    bench::MeasureDrawing(state, [&] { PrintFontText(0, 100, LINE, ++colour, -1); });
    // Bytes of the line drawn per iteration; divide the time by it for the cost of one.
    state.counters["glyphs"] = LINE.len;
}

void BM_SaveScreenBmp(benchmark::State& state) {
    bench::ScreenMachine(vpc::DefaultCard());
    FillBox(0, 0, 639, 479, 7);
    bench::MeasureDrawing(state, [] {
        BmpFileName name;
        name.Put("bench.bmp");
        SaveScreenBmp(name);
    });
}

}  // namespace

// The unit applies to the benchmark times only; excluded_ns stays in nanoseconds.
BENCHMARK(BM_FillBoxFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintFontTextPerGlyph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveScreenBmp)->Unit(benchmark::kMicrosecond);
