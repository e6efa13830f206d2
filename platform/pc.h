// The machine as the portable core sees it: BIOS calls, ports, far memory, DOS services.
#pragma once
#include <stdint.h>

namespace pc {

// ---- per platform -------------------------------------------------------

// A real-mode register set for a software interrupt or a far call; the
// callee updates it. flags is out only, the flags it returned (carry in
// bit 0). cxHigh is the upper half of ECX, in and out (4F07h BL=02h/82h
// take a 32-bit display start address there).
struct Regs {
    uint16_t ax, bx, cx, dx, si, di, bp, es;
    uint16_t flags;
    uint16_t cxHigh;
};

// INT 10h (VBE 4F00h-4F0Ah and 4F15h, video BIOS AH=00h and AX=1130h).
// block is what ES:DI points at (4F00h, 4F01h, 4F09h, 4F15h), or ES:BX for
// 4F04h (DL=01h/02h); the callee writes at most blockLen bytes there and
// leaves it untouched when it does not answer. Results behind far pointers
// (ES:BP of 1130h, VBE strings, ES:DI of 4F0Ah) are read with FarRead.
void Int10(Regs& r, void* block, uint16_t blockLen);

// A far call of seg:off with r in the registers (ES too, DS ours), as
// WinFuncPtr is called with BH, BL and DX of 4F05h; r receives the
// registers it returns. Never with a null pointer: the virtual PC knows only
// the window functions of the video BIOS and stops at any other address.
// false when the callee returned with one word too many taken off the stack
// (DOS catches that; r then holds what it left); a worse one is not caught.
bool FarCallAt(uint16_t seg, uint16_t off, Regs& r);

// Physical memory anywhere in the 4 GB (the linear frame buffer at
// PhysBasePtr), moved through INT 15h AH=87h, the BIOS's block move with a
// descriptor table; it works under a V86 memory manager too. len is even,
// 2 to 65534. Returns 0 when the BIOS moved the block, else its AH (FFh
// where it set the carry with AH 0). Where no memory answers, reads give FFh.
uint8_t ExtendedRead(uint32_t physical, void* dst, uint16_t len);
uint8_t ExtendedWrite(uint32_t physical, const void* src, uint16_t len);

// A flat data segment for stores at memory speed (unreal mode), for the
// frame buffer's write speed. FlatOpen() sets it up and returns true only
// where the CPU runs in real mode (not V86) on a 386 or later; interrupts
// may come while it is open. FillFlat stores len bytes at a physical address
// while it is open; FlatClose() removes it before the program goes on.
// The virtual PC is always in real mode: FlatOpen() is true there.
bool FlatOpen();
void FillFlat(uint32_t physical, uint8_t value, uint32_t len);
void FlatClose();

// The screen window's segment (64 KB, positioned by VBE 4F05h).
constexpr uint16_t WINDOW_SEGMENT = 0xA000;

// Conventional memory the program owns past its own 64 KB segment, for
// tables too large for it: the segment of paragraphs x 16 bytes there, or 0
// where the program has not so much (on DOS the PSP's top-of-memory word says).
uint16_t SpareSegment(uint16_t paragraphs);

// Real-mode memory at seg:off; off + len never exceeds 65536.
void FarRead(uint16_t seg, uint16_t off, void* dst, uint16_t len);
void FarWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len);
void FarFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len);

// I/O ports; the core uses the VGA DAC at 3C7h, 3C8h and 3C9h.
void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// Mouse driver (INT 33h). The core calls the others only when MousePresent().
struct MouseWords {
    volatile uint16_t column, row, buttons;
};
bool MousePresent();
// Function 0Ch with the platform's own event handler, which stores CX, DX
// and BX into *words with interrupts off. mask 0 unregisters it.
void MouseSetHandler(uint16_t mask, MouseWords* words);
// Function 07h (columns) or 08h (rows): the cursor range min..max.
void MouseSetRange(uint16_t function, uint16_t min, uint16_t max);

// DOS files. path is zero-terminated, backslash-separated, relative to the
// current directory. Results are DOS error codes: 0 ok, 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied.
enum : uint8_t { OPEN_READ = 0, OPEN_READ_WRITE = 2 };
uint16_t FileOpen(const char* path, uint8_t access, uint16_t& handle);
uint16_t FileCreate(const char* path, uint16_t& handle);  // new file of length 0
// Both return the bytes moved and set error (0 when none). A write that moves
// fewer bytes than asked without an error means the disk is full. A write of
// length 0 sets the end of the file at the current position.
uint16_t FileRead(uint16_t handle, void* dst, uint16_t len, uint16_t& error);
uint16_t FileWrite(uint16_t handle, const void* src, uint16_t len, uint16_t& error);
// Returns the DOS error of the close: a file's last data and its directory
// entry may reach the disk only here, so a failing disk can report it here
// (a write fault, 29) after every write succeeded.
uint16_t FileClose(uint16_t handle);
// Function 41h: removes a file. Function 56h: gives a file a new name, which
// must not exist yet (5 otherwise).
uint16_t FileDelete(const char* path);
uint16_t FileRename(const char* from, const char* to);

