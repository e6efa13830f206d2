// Where a card capture keeps what VBEDUMP.COM copied into the controller block.
#pragma once
#include <stdint.h>
#include "platform/little_endian.h"
#include "platform/vbe_blocks.h"

namespace capture {

// The blocks' own fields are the core's one description of them.
using namespace vbe;

constexpr uint16_t ENTRY_SIZE = 2 + MODE_INFO_SIZE;  // u16 mode number, then its ModeInfoBlock

// The copied mode list: the reserved area from 22h, at most 110 modes and FFFFh.
constexpr uint16_t LIST_AT = 0x22;
constexpr uint16_t LIST_ROOM = (0x100 - LIST_AT) / 2 - 1;
// The copied strings, each cut to its slot (the terminating zero included).
constexpr uint16_t STRINGS_AT = 0x100;
constexpr uint16_t STRING_SLOT = 60;
// VBEDUMP's note on its copy: "VBEDUMP" and a zero, the number of modes the
// controller's own list held (up to the walk's bound), flags, and the mode
// numbers function 01h failed for with an AX other than 014Fh: how many, and
// the AX of the first (captures made before this part of the note hold zeros).
constexpr uint16_t NOTE_AT = 0x1F0;
constexpr uint16_t NOTE_LIST_COUNT = NOTE_AT + 8;
constexpr uint16_t NOTE_FLAGS = NOTE_AT + 10;
constexpr uint16_t NOTE_ODD_FAILURES = NOTE_AT + 11;
constexpr uint16_t NOTE_ODD_FAILURE_AX = NOTE_AT + 13;
constexpr uint8_t NOTE_LIST_IN_CALLER_BUFFER = 0x01;  // the BIOS pointed into the block it was given
constexpr uint8_t NOTE_LIST_UNENDED = 0x02;           // no FFFFh within the walk's bound
constexpr uint8_t NOTE_ODD_FAILURES_VARY = 0x04;      // those failures gave more than one AX
static_assert(NOTE_ODD_FAILURE_AX + 2 <= CONTROLLER_SIZE, "the note fits the block");
constexpr uint16_t LIST_WALK_BOUND = 1024;  // entries read before giving up on an end

// What function 01h returns in AX: answered, and the usual failure.
constexpr uint16_t ANSWERED = 0x004F;
constexpr uint16_t FAILED = 0x014F;

}  // namespace capture
