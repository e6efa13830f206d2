// pc::TimeOfDay: DOS function 2Ch.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace pc {

// Asks DOS for the time and unpacks hour, minute, second and hundredths from CH, CL, DH and DL.
ClockTime TimeOfDay() {
    IntRegs r = {};
    r.ax = 0x2C00;
    IntCall(0x21, r);
    return {static_cast<uint8_t>(r.cx >> 8), static_cast<uint8_t>(r.cx), static_cast<uint8_t>(r.dx >> 8),
            static_cast<uint8_t>(r.dx)};
}

}  // namespace pc
