// The program's fatal ends: text mode first, one line, an exit status.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

enum ExitStatus : uint8_t {
    EXIT_NORMAL = 0,
    EXIT_NO_VESA = 1,
    EXIT_NO_MODE = 2,
    EXIT_FILE_ERROR = 3,
};

constexpr uint16_t DOS_ERROR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ERROR_ACCESS_DENIED = 5;
// PXBOOT's answer for a file whose chain on the disk is damaged.
constexpr uint16_t DOS_ERROR_FILE_DAMAGED = 0x0D;
// A write that moved fewer bytes than asked: the disk is full.
constexpr uint16_t DOS_ERROR_DISK_FULL = 0xFFFF;

// Ends the program with the German report of a DOS file error for path;
// every new file not yet committed is removed first.
[[noreturn]] void FailFile(uint16_t dosError, Bytes path);
// "VESA not supported": waits for a key, at most 15 seconds, then ends.
[[noreturn]] void FailNoVesa();
// "VESA: Mode not found": ends at once.
[[noreturn]] void FailNoMode();
