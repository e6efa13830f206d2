// FarCall(target, regs): a far call of target (segment:offset, the segment
// in the high word) with every register taken from and returned into an
// IntRegs block, as IntCall does for an interrupt; all others are preserved.
// Returns 1, or 0 when the callee took one word more off the stack than it
// put there before its RETF (the window function of the Bochs LGPL VGABios
// does): then the registers are as it left them, the stack is ours again.
//
// The guard: below the return address lies a segment X chosen so that a
// RETF one word too high, which takes our CS as the offset and X as the
// segment, lands in landing_pad: X:CS is the linear address of
// landing_pad + (CS mod 16), and from there the pad slides into a far jump
// back to our own segment.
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
    mov %sp, guard_sp
    movb $1, guard_ok
    mov %cs, %ax
    mov %ax, landing_jump + 3
    mov %ax, %cx
    and $15, %cx
    add $landing_pad, %cx
    sub %ax, %cx
    sar $4, %cx
    add %ax, %cx
    push %cx
    push %cs
    push $returned
    LOAD_REGS
    ljmp *far_target
returned:
    // X off the stack without touching the flags the callee returned.
    popw %ss:guard_scratch
stored:
    STORE_REGS
    pop %ax
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    popfl
    movzbl guard_ok, %eax
    retl

    .balign 16
landing_pad:
    .fill 16, 1, 0x90
landing_jump:
    ljmp $0, $recovered
recovered:
    mov %cs, %ax
    mov %ax, %ds
    mov guard_sp, %sp
    movb $0, guard_ok
    jmp stored

    .bss
    .balign 4
far_target:
    .skip 4
guard_sp:
    .skip 2
guard_scratch:
    .skip 2
guard_ok:
    .skip 1
