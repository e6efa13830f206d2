// The BIOS clocks: the tick count since midnight and the real-time clock's date.
#pragma once
#include <stdint.h>

// INT 1Ah function 00h.
uint32_t BiosTicks();
