// The VBE answers of the machine, made into a self-contained card capture.
#pragma once
#include <stdint.h>

#include "kit/mode_probe.h"

// Function 00h with "VBE2" preset, the mode list and strings copied into the
// block with segment-0 pointers and VBEDUMP's note; false without VBE.
bool CaptureController(uint8_t block[512]);

// The mode numbers VBEDUMP asks for, ascending: every number from 100h to
// 400h, and those of the captured controller list outside that range (VGA
// modes such as 13h). Start with first set; false after the last.
bool NextModeToAsk(const uint8_t block[512], bool first, uint16_t& mode);
