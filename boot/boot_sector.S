// The boot sector: checks its BPB, loads PXBOOT from the reserved sectors after it, checks
// its size and sum and starts it. The formatter's BPB (bytes 3-3Dh) stays as it is: the image
// build copies only the jump and the code from 3Eh on, then writes the loader's sector count
// and sum. Plain 8086 code with short conditional jumps only; the loader checks the CPU.
    .code16
    .text
    .globl _start
_start:
    jmp start
    nop

// The BPB fields this code reads (at 7C00h + offset).
    .set bpb_bytes_per_sector, 0x7C0B
    .set bpb_reserved, 0x7C0E
    .set bpb_per_track, 0x7C18
    .set bpb_heads, 0x7C1A
    .set bpb_hidden, 0x7C1C
    .set loader_segment, 0x0800
    .set loader_magic, 0x5850         // "PX" at offset 2 of the loader
    .set most_loader_sectors, 127     // 0800:0000 up to the end of its 64 KB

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
    // A BPB this code cannot read by: it would divide by zero or read the wrong sectors.
    mov $no_512, %si
    cmpw $512, bpb_bytes_per_sector
    jne fail
    mov $bad_geometry, %si
    mov bpb_per_track, %ax
    dec %ax
    cmp $63, %ax
    jae fail
    cmpw $0, bpb_heads
    je fail
    // The reserved sectors after this one must hold the whole loader.
    mov $no_loader, %si
    mov loader_sectors, %cx
    jcxz fail
    cmp $most_loader_sectors, %cx
    ja fail
    cmp bpb_reserved, %cx
    jae fail
    jmp checked

// "Startfehler: " and the reason at SI on the screen and on port E9h (the
// emulators' debug port), then the machine waits for its power switch.
fail:
    push %si
    mov $prefix, %si
    call print
    pop %si
    call print
halt:
    sti
    hlt
    jmp halt

print:
    lodsb
    or %al, %al
    jz printed
    out %al, $0xE9
    mov $0x0E, %ah
    mov $7, %bx
    int $0x10
    jmp print
printed:
    ret

checked:
    // A hard disk (a stick the BIOS shows as one) by LBA where the BIOS has the
    // extensions: its CHS geometry need not be the BPB's.
    test %dl, %dl
    jns load_loader
    mov $0x41, %ah
    mov $0x55AA, %bx
    int $0x13
    jc load_loader
    cmp $0xAA55, %bx
    jne load_loader
    test $1, %cl
    jz load_loader
    incb use_lba
load_loader:
    mov loader_sectors, %cx
    mov $loader_segment, %ax
    mov %ax, %es
    mov $1, %bp
next_sector:
    call read_sector
    // The 16-bit sum of the sector's words into the loader's sum.
    push %cx
    xor %si, %si
    mov $256, %cx
add_word:
    mov %es:(%si), %ax
    add %ax, sum
    inc %si
    inc %si
    loop add_word
    pop %cx
    mov %es, %ax
    add $0x20, %ax
    mov %ax, %es
    inc %bp
    loop next_sector
    mov $damaged, %si
    mov sum, %ax
    cmp loader_sum, %ax
    jne bad_loader
    mov $loader_segment, %ax
    mov %ax, %es
    cmpw $loader_magic, %es:2
    jne bad_loader
    mov drive, %dl
    ljmp $loader_segment, $0
bad_loader:
    jmp fail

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
    // BX:AX is the track: cylinder = track / heads, head = track mod heads; a track
    // beyond what the division can give is beyond CHS.
    mov %bx, %dx
    cmp bpb_heads, %dx
    jae unreadable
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
unreadable:
    mov $no_read, %si
    jmp fail
read_done:
    pop %cx
    ret

drive:
    .byte 0
use_lba:
    .byte 0
sum:
    .word 0
prefix:
    .asciz "Startfehler: "
no_512:
    .asciz "Sektorgr\x94\xE1" "e\r\n"
bad_geometry:
    .asciz "Spuren/K\x94pfe\r\n"
no_loader:
    .asciz "PXBOOT fehlt\r\n"
no_read:
    .asciz "Lesefehler\r\n"
damaged:
    .asciz "PXBOOT besch\x84" "digt\r\n"
free_space:

// Written by the image build: the loader's length in sectors and the 16-bit sum of
// the words of those sectors.
    .org 0x1FA
loader_sectors:
    .word 0
loader_sum:
    .word 0
    .byte 0x55, 0xAA
