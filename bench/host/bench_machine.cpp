// The machine every benchmark draws on: 640 x 480 x 8 with the repo's fonts in a scratch DOS directory.
#include "bench/host/bench_machine.h"

#include <filesystem>

#include "bench/host/seam_probe.h"
#include "kit/vbe_modes.h"
#include "tests/support/core_reset.h"

namespace bench {

const std::string& FontDir() {
    static const std::string dir = [] {
        std::string scratch = testing_support::ScratchDir();
        std::filesystem::copy(std::filesystem::path(PIXMORA_ROOT) / "fonts",
                              std::filesystem::path(scratch) / "fonts");
        return scratch;
    }();
    return dir;
}

vpc::Card Card155() {
    std::vector<vpc::ModeRow> rows;
    for (uint16_t i = 0; i < 155; ++i) {
        uint16_t width = i == 1 ? 640 : static_cast<uint16_t>(320 + 16 * (i % 20));
        uint16_t height = i == 1 ? 480 : static_cast<uint16_t>(200 + 8 * (i / 20));
        rows.push_back({static_cast<uint16_t>(0x100 + i), width, height, 8});
    }
    return vpc::cardFromModes(rows);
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
    SetProbe(Probe::Count);
    ResetTally();
    draw();
    SeamTally counted = Tally();
    constexpr int kTimedDraws = 3;
    SetProbe(Probe::TimeExcluded);
    ResetTally();
    for (int i = 0; i < kTimedDraws; ++i) draw();
    int64_t excluded = Tally().excludedNs / kTimedDraws;
    SetProbe(Probe::Off);
    state.counters["bios_calls"] = static_cast<double>(counted.biosCalls);
    state.counters["file_calls"] = static_cast<double>(counted.fileCalls);
    state.counters["excluded_ns"] = static_cast<double>(excluded);
}

}  // namespace bench
