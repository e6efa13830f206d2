// Program-wide settings of the main loop: font table, automatic run, time-out.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

constexpr uint8_t FONT_COUNT = 17;
extern Bytes FontTable[FONT_COUNT];  // filled at start-up

extern int16_t autoRun;         // 1 = automatic run on, 0 = off
extern uint16_t keyTimeout;     // hundredths of a second for the next timed wait

void FillFontTable();
