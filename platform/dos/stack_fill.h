// The report build's stack fill pattern, shared by the start-up file and the report.
#pragma once

#define STACK_FILL_BYTE 0xA5
// Bytes below the start-up stack pointer left unfilled (the start-up's own use).
#define STACK_FILL_MARGIN 64
// Bytes painted below the stack pointer before each interrupt call, to see
// how deep the handler reaches.
#define BIOS_STACK_PAINT 4096
