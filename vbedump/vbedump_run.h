// VBEDUMP.COM's run: capture to VBEDUMP.BIN, report to VBEINFO.TXT, one summary line, an exit status.
#pragma once
#include <stdint.h>

enum VbeDumpStatus : uint8_t {
    VBEDUMP_HAS_640x480x8 = 0,
    VBEDUMP_NO_VBE = 1,
    VBEDUMP_NO_640x480x8 = 2,
    VBEDUMP_MODE_FAILED = 5,  // /TEST: a mode failed (a missing 640x480x8 mode says 2 first)
};

// Works in the DOS current directory; ends the program (file errors end it
// with the German line and status 3).
extern "C" [[noreturn]] void RunVbeDump();
