// BIOS mode sets by number (INT 10h function 00h), such as the text mode the program ends in.
#include "kit/bios_mode.h"

#include "platform/pc.h"

void SetBiosMode(uint8_t mode) {
    pc::Regs r = {};
    r.ax = mode;
    pc::Int10(r, nullptr, 0);
}

void RestoreTextMode() {
    if (pc::MousePresent()) pc::MouseSetHandler(0, nullptr);
    SetBiosMode(0x01);
    SetBiosMode(0x03);
}
