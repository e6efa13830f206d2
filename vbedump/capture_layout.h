// Where a card capture keeps what VBEDUMP.COM copied into the controller block, and the block's fields.
#pragma once
#include <stdint.h>

namespace capture {

constexpr uint16_t kControllerSize = 512;
constexpr uint16_t kModeInfoSize = 256;
constexpr uint16_t kEntrySize = 2 + kModeInfoSize;  // u16 mode number, then its ModeInfoBlock

// Controller block fields.
constexpr uint16_t kVersion = 0x04;
constexpr uint16_t kOemString = 0x06;  // far pointer
constexpr uint16_t kCapabilities = 0x0A;
constexpr uint16_t kModeList = 0x0E;   // far pointer
constexpr uint16_t kTotalMemory = 0x12;
constexpr uint16_t kOemSoftwareRev = 0x14;  // VBE 2.0 from here on
constexpr uint16_t kOemVendor = 0x16;
constexpr uint16_t kOemProduct = 0x1A;
constexpr uint16_t kOemRevision = 0x1E;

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

// ModeInfoBlock fields.
constexpr uint16_t kModeAttributes = 0x00;
constexpr uint16_t kWinAAttributes = 0x02;
constexpr uint16_t kWinBAttributes = 0x03;
constexpr uint16_t kWinGranularity = 0x04;
constexpr uint16_t kWinSize = 0x06;
constexpr uint16_t kBytesPerScanLine = 0x10;
constexpr uint16_t kXResolution = 0x12;
constexpr uint16_t kYResolution = 0x14;
constexpr uint16_t kBitsPerPixel = 0x19;
constexpr uint16_t kMemoryModel = 0x1B;
constexpr uint16_t kNumberOfImagePages = 0x1D;

// ModeAttributes bits.
constexpr uint16_t kSupported = 0x01;
constexpr uint16_t kOptionalInfo = 0x02;
constexpr uint16_t kColour = 0x08;
constexpr uint16_t kGraphics = 0x10;
constexpr uint16_t kNoBankedWindow = 0x40;
constexpr uint16_t kLinearBuffer = 0x80;

constexpr uint8_t kModelText = 0;
constexpr uint8_t kModelPlanar = 3;
constexpr uint8_t kModelPacked = 4;
constexpr uint8_t kModelDirect = 6;

inline uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline void PutWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace capture
