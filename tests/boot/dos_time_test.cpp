// Function 2Ch's time of day from the BIOS tick count, and the time stamps of written files.
#include <gtest/gtest.h>

#include "boot/dos_time.h"

namespace {

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

// The exact ratio, 65536 x 100 / 1193180 hundredths a tick, in 64 bits.
uint64_t ExactHundredths(uint32_t ticks) { return uint64_t(ticks) * 6553600u / 1193180u; }

TEST(DosTime, EveryTickOfTheDayIsTheExactRatioRoundedDown) {
    for (uint32_t ticks = 0; ticks < TICKS_PER_DAY; ++ticks) {
        DosTime t = TimeFromTicks(ticks);
        uint64_t h = ExactHundredths(ticks);
        ASSERT_EQ(t.hundredths, h % 100) << ticks;
        ASSERT_EQ(t.seconds, h / 100 % 60) << ticks;
        ASSERT_EQ(t.minutes, h / 6000 % 60) << ticks;
        ASSERT_EQ(t.hours, h / 360000) << ticks;
    }
}

// A count the BIOS has not wrapped yet (or a broken one) stays in the day.
TEST(DosTime, CountsFromMidnightOnStayBeforeIt) {
    for (uint32_t ticks : {TICKS_PER_DAY, TICKS_PER_DAY + 1, 0xFFFFFFFFu}) {
        DosTime t = TimeFromTicks(ticks);
        EXPECT_EQ(t.hours, 23);
        EXPECT_EQ(t.minutes, 59);
        EXPECT_LE(t.seconds, 59);
    }
}

TEST(DosTime, TimeStamps) {
    struct Case {
        uint16_t year;
        uint8_t month, day;
        DosTime time;
        uint32_t packed;
    };
    const Case cases[] = {
        {2026, 1, 2, {12, 0, 0, 0}, uint32_t(46 << 9 | 1 << 5 | 2) << 16 | 12 << 11},
        {1980, 12, 31, {23, 59, 59, 99}, uint32_t(12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29)},
        {2107, 6, 15, {0, 0, 1, 0}, uint32_t(127 << 9 | 6 << 5 | 15) << 16},
        // A clock without a date, or with nonsense in it: 1980-01-01.
        {1979, 0, 0, {1, 2, 4, 0}, uint32_t(1 << 5 | 1) << 16 | (1 << 11 | 2 << 5 | 2)},
        {2200, 13, 32, {0, 0, 0, 0}, uint32_t(1 << 5 | 1) << 16},
    };
    for (const Case& c : cases) EXPECT_EQ(PackTimestamp(c.year, c.month, c.day, c.time), c.packed) << c.year;
}

}  // namespace
