// FlatFill(physical, value, len): stores len bytes of value from a physical
// address on, through ES made flat for the while (unreal mode). Interrupts
// are off from the switch to the end: a handler or a BIOS that enters
// protected mode itself cannot reset the segment's limit in between, and no
// handler ever runs with a flat ES. The caller fills in pieces of at most
// 64 KB, so that interrupts wait for less than a millisecond. Only in real
// mode (not V86), with A20 on.

    .code16
    .text
    .globl FlatFill
FlatFill:
    pushfl
    pushal
    push %es
    mov %sp, %bp
    // 2 (ES) + 32 (pushal) + 4 (EFLAGS) + 4 (return address): the arguments follow.
    mov 42(%bp), %edi
    mov 46(%bp), %ebx
    mov 50(%bp), %edx
    // The table's linear address: this segment's base plus its offset.
    xor %eax, %eax
    mov %ds, %ax
    shl $4, %eax
    add $gdt, %eax
    mov %eax, gdt_pointer + 2
    cli
    lgdtl gdt_pointer
    // ES gets the flat descriptor's 4 GB limit, which stays when real mode
    // loads it again with segment 0 (base 0).
    mov $flat_selector, %cx
    call switch_es
    xor %ax, %ax
    mov %ax, %es
    movzbl %bl, %eax
    imul $0x01010101, %eax, %eax
    mov %edx, %ecx
    shr $2, %ecx
    cld
    addr32 rep stosl
    mov %edx, %ecx
    and $3, %ecx
    addr32 rep stosb
    // Back to a 64 KB limit before anything else sees ES.
    mov $real_selector, %cx
    call switch_es
    pop %es
    popal
    popfl
    retl

// Loads ES with selector CX in protected mode and returns to real mode.
switch_es:
    mov %cr0, %eax
    or $1, %al
    mov %eax, %cr0
    jmp 1f
1:  mov %cx, %es
    and $0xFE, %al
    mov %eax, %cr0
    jmp 2f
2:  ret

    .set flat_selector, 8
    .set real_selector, 16

    .data
    .balign 8
// Null, a flat data segment (base 0, 4 GB, byte granular pages of 4 KB),
// and a real-mode-like one (base 0, 64 KB).
gdt:
    .quad 0
    .quad 0x00CF92000000FFFF
    .quad 0x000092000000FFFF
gdt_pointer:
    .word 3 * 8 - 1
    .long 0
