// PXBOOT's start-up and its doors to the programs: CPU check, segments, the
// INT 21h/20h entry, and the start and end of a .COM program.
#include "platform/dos/cpu_check.h"

    .code16
    .section .startup.cpu_check, "ax"
    .globl _start
// The boot sector jumps to 0800:0000 with the boot drive in DL and looks for
// "PX" at offset 2.
_start:
    jmp begin
    .ascii "PX"
begin:
    cli
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    mov $0xFFF0, %sp
    sti
    cld
    JUMP_UNLESS_386 cpu_too_old
    jmp cpu_ok

cpu_too_old:
    mov $cpu_message, %si
1:  lodsb
    or %al, %al
    jz halt
    mov $0x0E, %ah
    mov $7, %bx
    int $0x10
    jmp 1b
halt:
    hlt
    jmp halt

// From here on a 386 is known to be present.
    .section .startup.main, "ax"
cpu_ok:
    // -m16 code addresses the stack through ESP: its high word must be zero.
    movzwl %sp, %esp
    movzbl %dl, %edx
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb
    pushl %edx
    calll LoaderMain
    // LoaderMain never returns; stop here should it do so all the same.
    jmp halt

    .text
// INT 20h ends the program with status 0, as function 4Ch does.
    .globl Int20Entry
Int20Entry:
    mov $0x4C00, %ax
    // fall through

// INT 21h: the caller's registers and its IRET frame go into DosFrame, DosCall
// serves the call on the loader's stack, and the frame, changed, goes back.
    .globl Int21Entry
Int21Entry:
    pushal
    push %ds
    push %es
    mov %ss, %cs:caller_ss
    mov %sp, %cs:caller_sp
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    mov run_sp, %sp
    movzwl %sp, %esp
    sti
    cld
    mov $dosFrame, %di
    mov caller_sp, %si
    mov caller_ss, %ax
    mov %ax, %ds
    mov $21, %cx
    rep movsw
    mov %es, %ax
    mov %ax, %ds
    calll DosCall
    cli
    mov caller_ss, %ax
    mov %ax, %es
    mov caller_sp, %di
    mov $dosFrame, %si
    mov $21, %cx
    rep movsw
    mov caller_ss, %ax
    mov %ax, %ss
    mov caller_sp, %sp
    pop %es
    pop %ds
    popal
    iret

// uint8_t RunCom(uint16_t segment): runs the program loaded at segment:100h
// with SS:SP = segment:FFFEh; returns its exit status.
    .globl RunCom
RunCom:
    pushal
    push %ds
    push %es
    mov %sp, run_sp
    mov %sp, %bp
    // 4 (segments) + 32 (pushal) + 4 (return address): the argument follows.
    mov 40(%bp), %ax
    cli
    mov %ax, %ss
    mov $0xFFFE, %sp
    sti
    mov %ax, %ds
    mov %ax, %es
    push %ax
    push $0x100
    xor %eax, %eax
    xor %ebx, %ebx
    mov $0xFF, %ecx
    xor %edx, %edx
    mov %ss, %dx
    mov $0x100, %esi
    mov $0xFFFE, %edi
    xor %ebp, %ebp
    lretw

// [[noreturn]] void EndProgram(uint8_t status): called from DosCall, returns
// from RunCom with status.
    .globl EndProgram
EndProgram:
    movzbl 4(%esp), %eax
    cli
    mov run_sp, %sp
    sti
    mov %sp, %bp
    mov %eax, 32(%bp)
    pop %es
    pop %ds
    popal
    retl

    .data
// SP of RunCom's frame; the DOS calls use the stack below it.
run_sp:
    .word 0xFFF0 - 256
caller_ss:
    .word 0
caller_sp:
    .word 0

    .section .rodata
cpu_message:
    .asciz "Pixmora braucht mindestens einen 386er Prozessor.\r\n"
