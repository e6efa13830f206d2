// pc::farRead/farWrite/farFill: real-mode memory outside our segment.
#include "platform/pc.h"
#include "platform/dos/bios_call.h"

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

// Four bytes a store while they last: a string store costs the same for a
// doubleword as for a byte.
void farFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) {
    uint16_t saved;
    uint32_t dst = off;
    uint16_t dwords = static_cast<uint16_t>(len >> 2);
    uint16_t rest = static_cast<uint16_t>(len & 3);
    asm volatile(
        "movw %%es, %[saved]\n\t"
        "movw %[seg], %%es\n\t"
        "rep stosl\n\t"
        "movw %[rest], %%cx\n\t"
        "rep stosb\n\t"
        "movw %[saved], %%es"
        : [saved] "=&r"(saved), "+D"(dst), "+c"(dwords)
        : [seg] "r"(seg), "a"(value * 0x01010101u), [rest] "r"(rest)
        : "memory");
}

}  // namespace pc
