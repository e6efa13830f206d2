// VBE function 01h: what the BIOS tells about one mode number.
#pragma once
#include <stdint.h>

// The numbers asked about whatever the controller lists: the program's mode
// walk and mode search, and VBEDUMP's capture.
constexpr uint16_t FIRST_PROBED_MODE = 0x100;
constexpr uint16_t LAST_PROBED_MODE = 0x400;

// Clears block (a ModeInfoBlock, vbe::MODE_INFO_SIZE bytes), asks function
// 01h about mode into it and returns AX (004Fh when the BIOS answered).
// Whether the status counts is the caller's choice: the program looks only
// at the block, where a BIOS that does not answer leaves zeros.
uint16_t ProbeMode(uint16_t mode, void* block);
