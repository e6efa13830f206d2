// CR0.WP toggled and restored: QEMU flushes its TLB whenever WP, PE or PG change.
#include "boot/tlb_flush.h"

#include <stdint.h>

namespace {

constexpr uint32_t ALIGNMENT_CHECK = 1u << 18;  // EFLAGS.AC: fixed at 0 on a 386
constexpr uint32_t WRITE_PROTECT = 1u << 16;    // CR0.WP: reserved on a 386
bool hasWriteProtect;

}  // namespace

void SetupTlbFlush() {
    uint32_t before, after;
    asm volatile("pushfl\n\t"
                 "popl %0\n\t"
                 "movl %0, %1\n\t"
                 "xorl %2, %1\n\t"
                 "pushl %1\n\t"
                 "popfl\n\t"
                 "pushfl\n\t"
                 "popl %1\n\t"
                 "pushl %0\n\t"
                 "popfl"
                 : "=&r"(before), "=&r"(after)
                 : "i"(ALIGNMENT_CHECK));
    hasWriteProtect = (before ^ after) & ALIGNMENT_CHECK;
}

void FlushTlb() {
    if (!hasWriteProtect) return;
    uint32_t cr0;
    asm volatile("movl %%cr0, %0\n\t"
                 "xorl %1, %0\n\t"
                 "movl %0, %%cr0\n\t"
                 "xorl %1, %0\n\t"
                 "movl %0, %%cr0"
                 : "=&r"(cr0)
                 : "i"(WRITE_PROTECT)
                 : "memory");
}
