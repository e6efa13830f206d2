// One INT 10h call on the virtual PC with the registers the VBE tests set.
#pragma once
#include <stdint.h>

#include "platform/pc.h"

inline pc::Regs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* block = nullptr,
                     uint16_t len = 0) {
    pc::Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::Int10(r, block, len);
    return r;
}
