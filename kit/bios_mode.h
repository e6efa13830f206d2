// BIOS mode sets by number (INT 10h function 00h), such as the text mode the program ends in.
#pragma once
#include <stdint.h>

// INT 10h function 00h.
void SetBiosMode(uint8_t mode);
// Text mode 03h, the mouse handler removed.
void RestoreTextMode();
