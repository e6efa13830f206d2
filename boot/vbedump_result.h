// What VBEDUMP.COM left on the disk, read back for the closing text.
#pragma once
#include <stdint.h>

// From VBEDUMP.BIN: the controller block's version and memory, and the mode entries after it.
struct CardFacts {
    uint16_t version;
    uint32_t memoryKb;
    uint16_t modes;
};
// False when the file is missing or shorter than its controller block.
bool ReadCardFacts(CardFacts& facts);

// From the head of VBETEST.TXT ("..., N modes: P passed, F failed, S skipped").
struct TestCounts {
    uint16_t passed, failed, skipped;
};
bool ReadTestCounts(TestCounts& counts);
