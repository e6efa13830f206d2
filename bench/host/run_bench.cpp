// One whole headless automatic run of the program (about 95 s of virtual time), in CPU time.
#include <benchmark/benchmark.h>

#include "bench/host/bench_machine.h"
#include "tests/support/core_reset.h"

namespace {

void BM_HeadlessAutomaticRun(benchmark::State& state) {
    vpc::Options options;
    options.dosDir = bench::FontDir();
    for (auto _ : state) {
        int status = testing_support::RunFreshProgram(vpc::DefaultCard(), options);
        if (status != 0) state.SkipWithError("the automatic run did not end with status 0");
    }
    state.counters["virtual_s"] = vpc::ClockHundredths() / 100.0 - options.clockStart / 100.0;
}

}  // namespace

BENCHMARK(BM_HeadlessAutomaticRun)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
