// The boot sector: loads PXBOOT from the reserved sectors after it and starts it.
// The formatter's BPB (bytes 3-3Dh) stays as it is: the image build copies only
// the jump and the code from 3Eh on. Plain 8086 code; the loader checks the CPU.
    .code16
    .text
    .globl _start
_start:
    jmp start
    nop

// The BPB fields this code reads (at 7C00h + offset).
    .set bpb_reserved, 0x7C0E
    .set bpb_per_track, 0x7C18
    .set bpb_heads, 0x7C1A
    .set bpb_hidden, 0x7C1C
    .set loader_segment, 0x0800
    .set loader_magic, 0x5850         // "PX" at offset 2 of the loader

    .org 0x3E
start:
    cli
    xor %ax, %ax
    mov %ax, %ds
    mov %ax, %ss
    mov $0x7C00, %sp
    sti
    cld
    // Some BIOSes enter at 07C0:0000: make it 0000:7C00.
    ljmp $0, $normalized
normalized:
    mov %dl, drive
    mov bpb_reserved, %cx
    dec %cx
    jz fail
    mov $loader_segment, %ax
    mov %ax, %es
    mov $1, %bp
next_sector:
    call read_sector
    mov %es, %ax
    add $0x20, %ax
    mov %ax, %es
    inc %bp
    loop next_sector
    mov $loader_segment, %ax
    mov %ax, %es
    cmpw $loader_magic, %es:2
    jne fail
    mov drive, %dl
    ljmp $loader_segment, $0

// Sector BP (counted from this one) to ES:0, three tries with a reset between them.
read_sector:
    push %cx
    mov $3, %di
try:
    // DX:AX = hidden sectors + BP; sector = that mod per_track + 1.
    mov bpb_hidden, %ax
    mov bpb_hidden + 2, %dx
    add %bp, %ax
    adc $0, %dx
    mov %ax, %bx
    mov %dx, %ax
    xor %dx, %dx
    divw bpb_per_track
    xchg %ax, %bx
    divw bpb_per_track
    mov %dx, %cx
    inc %cx
    // BX:AX is the track: cylinder = track / heads, head = track mod heads.
    mov %bx, %dx
    divw bpb_heads
    mov %al, %ch
    ror $1, %ah
    ror $1, %ah
    or %ah, %cl
    mov %dl, %dh
    mov drive, %dl
    xor %bx, %bx
    mov $0x0201, %ax
    int $0x13
    jnc read_done
    xor %ax, %ax
    int $0x13
    dec %di
    jnz try
    jmp fail
read_done:
    pop %cx
    ret

fail:
    mov $message, %si
print:
    lodsb
    or %al, %al
    jz wait_key
    mov $0x0E, %ah
    mov $7, %bx
    int $0x10
    jmp print
wait_key:
    xor %ax, %ax
    int $0x16
    int $0x19

drive:
    .byte 0
message:
    .ascii "Startfehler: PXBOOT ist nicht lesbar.\r\n"
    .asciz "Eine Taste versucht es noch einmal.\r\n"

    .org 0x1FE
    .byte 0x55, 0xAA
