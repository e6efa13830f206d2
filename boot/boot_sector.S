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
    // A hard disk (a stick the BIOS shows as one) by LBA where the BIOS has the
    // extensions: its CHS geometry need not be the BPB's.
    test %dl, %dl
    jns chs_only
    mov $0x41, %ah
    mov $0x55AA, %bx
    int $0x13
    jc chs_only
    cmp $0xAA55, %bx
    jne chs_only
    test $1, %cl
    jz chs_only
    incb use_lba
chs_only:
    mov bpb_reserved, %cx
    dec %cx
    // Short jumps only: the 386's long conditional jumps stop an 8086 here.
    jnz load_loader
    jmp fail
load_loader:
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
    // DX:AX = hidden sectors + BP.
    mov bpb_hidden, %ax
    mov bpb_hidden + 2, %dx
    add %bp, %ax
    adc $0, %dx
    cmpb $0, use_lba
    je by_chs
    // The disk address packet: 16 bytes, one sector to ES:0, the 64-bit LBA.
    xor %bx, %bx
    push %bx
    push %bx
    push %dx
    push %ax
    push %es
    push %bx
    inc %bx
    push %bx
    mov $16, %bl
    push %bx
    mov %sp, %si
    mov $0x42, %ah
    mov drive, %dl
    int $0x13
    // Pops leave the carry flag as the BIOS set it.
    mov $8, %cx
drop_packet:
    pop %bx
    loop drop_packet
    jnc read_done
    jmp retry
by_chs:
    // Sector = DX:AX mod per_track + 1.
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
retry:
    xor %ax, %ax
    mov drive, %dl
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
use_lba:
    .byte 0
message:
    .ascii "Startfehler: PXBOOT ist nicht lesbar.\r\n"
    .asciz "Eine Taste versucht es noch einmal.\r\n"

    .org 0x1FE
    .byte 0x55, 0xAA
