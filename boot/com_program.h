// A .COM program from the boot disk, run at its own segment behind a PSP.
#pragma once
#include <stdint.h>

// The segment the programs run in: 64 KB above the loader's.
constexpr uint16_t kProgramSegment = 0x1800;

// Loads name and runs it to its end. Returns 0 and the exit status, or the
// DOS error that kept it from loading (11 when it is too large for a .COM).
uint16_t RunComProgram(const char* name, uint8_t& status);
