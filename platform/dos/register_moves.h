// The IntRegs block in and out of the registers, for the calls of bios_call.S and far_call.S.
// clang-format off
// In: BX the block (pushed by the caller, kept on the stack across the call).
.macro LOAD_REGS
    mov 14(%bx), %ax
    mov %ax, %es
    mov 18(%bx), %cx
    shl $16, %ecx
    mov 0(%bx), %ax
    mov 4(%bx), %cx
    mov 6(%bx), %dx
    mov 8(%bx), %si
    mov 10(%bx), %di
    mov 12(%bx), %bp
    mov 2(%bx), %bx
.endm

// After the call: the registers and flags into the block, our DS back first.
// The stack then holds the block's address, GS, FS, ES, DS as pushed before.
.macro STORE_REGS
    // A BIOS that returns through RETF 2 hands back its own direction flag.
    cld
    // -m16 code addresses the stack through ESP.
    movzwl %sp, %esp
    pushf
    push %bp
    push %bx
    mov %sp, %bp
    // Stack now: bx, bp, flags, regs pointer, gs, fs, es, ds: our DS first.
    movw 14(%bp), %ds
    mov 6(%bp), %bx
    mov %ax, 0(%bx)
    pop %ax
    mov %ax, 2(%bx)
    mov %cx, 4(%bx)
    shr $16, %ecx
    mov %cx, 18(%bx)
    mov %dx, 6(%bx)
    mov %si, 8(%bx)
    mov %di, 10(%bx)
    pop %ax
    mov %ax, 12(%bx)
    mov %es, %ax
    mov %ax, 14(%bx)
    pop %ax
    mov %ax, 16(%bx)
.endm
