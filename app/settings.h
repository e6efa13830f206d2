// Program-wide settings of the main loop: automatic run, time-out.
#pragma once
#include <stdint.h>

// Private to this header's functions: the main loop writes them through the
// calls below only, and the waits and the menu read them.
class Settings {
    static int16_t autoRun;      // 1 = automatic run on, 0 = off
    static uint16_t keyTimeout;  // hundredths of a second for the next timed wait
    friend int16_t AutoRun();
    friend uint16_t KeyTimeout();
    friend void ResetSettings();
    friend void ToggleAutoRun();
    friend void SetKeyTimeout(uint16_t hundredths);
};

inline int16_t AutoRun() { return Settings::autoRun; }
inline uint16_t KeyTimeout() { return Settings::keyTimeout; }
// The values at start-up: the automatic run on, 15 s.
inline void ResetSettings() {
    Settings::autoRun = 1;
    Settings::keyTimeout = 1500;
}
inline void ToggleAutoRun() { Settings::autoRun = Settings::autoRun == 1 ? 0 : 1; }
inline void SetKeyTimeout(uint16_t hundredths) { Settings::keyTimeout = hundredths; }
