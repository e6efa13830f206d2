// The loader's text: the screen through the BIOS, each byte also on debug port E9h.
#include "boot/console.h"

#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// QEMU's -debugcon and Bochs' port_e9_hack catch it; nothing on a real PC answers there.
constexpr uint16_t DEBUG_PORT = 0xE9;

void DebugWrite(Bytes text) {
    for (uint16_t i = 0; i < text.len; ++i) pc::PortOut(DEBUG_PORT, text.At(i));
}

}  // namespace

void ConsoleWrite(Bytes text) {
    for (uint16_t i = 0; i < text.len; ++i) {
        IntRegs r = {};
        r.ax = static_cast<uint16_t>(0x0E00 | text.At(i));
        r.bx = 0x0007;
        IntCall(0x10, r);
    }
    DebugWrite(text);
}

void DebugLine(Bytes text) {
    DebugWrite("PXBOOT: ");
    DebugWrite(text);
    DebugWrite("\r\n");
}
