// FarCall(target, regs): a far call of target (segment:offset, the segment
// in the high word) with every register taken from and returned into an
// IntRegs block, as IntCall does for an interrupt; all others are preserved.
#include "platform/dos/register_moves.h"

    .code16
    .text
    .globl FarCall
FarCall:
    pushfl
    pushal
    push %ds
    push %es
    push %fs
    push %gs
    mov %sp, %bp
    // 8 (segments) + 32 (pushal) + 4 (EFLAGS) + 4 (return address): the arguments follow.
    mov 48(%bp), %eax
    mov %eax, far_target
    mov 52(%bp), %bx
    push %bx
    LOAD_REGS
    lcall *far_target
    STORE_REGS
    pop %ax
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    popfl
    retl

    .bss
    .balign 4
far_target:
    .skip 4
