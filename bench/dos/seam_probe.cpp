// The linker's --wrap sends the core's seam calls here first (see mk/bench.mk).
#include "bench/dos/seam_probe.h"

#include "kit/pit_clock.h"
#include "bench/seam_real.h"
#include "platform/pc.h"

namespace {

Probe probe = Probe::Off;
SeamTally tally;
uint32_t clockCost;  // what one timed interval adds by its two clock reads

uint32_t MeasureClockCost() {
    constexpr uint16_t ROUNDS = 256;
    uint32_t start = PitNow();
    for (uint16_t i = 0; i < ROUNDS; ++i) PitNow();
    return (PitNow() - start) / ROUNDS;
}

uint32_t TimerStart() { return probe == Probe::TimeExcluded ? PitNow() : 0; }

void TimerStop(uint32_t start) {
    if (probe == Probe::TimeExcluded) tally.excludedPit += PitNow() - start - clockCost;
}

}  // namespace

void SetProbe(Probe p) {
    if (p == Probe::TimeExcluded && clockCost == 0) clockCost = MeasureClockCost();
    probe = p;
}

void ResetTally() { tally = {0, 0}; }
SeamTally Tally() { return tally; }

extern "C" {

void __wrap__ZN2pc8farWriteEttPKvt(uint16_t seg, uint16_t off, const void* src, uint16_t len) {
    if (probe == Probe::Count && seg == 0xA000) tally.screenBytes += len;
    __real__ZN2pc8farWriteEttPKvt(seg, off, src, len);
}

void __wrap__ZN2pc7farFillEttht(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) {
    if (probe == Probe::Count && seg == 0xA000) tally.screenBytes += len;
    __real__ZN2pc7farFillEttht(seg, off, value, len);
}

void __wrap__ZN2pc5int10ERNS_4RegsEPvt(pc::Regs& r, void* block, uint16_t blockLen) {
    uint32_t start = TimerStart();
    __real__ZN2pc5int10ERNS_4RegsEPvt(r, block, blockLen);
    TimerStop(start);
}

uint16_t __wrap__ZN2pc8fileOpenEPKchRt(const char* path, uint8_t access, uint16_t& handle) {
    uint32_t start = TimerStart();
    uint16_t result = __real__ZN2pc8fileOpenEPKchRt(path, access, handle);
    TimerStop(start);
    return result;
}

uint16_t __wrap__ZN2pc8fileReadEtPvtRt(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    uint32_t start = TimerStart();
    uint16_t result = __real__ZN2pc8fileReadEtPvtRt(handle, dst, len, error);
    TimerStop(start);
    return result;
}

void __wrap__ZN2pc9fileCloseEt(uint16_t handle) {
    uint32_t start = TimerStart();
    __real__ZN2pc9fileCloseEt(handle);
    TimerStop(start);
}

}  // extern "C"
