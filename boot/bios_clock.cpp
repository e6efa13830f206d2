// The BIOS clocks: the tick count since midnight and the real-time clock's date.
#include "boot/bios_clock.h"

#include "boot/dos_time.h"
#include "boot/fat12.h"
#include "platform/dos/bios_call.h"

namespace {

uint8_t FromBcd(uint8_t v) { return static_cast<uint8_t>((v >> 4) * 10 + (v & 15)); }

}  // namespace

// Reading the count clears the BIOS's midnight flag (AL), which DOS counts
// into its date; the loader takes the date from the real-time clock instead,
// which has moved on by itself.
uint32_t BiosTicks() {
    IntRegs r = {};
    IntCall(0x1A, r);
    return uint32_t(r.cx) << 16 | r.dx;
}

// Written files get the date of the real-time clock (1980-01-01 without one)
// and the time of the tick count, as function 2Ch reports it.
uint32_t fat::Timestamp() {
    IntRegs r = {};
    r.ax = 0x0400;
    IntCall(0x1A, r);
    uint16_t year = 1980;
    uint8_t month = 1, day = 1;
    if (!(r.flags & FLAG_CARRY) && r.cx != 0) {
        year =
            static_cast<uint16_t>(FromBcd(static_cast<uint8_t>(r.cx >> 8)) * 100 + FromBcd(static_cast<uint8_t>(r.cx)));
        month = FromBcd(static_cast<uint8_t>(r.dx >> 8));
        day = FromBcd(static_cast<uint8_t>(r.dx));
    }
    return PackTimestamp(year, month, day, TimeFromTicks(BiosTicks()));
}
