// One mode's verdict of VBEDUMP /TEST, as the capture's trailing block stores it.
#pragma once
#include <stdint.h>

// Why a mode was not tried, or that it was.
enum TestOutcome : uint8_t {
    TEST_TRIED = 0,
    TEST_SKIP_UNSUPPORTED = 1,   // attribute bit 0 clear
    TEST_SKIP_TEXT = 2,          // text model or attribute bit 4 clear
    TEST_SKIP_DEPTH = 3,         // 1 or 2 bits per pixel, or more than 32
    TEST_SKIP_TOO_LARGE = 4,     // needs more than the card's memory (captures of older VBEDUMPs; now tried)
    TEST_SKIP_NO_WINDOW = 5,     // no banked window (attribute bit 6, or window A missing)
    TEST_SKIP_SIZE_UNKNOWN = 6,  // width, height or bits missing
    TEST_SKIP_ESC = 7,           // Esc ended the test before this mode
    TEST_SKIP_SAME = 8,          // the very answer of a lower number (setDetail), tried there
    TEST_SKIP_FIXED_WINDOW = 9,  // the window does not move (VBE 2.0+ bit 0 clear) and the page is larger
};

enum SetVerdict : uint8_t {
    SET_OK = 0,
    SET_REFUSED = 1,     // 4F02h did not answer 004Fh; detail: its AX
    SET_OTHER_MODE = 2,  // 4F03h named another mode; detail: its BX
};

enum WindowVerdict : uint8_t {
    WINDOW_OK = 0,
    WINDOW_DIFFERS = 1,          // readback differs at bank position `bank`
    WINDOW_NOT_READABLE = 2,     // neither window is readable
    WINDOW_NOT_WRITABLE = 3,     // neither window is writable
    WINDOW_REFUSED = 4,          // 4F05h refused bank position `bank`
    WINDOW_BAD_GRANULARITY = 5,  // 0, above 64 KB or above the window size
    WINDOW_NOT_TRIED = 6,
    WINDOW_OK_READ_B = 7,   // ok: window A only writes, so B read back
    WINDOW_OK_WRITE_B = 8,  // ok: window A only reads, so B wrote
    WINDOW_UNMOVED = 9,     // ok where not moved: 4F05h answers, but the window stays (a warning)
    WINDOW_OK_FIXED = 10,   // ok: one window that does not move, as bit 0 says, and the page fits it
};

enum SeenVerdict : uint8_t {
    SEEN_SHOWN = 0,  // the pattern stayed on screen for its second
    SEEN_ESC = 1,    // Esc ended the test while it was shown
    SEEN_NOT_TRIED = 2,
};

// The linear frame buffer (attribute bit 7, PhysBasePtr, 4F02h with bit 14).
enum LfbVerdict : uint8_t {
    LFB_OK = 0,
    LFB_NONE = 1,              // the block offers none
    LFB_SET_REFUSED = 2,       // 4F02h with bit 14 failed, or 4F03h named another mode; detail: AX or BX
    LFB_READBACK_DIFFERS = 3,  // what the frame buffer was given came back otherwise; detail: the page's byte
    LFB_WINDOW_DISAGREES = 4,  // the banked window shows other bytes there; detail: the page's byte
    LFB_MOVE_FAILED = 5,       // INT 15h AH=87h failed; detail: its AH
    LFB_VGA_NUMBER = 6,        // a VGA mode number, for which 4F02h bit 14 is not defined
    LFB_NOT_TRIED = 7,         // the mode was not set (or Esc came)
};

// How the frame buffer's write speed was measured.
enum LfbAccess : uint8_t {
    LFB_BY_FLAT_SEGMENT = 0,  // stores through a flat segment (real mode)
    LFB_BY_MOVES = 1,         // INT 15h AH=87h block moves (under V86), far slower than the memory
};

// The window function, a far call of WinFuncPtr.
enum WinfuncVerdict : uint8_t {
    WINFUNC_OK = 0,
    WINFUNC_NULL = 1,          // WinFuncPtr is 0:0
    WINFUNC_DIFFERS = 2,       // it did not move the window as 4F05h does
    WINFUNC_BREAKS_STACK = 3,  // it returned with a word too many taken off the stack
    WINFUNC_ONE_BANK = 4,      // the page needs no second window position to call it for
    WINFUNC_NOT_TRIED = 5,     // the banked window failed, or the mode was not set
};

// One mode's result; PIT counts are 1193182 a second.
struct ModeVerdict {
    uint16_t mode, width, height, pitch;
    uint8_t bpp, model;
    uint8_t outcome, set, window, seen;
    uint16_t setDetail;   // AX of a refused 4F02h, BX of a 4F03h naming another mode, the number a copy repeats
    uint16_t bank;        // bank position where the window check failed; KB of a bad granularity
    uint32_t setCounts;   // one 4F02h
    uint32_t fillCounts;  // fillBytes written through the banks
    uint32_t fillBytes;
    uint32_t bankCounts;  // the mode test's timed calls of 4F05h; 0 when it was not called
    uint8_t lfb, lfbAccess;
    uint32_t lfbDetail;  // see LfbVerdict
    uint32_t lfbCounts;  // lfbBytes written to the frame buffer
    uint32_t lfbBytes;
    uint8_t winfunc;
    uint32_t winfuncCounts;  // as many timed calls of WinFuncPtr as of 4F05h
};
