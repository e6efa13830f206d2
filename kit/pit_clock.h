// Time on DOS from the PIT (channel 0 in mode 2) and the BIOS tick count.
#pragma once
#include <stdint.h>

// PIT counts per second: 1193181.67; one count is 838.1 ns.
// Puts channel 0 into mode 2 with divisor 0: the 18.2 Hz tick stays, and the
// count falls by 1 per PIT clock, which makes it readable at full resolution.
void StartPitClock();
// PIT counts since midnight: BIOS ticks x 65536 plus the counts of this tick.
uint32_t PitNow();
// Back to the BIOS's mode 3 with divisor 0.
void StopPitClock();
