// The machine every benchmark draws on: 640 x 480 x 8 with the repo's fonts in a scratch DOS directory.
#include "bench/host/bench_machine.h"

#include <filesystem>

#include "bench/host/seam_probe.h"
#include "kit/vbe_modes.h"
#include "tests/support/core_reset.h"

namespace bench {

// Sets up a fresh virtual PC in the program's screen mode and measures a drawing on it in separate
// passes: the benchmark loop with the probe left alone, one draw for counting calls, then three
// for timing them. The probe is shared state, so it is switched off at the end to keep the next
// benchmark's loop free of it. ScreenMachine has to run before MeasureDrawing.
const std::string& FontDir() {
    static const std::string DIR = [] {
        std::string scratch = testing_support::ScratchDir();
        std::filesystem::copy(std::filesystem::path(PIXMORA_ROOT) / "fonts", std::filesystem::path(scratch) / "fonts");
        return scratch;
    }();
    return DIR;
}

vpc::Card Card155() {
    std::vector<vpc::ModeRow> rows;
    for (uint16_t i = 0; i < 155; ++i) {
        // Row 1 is the only 640 x 480 mode: the others reach at most 624 x 256. Row 21, for
        // example, is 336 x 208.
        uint16_t width = i == 1 ? 640 : static_cast<uint16_t>(320 + 16 * (i % 20));
        uint16_t height = i == 1 ? 480 : static_cast<uint16_t>(200 + 8 * (i / 20));
        rows.push_back({static_cast<uint16_t>(0x100 + i), width, height, 8});
    }
    return vpc::CardFromModes(rows);
}

void ScreenMachine(const vpc::Card& card) {
    vpc::Options options;
    options.dosDir = FontDir();
    testing_support::FreshMachine(card, options);
    int16_t bpp = 8;
    SetMode640x480(bpp);
}

void MeasureDrawing(benchmark::State& state, const std::function<void()>& draw) {
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    SetProbe(Probe::COUNT);
    ResetTally();
    draw();
    // Copied out, because the next ResetTally clears the counts.
    SeamTally counted = Tally();
    constexpr int TIMED_DRAWS = 3;
    SetProbe(Probe::TIME_EXCLUDED);
    ResetTally();
    for (int i = 0; i < TIMED_DRAWS; ++i) draw();
    // Whole nanoseconds per draw; the remainder is dropped.
    int64_t excluded = Tally().excludedNs / TIMED_DRAWS;
    SetProbe(Probe::OFF);
    state.counters["bios_calls"] = static_cast<double>(counted.biosCalls);
    state.counters["file_calls"] = static_cast<double>(counted.fileCalls);
    state.counters["excluded_ns"] = static_cast<double>(excluded);
}

}  // namespace bench
