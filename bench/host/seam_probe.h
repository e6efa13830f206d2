// Counts the core's BIOS and file calls and times them.
#pragma once
#include <cstdint>

namespace bench {

enum class Probe {
    OFF,            // calls pass straight through
    COUNT,          // BIOS and file calls are counted
    TIME_EXCLUDED,  // BIOS (INT 10h) and file calls are timed as well
};

struct SeamTally {
    uint64_t biosCalls = 0;  // INT 10h: VBE probes, mode sets, bank calls
    uint64_t fileCalls = 0;  // open, read, close (the font file reads)
    int64_t excludedNs = 0;  // time inside the BIOS and file calls
};

void SetProbe(Probe probe);
void ResetTally();
const SeamTally& Tally();

}  // namespace bench
