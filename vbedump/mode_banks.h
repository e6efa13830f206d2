// The mode under test and its banked windows: which window reads and writes, and moving bytes through them.
//
// The mode test addresses the banks itself instead of through the kit's
// screen: what it checks is exactly whether the BIOS's windows, granularity
// and pitch put the bytes where the ModeInfoBlock says.
#pragma once
#include <stdint.h>

#include "platform/vbe_blocks.h"

namespace mode_test {

constexpr uint32_t WINDOW_MOST = 0x10000;
constexpr uint8_t NO_WINDOW = 0xFF;

struct Mode {
    uint16_t number, attributes, pitch, width, height;
    uint8_t bpp, model, winA, winB;
    uint16_t granularityKb, sizeKb, segmentA, segmentB;
    uint16_t version;  // the card's VBE version: it says what WinAAttributes bit 0 means
    uint16_t winFuncOff, winFuncSeg;
    uint32_t physBase;  // the linear frame buffer's address; 0 where there is none
    uint16_t linPitch;  // its bytes per scan line (LinBytesPerScanLine from VBE 3.0 on)
};
Mode ModeOf(uint16_t number, const uint8_t* info, uint16_t version);

uint32_t PageBytes(const Mode& m);
// Bits one pixel takes in the window's view (a planar byte holds 8 pixels of each plane).
uint8_t ViewBits(const Mode& m);
// Whether a window exists: VBE 1.2 says so in bit 0; from VBE 2.0 on, bit 0
// means "relocatable" and a window exists where it reads or writes.
bool WindowPresent(uint8_t attributes, uint16_t version);
bool WindowRelocatable(uint8_t attributes, uint16_t version);

// The banked view of the mode under test.
struct Banks {
    uint32_t granularity, size, span;  // bytes; span: what one page covers through the window
    uint16_t segment[2];
    uint8_t readWindow, writeWindow;  // 0 A, 1 B, NO_WINDOW
    uint16_t position[2];
    bool known[2];      // position[] holds what was set
    uint16_t failedAt;  // the position 4F05h refused
    bool unbanked;      // 4F05h refused, but the page needs no other position
    bool fixed;         // one view at position 0, never moved: no 4F05h at all
};

// The window verdict that rules the mode out already (granularity, no
// writable window), else WINDOW_OK.
uint8_t BanksOf(const Mode& m, Banks& b);
// The page seen through one window that is never moved (granularity = size).
void KeepUnmoved(Banks& b);
// Puts a window at a position; false when 4F05h refused one the page needs.
bool Window(Banks& b, uint8_t window, uint16_t position);
// Moves len bytes at a video memory address through the window, positioned
// at the granularity step at or below it and again wherever the window ends.
bool Move(Banks& b, bool write, uint32_t address, uint8_t* bytes, uint32_t len);
// Reads len bytes (at most one window) through the lowest position whose
// window still holds them.
bool ReadLow(Banks& b, uint32_t address, uint8_t* bytes, uint32_t len);

}  // namespace mode_test
