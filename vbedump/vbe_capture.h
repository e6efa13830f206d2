// The VBE answers of the machine, made into a self-contained card capture.
#pragma once
#include <stdint.h>

constexpr uint16_t kFirstProbedMode = 0x100;
constexpr uint16_t kLastProbedMode = 0x400;

// Function 00h with "VBE2" preset, the mode list and strings copied into the
// block with segment-0 pointers and VBEDUMP's note; false without VBE.
bool CaptureController(uint8_t block[512]);
// Function 01h into a zeroed block; false when the mode is not answered.
bool CaptureMode(uint16_t mode, uint8_t info[256]);
