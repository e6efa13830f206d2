// pc::TextWrite: standard output (handle 1), so that a redirection keeps the text.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace pc {

void TextWrite(const char* text, uint16_t len) {
    IntRegs r = {};
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = len;
    r.dx = OffsetOf(text);
    IntCall(0x21, r);
}

}  // namespace pc
