// pc::textWrite: standard output (handle 1), so that a redirection keeps the text.
#include "platform/pc.h"
#include "platform/dos/bios_call.h"

namespace pc {

void textWrite(const char* text, uint16_t len) {
    IntRegs r = {};
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = len;
    r.dx = OffsetOf(text);
    IntCall(0x21, r);
}

}  // namespace pc
