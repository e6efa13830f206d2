// The time of day in hundredths of a second, and waits measured across midnight.
#pragma once
#include <stdint.h>

constexpr uint32_t HUNDREDTHS_PER_DAY = 8640000;

uint32_t ClockNow();
// Hundredths from start to now; a wait that passes midnight keeps counting.
uint32_t ElapsedSince(uint32_t start);
