// Program-wide settings of the main loop: automatic run, time-out.
#pragma once
#include <stdint.h>

extern int16_t autoRun;         // 1 = automatic run on, 0 = off
extern uint16_t keyTimeout;     // hundredths of a second for the next timed wait
