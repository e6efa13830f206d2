/* PXBOOT, the loader: one 64 KB segment from offset 0, start-up code first. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The loader's own stack and the DOS calls' stack below it. */
MIN_STACK = 6144;

SECTIONS
{
    . = 0;
    .text : {
        *(.startup.cpu_check)
        *(.startup.main)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /* The boot sector loads whole sectors, up to here. */
    __load_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(SIZEOF(.init_array) == 0, "PXBOOT: global constructors need start-up code that does not exist")
ASSERT(__bss_end + MIN_STACK <= 0x10000, "PXBOOT: code, data, BSS and the stack exceed 64 KB")
