// A .COM program from the boot disk, run at its own segment behind a PSP.
#pragma once
#include <stdint.h>

#include "kit/bytes.h"

// The segment the programs run in: 64 KB above the loader's.
constexpr uint16_t PROGRAM_SEGMENT = 0x1800;
// A program owns its 64 KB segment and this much above it (32 KB, for
// VBEDUMP's tables), as its PSP's top-of-memory word says.
constexpr uint16_t PROGRAM_SPARE_PARAGRAPHS = 0x0800;

// The most a command tail holds in the PSP (its length byte, then the
// characters and a CR in 127 bytes).
constexpr uint16_t MOST_TAIL = 126;

// Loads name and runs it to its end with the command tail (at most MOST_TAIL
// characters, cut there). Returns 0 and the exit status, or the DOS error that
// kept it from loading (11 when it is empty or too large for a .COM, 13 when its
// chain on the disk does not hold its size).
uint16_t RunComProgram(const char* name, Bytes tail, uint8_t& status);
