// The floors a screen's stores are held against on DOS, written straight in machine code.
#pragma once
#include <stdint.h>

// The whole 640 x 480 x 8 screen by rep stosd, a 64 KB bank at a time.
void FillScreenRepStosd(uint8_t colour);

enum class Floor : uint8_t {
    BARE_STORES,  // one byte store through GS for each byte, unrolled: the spans' dispatch comes off
    MOV_STORES,   // each span as a loop of single byte mov stores through GS
    REP_STOSD,    // each span as rep stosd, its last 0-3 bytes as rep stosb
};
// Replays the store trace in file (written by pixmora-store-trace on the
// host) the floor's way through the same banks. Returns the PIT counts the
// stores took, without the file reads and the bank calls; 0 when the file
// cannot be read. bytes gets the bytes stored.
uint32_t ReplayTrace(const char* file, Floor floor, uint32_t& bytes);
