// DOS time from the BIOS tick count, and the packed time stamps of directory entries.
#pragma once
#include <stdint.h>

struct DosTime {
    uint8_t hours, minutes, seconds, hundredths;
};

// The BIOS ticks 1193180 / 65536 times a second from midnight on; DOS turns
// the count into the time of day, hundredths included.
DosTime TimeFromTicks(uint32_t ticks);

// Directory entry fields: the date (year from 1980) in the high word, the time
// (two-second steps) in the low word.
uint32_t PackTimestamp(uint16_t year, uint8_t month, uint8_t day, const DosTime& time);
