// VBE function 01h: what the BIOS tells about one mode number.
#include "kit/mode_probe.h"

#include "platform/pc.h"
#include "platform/vbe_blocks.h"

uint16_t ProbeMode(uint16_t mode, void* block) {
    __builtin_memset(block, 0, vbe::MODE_INFO_SIZE);
    pc::Regs r = {};
    r.ax = 0x4F01;
    r.cx = mode;
    pc::Int10(r, block, vbe::MODE_INFO_SIZE);
    return r.ax;
}
