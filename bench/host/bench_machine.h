// The machine every benchmark draws on: 640 x 480 x 8 with the repo's fonts in a scratch DOS directory.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/vpc/virtual_pc.h"

namespace bench {

// A scratch DOS directory holding a copy of the repo's fonts (made once).
const std::string& FontDir();
// A card of 155 usable 8-bit modes, one of them 640 x 480.
vpc::Card Card155();
// A fresh core on a fresh virtual PC with the card, in the program's mode 640 x 480 x 8.
void ScreenMachine(const vpc::Card& card);
// Times draw in the benchmark loop, then draws once counting the BIOS and
// file calls and a few times timing them; the counters per draw:
// excluded_ns, bios_calls, file_calls.
void MeasureDrawing(benchmark::State& state, const std::function<void()>& draw);

}  // namespace bench
