// Program-wide settings of the main loop: automatic run, time-out.
#include "app/settings.h"

int16_t Settings::autoRun = 1;
uint16_t Settings::keyTimeout = 1500;
