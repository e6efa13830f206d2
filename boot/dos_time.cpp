// DOS time from the BIOS tick count, and the packed time stamps of directory entries.
#include "boot/dos_time.h"

namespace {

// A day has 1573040 ticks (1800B0h): the count the BIOS wraps at midnight.
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr uint32_t HUNDREDTHS_PER_DAY = 8640000;

// hundredths = ticks x 6553600 / 1193180 = ticks x 327680 / 59659, rounded down,
// in 32-bit steps: 327680 = 5 x 59659 + 29385, and ticks = high x 65536 + low.
uint32_t HundredthsFromTicks(uint32_t ticks) {
    constexpr uint32_t DIVISOR = 59659;
    constexpr uint32_t REST = 29385;
    constexpr uint32_t HIGH_PART = 65536u * REST;
    uint32_t high = ticks >> 16, low = ticks & 0xFFFF;
    uint32_t remainder = high * (HIGH_PART % DIVISOR) + low * REST;
    return ticks * 5 + high * (HIGH_PART / DIVISOR) + remainder / DIVISOR;
}

}  // namespace

DosTime TimeFromTicks(uint32_t ticks) {
    if (ticks >= TICKS_PER_DAY) ticks = TICKS_PER_DAY - 1;
    uint32_t h = HundredthsFromTicks(ticks);
    if (h >= HUNDREDTHS_PER_DAY) h = HUNDREDTHS_PER_DAY - 1;
    DosTime t;
    t.hundredths = static_cast<uint8_t>(h % 100);
    uint32_t seconds = h / 100;
    t.seconds = static_cast<uint8_t>(seconds % 60);
    t.minutes = static_cast<uint8_t>(seconds / 60 % 60);
    t.hours = static_cast<uint8_t>(seconds / 3600);
    return t;
}

uint32_t PackTimestamp(uint16_t year, uint8_t month, uint8_t day, const DosTime& time) {
    if (year < 1980 || year > 2107) year = 1980;
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month) << 5 | day;
    uint32_t clock = uint32_t(time.hours) << 11 | uint32_t(time.minutes) << 5 | time.seconds / 2u;
    return date << 16 | clock;
}
