// The card report's warnings: what a program using the card must watch for, one line each.
#pragma once
#include <stdint.h>

#include "vbedump/card_facts.h"
#include "vbedump/card_report.h"

struct CaptureTrailer;

// The warnings, a line each: each mode's, the controller list's, the copies', then the
// mode test's and the EDID's of a trailing block; "  none" when nothing warns.
// list has its answered modes marked already (WriteModeTable).
void WriteCardWarnings(const TextSink& out, const uint8_t* controller, ControllerModeList& list,
                       const ModeSource& modes, const CaptureTrailer* trailer, uint32_t memoryKb);
