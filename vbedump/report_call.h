// How the files that write the dump tool's reports call one another.
#pragma once

// Arguments in registers, as GCC passes them to a function only its own file calls: the
// report's helpers and parts live in several files and VBEDUMP.COM stays the size it had
// with them in one.
#if defined(__i386__)
#define REPORT_CALL __attribute__((regparm(3)))
#else
#define REPORT_CALL
#endif
