// The mouse driver (INT 33h functions 07h, 08h, 0Ch): it records what it is told; no mouse moves.
#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

uint16_t MouseEventMask() { return TheMachine().mouseMask; }
MouseRange MouseColumns() { return TheMachine().mouseColumns; }
MouseRange MouseRows() { return TheMachine().mouseRows; }

}  // namespace vpc

namespace pc {

bool MousePresent() { return vpc::TheMachine().options.mouse; }

void MouseSetHandler(uint16_t mask, MouseWords* words) {
    vpc::Machine& m = vpc::TheMachine();
    m.mouseMask = mask;
    m.mouseWords = mask ? words : nullptr;
}

void MouseSetRange(uint16_t function, uint16_t min, uint16_t max) {
    vpc::Machine& m = vpc::TheMachine();
    if (function == 0x07) m.mouseColumns = {min, max};
    if (function == 0x08) m.mouseRows = {min, max};
}

}  // namespace pc
