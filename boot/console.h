// The loader's text: the screen through the BIOS, each byte also on debug port E9h.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

// Teletype output on the screen (CR LF ends a line) and the same bytes on E9h.
void ConsoleWrite(Bytes text);
// One line for the test harness on E9h only: "PXBOOT: " text CR LF.
void DebugLine(Bytes text);
