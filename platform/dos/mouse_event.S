// The mouse driver's event handler: a far routine that stores the cursor
// column (CX), row (DX) and buttons (BX) into the words mouseWordsAddress names.
// The report build also counts its calls.
    .code16
    .text
    .globl MouseEvent
MouseEvent:
    push %ds
    push %si
    // The driver calls with its own DS; ours is the .COM's one segment.
    push %cs
    pop %ds
#ifdef PIXMORA_RUN_REPORT
    incw mouseEventCount
#endif
    mov mouseWordsAddress, %si
    pushf
    cli
    mov %cx, 0(%si)
    mov %dx, 2(%si)
    mov %bx, 4(%si)
    popf
    pop %si
    pop %ds
    lret

    .bss
    .globl mouseWordsAddress
    .balign 2
mouseWordsAddress:
    .skip 2
#ifdef PIXMORA_RUN_REPORT
    .globl mouseEventCount
mouseEventCount:
    .skip 2
#endif
