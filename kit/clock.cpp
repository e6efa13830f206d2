// The time of day in hundredths of a second, and waits measured across midnight.
#include "kit/clock.h"

#include "platform/pc.h"

uint32_t ClockNow() {
    pc::ClockTime t = pc::TimeOfDay();
    return ((uint32_t(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

uint32_t ElapsedSince(uint32_t start) {
    uint32_t now = ClockNow();
    return now >= start ? now - start : now + HUNDREDTHS_PER_DAY - start;
}
