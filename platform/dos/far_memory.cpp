// pc::farRead/farWrite/farFill: real-mode memory outside our segment.
#include "platform/pc.h"
#include "platform/dos/bios_call.h"
#include "platform/dos/segment_fill.h"

// FS and ES are set for the copy only; GCC's own code relies on ES = DS.
namespace pc {

void farRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) {
    uint16_t saved;
    asm volatile(
        "movw %%fs, %[saved]\n\t"
        "movw %[seg], %%fs\n\t"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
        "movw %[saved], %%fs"
        : [saved] "=&r"(saved), "+S"(off), "+D"(dst), "+c"(len)
        : [seg] "r"(seg)
        : "memory");
}

void farWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) {
    uint16_t saved;
    uint32_t dst = off;
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "movw %[seg], %%es\n\t"
        "rep movsb\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+S"(src), "+D"(dst), "+c"(len)
        : [seg] "r"(seg)
        : "memory");
}

void farFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) { fillSegment(seg, off, value, len); }

}  // namespace pc
