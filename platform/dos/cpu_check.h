// The 386 test of the start-up code, for PIXMORA.COM, VBEDUMP.COM and the boot loader.
// clang-format off
// Plain 8086 code, so that an older CPU gets as far as its message.
#pragma once

// Jumps to too_old on an 8086, 80186 or 286; falls through on a 386 or later. FLAGS
// bits 12-15: always set on an 8086/80186, always clear on a 286 in real mode, freely
// writable on a 386. Uses AX and CX.
.macro JUMP_UNLESS_386 too_old
    pushf
    pop %ax
    mov %ax, %cx
    and $0x0fff, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xf000, %ax
    cmp $0xf000, %ax
    je \too_old
    mov %cx, %ax
    or $0xf000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    and $0xf000, %ax
    jz \too_old
.endm
