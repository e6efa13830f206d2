// Where a card capture keeps what VBEDUMP.COM copied into the controller block.
#pragma once
#include <stdint.h>
#include "platform/little_endian.h"
#include "platform/vbe_blocks.h"

namespace capture {

// The blocks' own fields are the core's one description of them.
using namespace vbe;

constexpr uint16_t kEntrySize = 2 + kModeInfoSize;  // u16 mode number, then its ModeInfoBlock

// The copied mode list: the reserved area from 22h, at most 110 modes and FFFFh.
constexpr uint16_t kListAt = 0x22;
constexpr uint16_t kListRoom = (0x100 - kListAt) / 2 - 1;
// The copied strings, each cut to its slot (the terminating zero included).
constexpr uint16_t kStringsAt = 0x100;
constexpr uint16_t kStringSlot = 60;
// VBEDUMP's note on its copy: "VBEDUMP" and a zero, the number of modes the
// controller's own list held (up to the walk's bound), flags, and the mode
// numbers function 01h failed for with an AX other than 014Fh: how many, and
// the AX of the first (captures made before this part of the note hold zeros).
constexpr uint16_t kNoteAt = 0x1F0;
constexpr uint16_t kNoteListCount = kNoteAt + 8;
constexpr uint16_t kNoteFlags = kNoteAt + 10;
constexpr uint16_t kNoteOddFailures = kNoteAt + 11;
constexpr uint16_t kNoteOddFailureAx = kNoteAt + 13;
constexpr uint8_t kNoteListInCallerBuffer = 0x01;  // the BIOS pointed into the block it was given
constexpr uint8_t kNoteListUnended = 0x02;         // no FFFFh within the walk's bound
constexpr uint8_t kNoteOddFailuresVary = 0x04;     // those failures gave more than one AX
static_assert(kNoteOddFailureAx + 2 <= kControllerSize, "the note fits the block");
constexpr uint16_t kListWalkBound = 1024;           // entries read before giving up on an end

// What function 01h returns in AX: answered, and the usual failure.
constexpr uint16_t kAnswered = 0x004F;
constexpr uint16_t kFailed = 0x014F;

}  // namespace capture
