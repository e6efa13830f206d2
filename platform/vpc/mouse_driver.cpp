// The mouse driver (INT 33h functions 07h, 08h, 0Ch): it records what it is told; no mouse moves.
#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

uint16_t mouseEventMask() { return machine().mouseMask; }
MouseRange mouseColumns() { return machine().mouseColumns; }
MouseRange mouseRows() { return machine().mouseRows; }

}  // namespace vpc

namespace pc {

bool mousePresent() { return vpc::machine().options.mouse; }

void mouseSetHandler(uint16_t mask, MouseWords* words) {
    vpc::Machine& m = vpc::machine();
    m.mouseMask = mask;
    m.mouseWords = mask ? words : nullptr;
}

void mouseSetRange(uint16_t function, uint16_t min, uint16_t max) {
    vpc::Machine& m = vpc::machine();
    if (function == 0x07) m.mouseColumns = {min, max};
    if (function == 0x08) m.mouseRows = {min, max};
}

}  // namespace pc
