// pc::FarRead/FarWrite/FarFill: real-mode memory outside our segment.
#include "platform/dos/bios_call.h"
#include "platform/dos/segment_fill.h"
#include "platform/pc.h"

// FS and ES are set for the copy only; GCC's own code relies on ES = DS.
namespace pc {

// Both copy four bytes a string step while they last, as the photo's screen rows are long.
void FarRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) {
    uint16_t saved;
    uint16_t dwords = static_cast<uint16_t>(len >> 2);
    uint16_t rest = static_cast<uint16_t>(len & 3);
    asm volatile("movw %%fs, %[saved]\n\t"
                 "movw %[seg], %%fs\n\t"
                 "rep movsl %%fs:(%%si), %%es:(%%di)\n\t"
                 "movw %[rest], %%cx\n\t"
                 "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
                 "movw %[saved], %%fs"
                 : [saved] "=&r"(saved), "+S"(off), "+D"(dst), "+c"(dwords)
                 : [seg] "r"(seg), [rest] "r"(rest)
                 : "memory");
}

void FarWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) {
    uint16_t saved;
    uint32_t dst = off;
    uint16_t dwords = static_cast<uint16_t>(len >> 2);
    uint16_t rest = static_cast<uint16_t>(len & 3);
    asm volatile("movw %%es, %[saved]\n\t"
                 "movw %[seg], %%es\n\t"
                 "rep movsl\n\t"
                 "movw %[rest], %%cx\n\t"
                 "rep movsb\n\t"
                 "movw %[saved], %%es"
                 : [saved] "=&r"(saved), "+S"(src), "+D"(dst), "+c"(dwords)
                 : [seg] "r"(seg), [rest] "r"(rest)
                 : "memory");
}

void FarFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) { FillSegment(seg, off, value, len); }

}  // namespace pc
