// IntCall(number, regs): a software interrupt with every register taken from
// and returned into an IntRegs block; all other registers are preserved.
// Called from -m16 code: 32-bit return address and 32-bit stack arguments.
//
// A video BIOS is x86 code of its own: it may leave the upper halves of the
// 32-bit registers, DS, FS, GS, the high word of ESP and any flag changed, so
// all of them are put back here. The report build also measures how deep
// below the caller's stack pointer each interrupt reached.
#include "platform/dos/stack_fill.h"
#include "platform/dos/register_moves.h"

#ifdef PIXMORA_RUN_REPORT
// Inline, not called: a return address would lie in the painted area.
// The painted area: BIOS_STACK_PAINT bytes below the stack pointer the
// interrupt starts from, never below the BSS. Out: DI its lowest byte, CX its
// length, DX its top.
.macro PAINT_AREA
    mov %sp, %dx
    mov %dx, %di
    sub $BIOS_STACK_PAINT, %di
    jc 6f
    cmp $__bss_end, %di
    jae 7f
6:  mov $__bss_end, %di
7:  mov %dx, %cx
    sub %di, %cx
.endm

// Before the call (BX: the regs block): the deepest byte already used in the
// area is kept in stackLowWater (0 until one is seen), as the paint hides it
// from the scan at exit; then the area is filled.
.macro PAINT_STACK
    mov 0(%bx), %ax
    mov %ax, call_ax
    push %ss
    pop %es
    PAINT_AREA
    mov $STACK_FILL_BYTE, %al
    repe scasb
    je 8f
    dec %di
    mov stackLowWater, %dx
    dec %dx
    cmp %dx, %di
    ja 8f
    mov %di, stackLowWater
8:  PAINT_AREA
    mov $STACK_FILL_BYTE, %al
    rep stosb
.endm

// After the call: how deep below its starting stack pointer the interrupt
// changed a byte (its own return frame counts), kept per interrupt number
// with the AX it was given when it is the deepest so far.
.macro MEASURE_STACK
    push %ss
    pop %es
    PAINT_AREA
    mov $STACK_FILL_BYTE, %al
    repe scasb
    je 9f
    dec %di
    sub %di, %dx
    xor %bh, %bh
    movb int_instruction + 1, %bl
    shl $1, %bx
    cmp biosStackDeepest(%bx), %dx
    jbe 9f
    mov %dx, biosStackDeepest(%bx)
    mov call_ax, %ax
    mov %ax, biosStackDeepestAx(%bx)
9:
.endm
#endif

    .code16
    .text
    .globl IntCall
IntCall:
    pushfl
    pushal
    push %ds
    push %es
    push %fs
    push %gs
    mov %sp, %bp
    // 8 (segments) + 32 (pushal) + 4 (EFLAGS) + 4 (return address): the arguments follow.
    movb 48(%bp), %al
    movb %al, int_instruction + 1
    // A jump flushes the prefetch queue, so the patched byte is the one run.
    jmp 1f
1:  mov 52(%bp), %bx
    push %bx
#ifdef PIXMORA_RUN_REPORT
    PAINT_STACK
#endif
    LOAD_REGS
int_instruction:
    int $0
    STORE_REGS
#ifdef PIXMORA_RUN_REPORT
    MEASURE_STACK
#endif
    pop %ax
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    popfl
    retl

#ifdef PIXMORA_RUN_REPORT
    .bss
    .balign 2
    .globl biosStackDeepest
biosStackDeepest:
    .skip 512
    .globl biosStackDeepestAx
biosStackDeepestAx:
    .skip 512
    .globl stackLowWater
stackLowWater:
    .skip 2
call_ax:
    .skip 2
#endif
