// VBEDUMP.COM's run: capture to VBEDUMP.BIN, report to VBEINFO.TXT, one summary line, an exit status.
#pragma once
#include <stdint.h>

enum VbeDumpStatus : uint8_t {
    VBEDUMP_HAS_640x480x8 = 0,
    VBEDUMP_NO_VBE = 1,
    VBEDUMP_NO_640x480x8 = 2,
};

// Works in the DOS current directory; ends the program (file errors end it
// with the German line and status 3).
extern "C" [[noreturn]] void RunVbeDump();
