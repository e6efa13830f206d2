/* PIXMORA.COM: one 64 KB segment, loaded at offset 100h, start-up code first. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* What the stack needs at least above the BSS. */
MIN_STACK = 8192;

SECTIONS
{
    . = 0x100;
    .text : {
        *(.startup.cpu_check)
        *(.startup.main)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* The core has no global constructors; this stays empty. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(SIZEOF(.init_array) == 0, "PIXMORA.COM: global constructors need start-up code that does not exist")
ASSERT(__bss_end + MIN_STACK <= 0x10000, "PIXMORA.COM: code, data, BSS and the minimum stack exceed 64 KB")
