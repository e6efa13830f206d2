// pc::Idle: a halt until the next interrupt instead of polling flat out, so
// that a PC, a laptop's battery or a virtual machine's host core can rest
// while Pixmora waits for a key.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// Under a V86 monitor (EMM386, a multitasker's DOS box) HLT traps into the
// monitor, which need not expect it; such hosts take INT 2Fh AX=1680h, "give
// up the time slice", and plain DOS returns from it doing nothing.
bool UnderMonitor() {
    uint16_t machineStatus;
    asm volatile("smsw %0" : "=r"(machineStatus));
    return machineStatus & 1;
}

}  // namespace

namespace pc {

void Idle() {
    if (UnderMonitor()) {
        IntRegs r = {};
        r.ax = 0x1680;
        IntCall(0x2F, r);
        return;
    }
    // Interrupts on, so the clock tick (18.2 a second) always ends the halt.
    asm volatile("sti\n\thlt" ::: "memory");
}

}  // namespace pc
