// The optional block after a capture's mode entries: the monitor's EDID and the mode test's verdicts.
//
// Layout (little-endian):
//   0    u16  FFFFh, which no mode entry has as its number
//   2    8    "VBETAIL" and a zero
//   10   u8   flags (TRAILER_EDID_ASKED, TRAILER_TESTED, TRAILER_ESCAPED)
//   11   u8   EdidState
//   12   u16  n, the verdicts that follow
//   14   128  the EDID block as read (zeros unless EDID_READ)
//   142  n x 53 bytes: one ModeVerdict each, fields in their declared order
//        (34 bytes, up to bankCounts, where flags lack TRAILER_CHECKED: older VBEDUMPs)
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"

constexpr uint16_t TRAILER_HEAD_SIZE = 142;
constexpr uint16_t VERDICT_SIZE = 53;
constexpr uint16_t WINDOW_VERDICT_SIZE = 34;
// VBEDUMP keeps the first 120 verdicts (VBETEST.TXT holds them all); older
// VBEDUMPs stored up to 160, of which a reader keeps as many.
constexpr uint16_t MOST_VERDICTS = 120;
constexpr uint16_t MOST_STORED_VERDICTS = 160;
constexpr uint16_t EDID_SIZE = 128;

constexpr uint8_t TRAILER_EDID_ASKED = 0x01;
constexpr uint8_t TRAILER_TESTED = 0x02;
constexpr uint8_t TRAILER_ESCAPED = 0x04;       // Esc ended the mode test early
constexpr uint8_t TRAILER_VERDICTS_CUT = 0x08;  // more modes than MOST_VERDICTS were tested
constexpr uint8_t TRAILER_CHECKED = 0x10;  // verdicts of VERDICT_SIZE, with the frame buffer and window function checks

enum EdidState : uint8_t {
    EDID_NOT_ASKED = 0,
    EDID_NO_DDC = 1,       // 4F15h BL=00h did not answer 004Fh
    EDID_READ_FAILED = 2,  // 4F15h BL=01h did not answer 004Fh
    EDID_READ = 3,
};

struct CaptureTrailer {
    uint8_t flags;
    uint8_t edidState;
    uint16_t edidAx;  // AX of the 4F15h call that failed (not stored in the file)
    uint8_t edid[EDID_SIZE];
    uint16_t count;
    ModeVerdict verdicts[MOST_VERDICTS];
};

// The head says TRAILER_CHECKED: PutVerdict writes verdicts of VERDICT_SIZE.
void PutTrailerHead(const CaptureTrailer& trailer, uint8_t out[TRAILER_HEAD_SIZE]);
void PutVerdict(const ModeVerdict& verdict, uint8_t out[VERDICT_SIZE]);
// Reads a whole trailing block; false unless it is exactly one.
bool ParseTrailer(const uint8_t* bytes, uint32_t len, CaptureTrailer& trailer);
