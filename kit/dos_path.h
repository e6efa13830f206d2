// Zero-terminated copies of byte-string paths for the DOS file services.
#pragma once
#include "kit/bytes.h"

using DosPath = TextBuf<128>;
// The path with a zero byte appended; a path too long for DOS is cut.
const char* TerminatedPath(Bytes path, DosPath& buffer);
// Opens for reading and writing, creating a missing file; reading only where
// writing is refused. Ends the program on any other error.
uint16_t OpenOrCreate(Bytes path);
