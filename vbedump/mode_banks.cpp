// The mode under test and its banked windows: which window reads and writes, and moving bytes through them.
#include "vbedump/mode_banks.h"

#include "platform/capture/capture_layout.h"
#include "platform/capture/mode_verdict.h"
#include "platform/pc.h"

using namespace capture;

namespace mode_test {

namespace {

// Turns a ModeInfoBlock into a Mode, derives from it which window reads and which writes, and
// copies bytes by splitting a page address into a bank position and an offset. ModeOf comes first,
// then BanksOf; Move and ReadLow may follow only if its verdict is WINDOW_OK, since they divide by
// the granularity. Both place their window through Window, which remembers the last position in
// Banks. Code that sets the mode again or moves a window by other means must therefore clear
// known[].
constexpr uint8_t WIN_BIT0 = 0x01, WIN_READABLE = 0x02, WIN_WRITABLE = 0x04;
constexpr uint16_t VBE2 = 0x0200;

// Window A is preferred. Reading and writing are chosen separately, so one window may do both, or
// A one and B the other.
uint8_t ChooseWindow(const Mode& m, uint8_t need) {
    if (WindowPresent(m.winA, m.version) && (m.winA & need)) return 0;
    if (WindowPresent(m.winB, m.version) && (m.winB & need)) return 1;
    return NO_WINDOW;
}

}  // namespace

Mode ModeOf(uint16_t number, const uint8_t* info, uint16_t version) {
    Mode m;
    m.number = number;
    ModeInfoBlock block = DecodeModeInfo(info);
    m.attributes = block.modeAttributes;
    m.winA = block.winAAttributes;
    m.winB = block.winBAttributes;
    m.granularityKb = block.winGranularity;
    m.sizeKb = block.winSize;
    m.segmentA = block.winASegment;
    m.segmentB = block.winBSegment;
    m.pitch = block.bytesPerScanLine;
    m.width = block.xResolution;
    m.height = block.yResolution;
    m.bpp = block.bitsPerPixel;
    m.model = block.memoryModel;
    m.version = version;
    m.winFuncOff = block.winFuncOff;
    m.winFuncSeg = block.winFuncSeg;
    m.physBase = uint32_t{block.physBaseHigh} << 16 | block.physBaseLow;
    m.linPitch = version >= 0x0300 ? ReadLe16(info + vbe::LIN_BYTES_PER_SCAN_LINE) : m.pitch;
    return m;
}

// Widened before multiplying, because a page soon passes 16 bits: 1280 x 1024 is 1310720 bytes.
uint32_t PageBytes(const Mode& m) { return uint32_t{m.pitch} * m.height; }

uint8_t ViewBits(const Mode& m) {
    if (m.model == MODEL_PLANAR) return 1;
    // A 15-bit pixel fills two whole bytes, so addresses must step by 16 bits.
    return m.bpp == 15 ? 16 : m.bpp;
}

bool WindowPresent(uint8_t attributes, uint16_t version) {
    return version >= VBE2 ? (attributes & (WIN_READABLE | WIN_WRITABLE)) != 0 : (attributes & WIN_BIT0) != 0;
}

// Before VBE 2.0, bit 0 says only that the window exists, so it can't rule out moving and the
// window counts as movable.
bool WindowRelocatable(uint8_t attributes, uint16_t version) { return version < VBE2 || (attributes & WIN_BIT0); }

uint8_t BanksOf(const Mode& m, Banks& b) {
    b.granularity = uint32_t{m.granularityKb} * 1024;
    // Sizes of 0 or above 64 KB become 64 KB, the most a 16-bit offset can reach.
    b.size = m.sizeKb == 0 || m.sizeKb > 64 ? WINDOW_MOST : uint32_t{m.sizeKb} * 1024;
    b.span = PageBytes(m);
    b.segment[0] = m.segmentA ? m.segmentA : pc::WINDOW_SEGMENT;
    b.segment[1] = m.segmentB ? m.segmentB : pc::WINDOW_SEGMENT;
    b.writeWindow = ChooseWindow(m, WIN_WRITABLE);
    b.readWindow = ChooseWindow(m, WIN_READABLE);
    b.known[0] = b.known[1] = false;
    b.failedAt = 0;
    b.unbanked = false;
    b.fixed = false;
    if (b.writeWindow == NO_WINDOW) return WINDOW_NOT_WRITABLE;
    // Tested ahead of the granularity, because a window that never moves gets its own: a reported
    // 0 does no harm there.
    if (!WindowRelocatable(b.writeWindow == 0 ? m.winA : m.winB, m.version)) {
        KeepUnmoved(b);
        return WINDOW_OK;
    }
    // A step larger than the window would leave gaps: with 64 KB steps and a 32 KB window, the
    // upper half of each step is out of reach, and Move's size - offset would wrap below zero.
    if (b.granularity == 0 || b.granularity > WINDOW_MOST || b.granularity > b.size) return WINDOW_BAD_GRANULARITY;
    return WINDOW_OK;
}

void KeepUnmoved(Banks& b) {
    b.granularity = b.size;
    b.fixed = true;
    b.unbanked = true;
}

// A page that fits the window needs no 4F05h: a BIOS may refuse it there (as
// SeaVGABIOS does in the VGA modes), and the window then stays where the mode
// set put it.
bool Window(Banks& b, uint8_t window, uint16_t position) {
    if (b.fixed) return position == 0;
    if (b.known[window] && b.position[window] == position) return true;
    pc::Regs r = {};
    r.ax = 0x4F05;
    r.bx = window;
    r.dx = position;
    pc::Int10(r, nullptr, 0);
    // Position 0 counts as placed despite a refusal when the whole page fits the window. Other
    // refusals leave known false, so the next call asks the BIOS again.
    bool placed = r.ax == ANSWERED || (position == 0 && b.span <= b.size);
    if (r.ax != ANSWERED && placed) b.unbanked = true;
    b.known[window] = placed;
    b.position[window] = position;
    if (!placed) b.failedAt = position;
    return placed;
}

// With 64 KB steps and window, 16 bytes at 65530 go as 6 at position 0, offset 65530, then 10 at
// position 1, offset 0. The needed window must exist. On false, earlier pieces have already been
// moved.
bool Move(Banks& b, bool write, uint32_t address, uint8_t* bytes, uint32_t len) {
    while (len > 0) {
        uint8_t window = write ? b.writeWindow : b.readWindow;
        uint16_t position = static_cast<uint16_t>(address / b.granularity);
        uint32_t offset = address - position * b.granularity;
        uint32_t piece = b.size - offset < len ? b.size - offset : len;
        // A full 64 KB piece would turn into length 0 in the 16-bit cast below.
        if (piece > 0x8000) piece = 0x8000;
        if (!Window(b, window, position)) return false;
        if (write) pc::FarWrite(b.segment[window], static_cast<uint16_t>(offset), bytes, static_cast<uint16_t>(piece));
        else pc::FarRead(b.segment[window], static_cast<uint16_t>(offset), bytes, static_cast<uint16_t>(piece));
        address += piece;
        bytes += piece;
        len -= piece;
    }
    return true;
}

// Where the granularity is finer than the window, the lowest position is
// another one than the writes used, so a bank step that differs from the
// block's granularity shows as other bytes.
bool ReadLow(Banks& b, uint32_t address, uint8_t* bytes, uint32_t len) {
    uint32_t end = address + len;
    // Rounded up, so that the window's end reaches the last byte. With 4 KB steps and a 64 KB
    // window, 8 bytes at 70000 end at 70008 and give position 2, offset 61808, where Move would
    // use position 17. If step and window are equal, the bytes must not cross a step, or the
    // offset would wrap below zero.
    uint16_t position = end <= b.size ? 0 : static_cast<uint16_t>((end - b.size + b.granularity - 1) / b.granularity);
    if (!Window(b, b.readWindow, position)) return false;
    pc::FarRead(b.segment[b.readWindow], static_cast<uint16_t>(address - position * b.granularity), bytes,
                static_cast<uint16_t>(len));
    return true;
}

}  // namespace mode_test
