// pc::FlatOpen/FillFlat/FlatClose: stores at any physical address at memory speed (unreal mode).
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

extern "C" void FlatFill(uint32_t physical, uint32_t value, uint32_t len);

namespace {

// Whether FlatOpen turned A20 on, so that FlatClose turns it off again.
bool a20Turned;

bool InV86() {
    uint16_t msw;
    asm volatile("smsw %0" : "=r"(msw));
    return msw & 1;
}

// INT 15h AX=2402h: AL 1 when A20 is on; 2401h turns it on.
bool A20On() {
    IntRegs r = {};
    r.ax = 0x2402;
    IntCall(0x15, r);
    return !(r.flags & FLAG_CARRY) && (r.ax & 0xFF) == 1;
}

void SetA20(bool on) {
    IntRegs r = {};
    r.ax = on ? 0x2401 : 0x2400;
    IntCall(0x15, r);
}

}  // namespace

namespace pc {

// Protected mode's PE bit, which a V86 task sees set: a memory manager
// would trap the switch, so the flat segment is for real mode only.
bool FlatOpen() {
    a20Turned = false;
    if (InV86()) return false;
    if (!A20On()) {
        SetA20(true);
        if (!A20On()) return false;
        a20Turned = true;
    }
    return true;
}

void FillFlat(uint32_t physical, uint8_t value, uint32_t len) {
    for (uint32_t done = 0; done < len;) {
        uint32_t n = len - done < 0x10000 ? len - done : 0x10000;
        FlatFill(physical + done, value, n);
        done += n;
    }
}

void FlatClose() {
    if (a20Turned) SetA20(false);
    a20Turned = false;
}

}  // namespace pc