// Time of day, as DOS function 2Ch gives it.
struct ClockTime {
    uint8_t hours, minutes, seconds, hundredths;
};
ClockTime TimeOfDay();

// Keyboard read that never blocks. Returns 0 when no key waits; otherwise
// takes one key and returns 1 (key[0] = its character) or 2 for an extended
// key (key[0] = 0, key[1] = scan code).
uint8_t KeyRead(uint8_t key[2]);

// Rests until the next interrupt (the clock tick, a key): called by waits that
// found no key, so that the machine is not kept busy while nothing happens.
void Idle();

// Called at the start of every timed key wait (the host takes its screenshot).
void TimedWaitStarts();

// The command line after the program's name (on DOS the PSP's tail, without
// its CR): copies at most room bytes to dst and returns how many.
uint8_t CommandTail(char* dst, uint8_t room);

// Text output in text mode ("\r\n" ends a line), and process exit.
void TextWrite(const char* text, uint16_t len);
[[noreturn]] void ExitProgram(uint8_t status);

}  // namespace pc

// ---- the screen window as memory, per platform -------------------------
// The 64 KB screen window at A000h (positioned by VBE 4F05h) as directly
// addressable bytes, for the drawing's stores: no call on either platform.
// off + len never exceeds 65536. Reads of the window, and all other memory,
// go through FarRead/FarWrite/FarFill.
//   void WindowPut(uint16_t off, uint8_t value);
//   void WindowFill(uint16_t off, uint8_t value, uint16_t len);
//   void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value);
//     value at off + k for each set bit 7 - k of bits (a glyph row); off + 7
//     may pass the window only where those bits are clear.
//   void WindowPutBitRows(uint16_t off, const uint8_t* rows, uint16_t count,
//                         uint16_t pitch, uint8_t keep, uint8_t value);
//     WindowPutBits(off + r * pitch, rows[r] & keep, value) for each row r
//     of count; every row's offset lies in the window.
//   void WindowPutGlyphLine(uint16_t off, const uint8_t* glyphs, uint16_t stride,
//                           const uint8_t* codes, uint16_t cells, uint8_t width,
//                           uint16_t count, uint16_t pitch, uint8_t keep, uint8_t value);
//     WindowPutBitRows(off + c * width, glyphs + codes[c] * stride, count, pitch,
//     keep, value) for each cell c of cells, in that order (a line of text).
#if defined(PIXMORA_DOS)
#include "platform/dos/window_stores.h"
#elif defined(PIXMORA_STORE_TRACE)
// The benchmark's trace build (bench/trace/): every store is a call it records.
namespace pc {
void WindowPut(uint16_t off, uint8_t value);
void WindowFill(uint16_t off, uint8_t value, uint16_t len);
void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value);
}  // namespace pc
#else
namespace pc {
// The virtual card's memory behind A000:0000, moved by every window
// position and mode set; 65536 bytes are always addressable behind it.
extern uint8_t* windowBytes;
inline void WindowPut(uint16_t off, uint8_t value) { windowBytes[off] = value; }
// A fill past the window would reach the next bank here, where the real
// window wraps: it stops the program instead.
inline void WindowFill(uint16_t off, uint8_t value, uint16_t len) {
    if (uint32_t{off} + len > 0x10000u) __builtin_trap();
    __builtin_memset(windowBytes + off, value, len);
}
inline void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value) {
    for (uint16_t k = 0; bits != 0; ++k, bits = static_cast<uint8_t>(bits << 1))
        if (bits & 0x80) WindowPut(static_cast<uint16_t>(off + k), value);
}
}  // namespace pc
#endif

#if !defined(PIXMORA_DOS)
namespace pc {
inline void WindowPutBitRows(uint16_t off, const uint8_t* rows, uint16_t count, uint16_t pitch, uint8_t keep,
                             uint8_t value) {
    for (; count != 0; --count, ++rows, off = static_cast<uint16_t>(off + pitch))
        WindowPutBits(off, static_cast<uint8_t>(*rows & keep), value);
}
inline void WindowPutGlyphLine(uint16_t off, const uint8_t* glyphs, uint16_t stride, const uint8_t* codes,
                               uint16_t cells, uint8_t width, uint16_t count, uint16_t pitch, uint8_t keep,
                               uint8_t value) {
    for (; cells != 0; --cells, ++codes, off = static_cast<uint16_t>(off + width))
        WindowPutBitRows(off, glyphs + uint32_t{*codes} * stride, count, pitch, keep, value);
}
}  // namespace pc
#endif
