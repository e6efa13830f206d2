// Start-up of PIXMORA.COM: CPU check, segment set-up, DOS handlers, then the core.
#include "platform/dos/cpu_check.h"
#include "platform/dos/stack_fill.h"

// The CPU check runs on any 8086, so it stays plain 16-bit 8086 code.
    .code16
    .section .startup.cpu_check, "ax"
    .globl _start
_start:
    JUMP_UNLESS_386 cpu_too_old
    jmp cpu_ok
cpu_too_old:
    mov $0x40, %ah
    mov $1, %bx
    mov $cpu_message_end - cpu_message, %cx
    mov $cpu_message, %dx
    int $0x21
    mov $0x4c04, %ax
    int $0x21

// From here on a 386 is known to be present.
    .section .startup.main, "ax"
cpu_ok:
    // -m16 code addresses the stack through ESP: its high word must be zero.
    movzwl %sp, %esp
    cld
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb
#ifdef PIXMORA_RUN_REPORT
    // The report counts the fill bytes that are still in place at exit.
    mov $__bss_end, %di
    mov %sp, %cx
    sub $STACK_FILL_MARGIN, %cx
    sub %di, %cx
    mov $STACK_FILL_BYTE, %al
    rep stosb
#endif
    mov $0x2523, %ax
    mov $ignore_break, %dx
    int $0x21
    mov $0x2524, %ax
    mov $fail_critical_error, %dx
    int $0x21
    // GS addresses the screen window for the core's stores (platform/dos/window_stores.h).
    mov $0xa000, %ax
    mov %ax, %gs
    // The program's entry, which each program's link names (mk/dos.mk).
    calll program_entry
    // The entry never returns; stop here should it do so all the same.
    mov $0x4cff, %ax
    int $0x21

// INT 23h (Ctrl+C, Ctrl+Break): returning with IRET lets DOS carry on.
ignore_break:
    iret

// INT 24h (critical error): answer "fail", so the DOS call returns an error.
fail_critical_error:
    mov $3, %al
    iret

    .section .rodata
cpu_message:
    .ascii "Pixmora braucht mindestens einen 386er Prozessor.\r\n"
cpu_message_end:
