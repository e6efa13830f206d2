// The loader's text: the screen through the BIOS, each byte also on debug port E9h.
#include "boot/console.h"

#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// QEMU's -debugcon and Bochs' port_e9_hack catch it; nothing on a real PC answers there.
constexpr uint16_t kDebugPort = 0xE9;

void debugWrite(Bytes text) {
    for (uint16_t i = 0; i < text.len; ++i) pc::portOut(kDebugPort, text.at(i));
}

}  // namespace

void ConsoleWrite(Bytes text) {
    for (uint16_t i = 0; i < text.len; ++i) {
        IntRegs r = {};
        r.ax = static_cast<uint16_t>(0x0E00 | text.at(i));
        r.bx = 0x0007;
        IntCall(0x10, r);
    }
    debugWrite(text);
}

void DebugLine(Bytes text) {
    debugWrite("PXBOOT: ");
    debugWrite(text);
    debugWrite("\r\n");
}
