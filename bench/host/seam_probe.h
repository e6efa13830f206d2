// Counts the core's screen stores through the seam and times its BIOS and file calls.
#pragma once
#include <cstdint>

namespace bench {

enum class Probe {
    Off,           // calls pass straight through
    Count,         // screen bytes and calls are counted
    TimeExcluded,  // BIOS (INT 10h) and file calls are timed as well
};

struct SeamTally {
    uint64_t screenBytes = 0;   // bytes farWrite/farFill put into the A000h window
    uint64_t screenCalls = 0;   // farWrite/farFill calls on the window
    uint64_t biosCalls = 0;     // INT 10h: VBE probes, mode sets, bank calls
    uint64_t fileCalls = 0;     // open, read, close (the font file reads)
    int64_t excludedNs = 0;     // time inside the BIOS and file calls
};

void SetProbe(Probe probe);
void ResetTally();
const SeamTally& Tally();

}  // namespace bench
