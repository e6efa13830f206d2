// Counts the core's screen stores through the seam and times its BIOS and file calls (DOS).
#pragma once
#include <stdint.h>

enum class Probe : uint8_t {
    Off,           // calls pass straight through
    Count,         // screen bytes are counted
    TimeExcluded,  // BIOS (INT 10h) and file calls are timed in PIT counts
};

struct SeamTally {
    uint32_t screenBytes;  // bytes farWrite/farFill put into the A000h window
    uint32_t excludedPit;  // PIT counts inside the BIOS and file calls
};

void SetProbe(Probe probe);
void ResetTally();
SeamTally Tally();
