// The linker's --wrap sends the core's seam calls here first (see bench/CMakeLists.txt).
#include "bench/host/seam_probe.h"

#include <chrono>

#include "bench/seam_real.h"
#include "platform/pc.h"

namespace bench {

namespace {

// Stands between the core and its BIOS and file calls. Each __wrap_ function passes its call to
// the __real_ twin through Excluded, which forwards, counts or also times it, as the probe says.
// SetProbe leaves the tally alone, so a new measurement needs ResetTally as well.
Probe probe = Probe::OFF;
SeamTally tally;
int64_t clockCost = 0;  // what one timed interval adds by its two clock reads

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Averages many reads, as one is too short to time: 2,500,000 ns for the loop gives 25 ns.
int64_t MeasureClockCost() {
    constexpr int ROUNDS = 100000;
    int64_t start = Now();
    for (int i = 0; i < ROUNDS; ++i) Now();
    return (Now() - start) / ROUNDS;
}

template <typename Call>
void Excluded(uint64_t& counter, Call call) {
    if (probe == Probe::OFF) {
        call();
        return;
    }
    ++counter;
    if (probe == Probe::COUNT) {
        call();
        return;
    }
    int64_t start = Now();
    call();
    // A call shorter than the average clock cost adds a negative amount, so the sum must stay
    // signed.
    tally.excludedNs += Now() - start - clockCost;
}

}  // namespace

void SetProbe(Probe p) {
    // Measured once, before timing starts, and kept for later switches.
    if (p == Probe::TIME_EXCLUDED && clockCost == 0) clockCost = MeasureClockCost();
    probe = p;
}

void ResetTally() { tally = SeamTally{}; }
const SeamTally& Tally() { return tally; }

}  // namespace bench

extern "C" {

// The name holds the mangled parameter types, so a changed signature needs a new name here.
void __wrap__ZN2pc5Int10ERNS_4RegsEPvt(pc::Regs& r, void* block, uint16_t blockLen) {
    bench::Excluded(bench::tally.biosCalls, [&] { __real__ZN2pc5Int10ERNS_4RegsEPvt(r, block, blockLen); });
}

uint16_t __wrap__ZN2pc8FileOpenEPKchRt(const char* path, uint8_t access, uint16_t& handle) {
    uint16_t result = 0;
    bench::Excluded(bench::tally.fileCalls, [&] { result = __real__ZN2pc8FileOpenEPKchRt(path, access, handle); });
    return result;
}

uint16_t __wrap__ZN2pc8FileReadEtPvtRt(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    uint16_t result = 0;
    bench::Excluded(bench::tally.fileCalls, [&] { result = __real__ZN2pc8FileReadEtPvtRt(handle, dst, len, error); });
    return result;
}

uint16_t __wrap__ZN2pc9FileCloseEt(uint16_t handle) {
    uint16_t error = 0;
    bench::Excluded(bench::tally.fileCalls, [&] { error = __real__ZN2pc9FileCloseEt(handle); });
    return error;
}

}  // extern "C"
