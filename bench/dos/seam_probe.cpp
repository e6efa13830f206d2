// The linker's --wrap sends the core's seam calls here first (see mk/bench.mk).
#include "bench/dos/seam_probe.h"

#include "bench/dos/pit_read_cost.h"
#include "bench/seam_real.h"
#include "kit/pit_clock.h"
#include "platform/pc.h"

namespace {

// Catches the core's BIOS and file calls, forwards them unchanged and, while timing is on, adds
// the PIT counts each took to one shared tally. The PIT clock has to run before timing is switched
// on; the tally is reset before each measured case and read after it.
Probe probe = Probe::OFF;
SeamTally tally;
uint32_t clockCost;

uint32_t TimerStart() { return probe == Probe::TIME_EXCLUDED ? PitNow() : 0; }

void TimerStop(uint32_t start) {
    // Takes off the cost of reading the clock: 50 counts between the reads at a cost of 3 add 47.
    if (probe == Probe::TIME_EXCLUDED) tally.excludedPit += PitNow() - start - clockCost;
}

}  // namespace

void SetProbe(Probe p) {
    if (p == Probe::TIME_EXCLUDED && clockCost == 0) clockCost = PitReadCost();
    probe = p;
}

void ResetTally() { tally = {0}; }
SeamTally Tally() { return tally; }

extern "C" {

// The name encodes the parameter types, the last t being uint16_t; if pc::Int10 changes its
// signature, this name has to change with it.
void __wrap__ZN2pc5Int10ERNS_4RegsEPvt(pc::Regs& r, void* block, uint16_t blockLen) {
    uint32_t start = TimerStart();
    __real__ZN2pc5Int10ERNS_4RegsEPvt(r, block, blockLen);
    TimerStop(start);
}

uint16_t __wrap__ZN2pc8FileOpenEPKchRt(const char* path, uint8_t access, uint16_t& handle) {
    uint32_t start = TimerStart();
    uint16_t result = __real__ZN2pc8FileOpenEPKchRt(path, access, handle);
    TimerStop(start);
    return result;
}

uint16_t __wrap__ZN2pc8FileReadEtPvtRt(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    uint32_t start = TimerStart();
    uint16_t result = __real__ZN2pc8FileReadEtPvtRt(handle, dst, len, error);
    TimerStop(start);
    return result;
}

uint16_t __wrap__ZN2pc9FileCloseEt(uint16_t handle) {
    uint32_t start = TimerStart();
    uint16_t error = __real__ZN2pc9FileCloseEt(handle);
    TimerStop(start);
    return error;
}

}  // extern "C"
