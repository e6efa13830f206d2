// IntCall(number, regs): a software interrupt with every register taken from
// and returned into an IntRegs block; all other registers are preserved.
// Called from -m16 code: 32-bit return address and 32-bit stack arguments.
    .code16
    .text
    .globl IntCall
IntCall:
    pushal
    push %ds
    push %es
    mov %sp, %bp
    // 32 (pushal) + 4 (segments) + 4 (return address): the arguments follow.
    movb 40(%bp), %al
    movb %al, int_instruction + 1
    // A jump flushes the prefetch queue, so the patched byte is the one run.
    jmp 1f
1:  mov 44(%bp), %bx
    push %bx
    mov 14(%bx), %ax
    mov %ax, %es
    mov 0(%bx), %ax
    mov 4(%bx), %cx
    mov 6(%bx), %dx
    mov 8(%bx), %si
    mov 10(%bx), %di
    mov 12(%bx), %bp
    mov 2(%bx), %bx
int_instruction:
    int $0
    cld
    pushf
    push %bp
    push %bx
    mov %sp, %bp
    // Stack now: bx, bp, flags, regs pointer.
    mov 6(%bp), %bx
    mov %ax, 0(%bx)
    pop %ax
    mov %ax, 2(%bx)
    mov %cx, 4(%bx)
    mov %dx, 6(%bx)
    mov %si, 8(%bx)
    mov %di, 10(%bx)
    pop %ax
    mov %ax, 12(%bx)
    mov %es, %ax
    mov %ax, 14(%bx)
    pop %ax
    mov %ax, 16(%bx)
    pop %ax
    pop %es
    pop %ds
    popal
    retl
