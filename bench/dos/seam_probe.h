// Times the core's BIOS and file calls on DOS (PXPROBE.COM only: the linker's --wrap puts it in front).
#pragma once
#include <stdint.h>

enum class Probe : uint8_t {
    OFF,            // calls pass straight through
    TIME_EXCLUDED,  // BIOS (INT 10h) and file calls are timed in PIT counts
};

struct SeamTally {
    uint32_t excludedPit;  // PIT counts inside the BIOS and file calls
};

void SetProbe(Probe probe);
void ResetTally();
SeamTally Tally();
