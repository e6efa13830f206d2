// pc::int10: the video BIOS and VBE, with ES:DI on a bounded block of our own.
#include "platform/pc.h"
#include "platform/dos/bios_call.h"

namespace {

// The largest block a VBE call writes (function 00h; 01h writes 256).
uint8_t vbeBlock[512];

constexpr uint16_t VBE_ANSWERED = 0x004F;

void copyBytes(void* dst, const void* src, uint16_t len) {
    __builtin_memcpy(dst, src, len);
}

}  // namespace

namespace pc {

void int10(Regs& r, void* block, uint16_t blockLen) {
    IntRegs x = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.es, 0};
    uint16_t len = blockLen < sizeof vbeBlock ? blockLen : sizeof vbeBlock;
    if (block != nullptr) {
        // The caller's block may be shorter than what the BIOS writes; it
        // also carries input (the "VBE2" request), so it is copied both ways.
        __builtin_memset(vbeBlock, 0, sizeof vbeBlock);
        copyBytes(vbeBlock, block, len);
        x.es = OwnSegment();
        x.di = OffsetOf(vbeBlock);
    }
    IntCall(0x10, x);
    if (block != nullptr && x.ax == VBE_ANSWERED) copyBytes(block, vbeBlock, len);
    r = {x.ax, x.bx, x.cx, x.dx, x.si, x.di, x.bp, x.es};
}

}  // namespace pc
