// What the display scans: VBE 4F06h (logical scan line length) and 4F07h (display start).
#include <algorithm>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t kDone = 0x004F;
constexpr uint16_t kFailed = 0x014F;
constexpr uint16_t kInvalidInMode = 0x034F;
// The longest scan line the virtual CRTC scans, in bytes.
constexpr uint32_t kMostPitch = 16384;

struct Scan {
    ModeInfoBlock info;
    uint32_t pixelBits;  // bits a pixel takes in a scan line: 1 per plane in planar modes
    uint32_t memory;     // bytes one plane of the page may use
};

// Planar modes keep their planes one after another, each as long as the
// mode's block says: a plane's scan lines must stay inside it.
Scan currentScan() {
    const Machine& m = machine();
    Scan s{DecodeModeInfo(m.modeInfo.data()), 0, static_cast<uint32_t>(m.video.size())};
    bool planar = s.info.memoryModel == vbe::kModelPlanar;
    s.pixelBits = planar ? 1u : s.info.bitsPerPixel == 15 ? 16u : s.info.bitsPerPixel;
    if (planar) s.memory = std::min<uint32_t>(s.memory, uint32_t{s.info.bytesPerScanLine} * s.info.yResolution);
    return s;
}

bool graphicsMode() {
    Scan s = currentScan();
    return machine().textColumns == 0 && s.pixelBits != 0 && s.info.xResolution != 0 && s.info.yResolution != 0 &&
           s.info.bytesPerScanLine != 0;
}

uint32_t pixelsIn(const Scan& s, uint32_t bytes) { return bytes * 8 / s.pixelBits; }
uint32_t bytesFor(const Scan& s, uint32_t pixels) { return (pixels * s.pixelBits + 7) / 8; }
// At least this many bytes, ending on a whole pixel.
uint32_t wholePixels(const Scan& s, uint32_t bytes) { return bytesFor(s, (bytes * 8 + s.pixelBits - 1) / s.pixelBits); }

// The longest line that still leaves room for a whole screen, in whole pixels.
uint32_t mostPitch(const Scan& s) {
    return bytesFor(s, pixelsIn(s, std::min(kMostPitch, s.memory / s.info.yResolution)));
}

void answerPitch(pc::Regs& r, const Scan& s, uint32_t pitch) {
    r.bx = static_cast<uint16_t>(pitch);
    r.cx = static_cast<uint16_t>(pixelsIn(s, pitch));
    r.dx = static_cast<uint16_t>(std::min<uint32_t>(s.memory / pitch, 0xFFFF));
}

}  // namespace

// BL=00h set in pixels (CX), 01h get, 02h set in bytes (CX), 03h get the
// maximum. A line shorter than the screen or longer than the maximum is
// refused; one a pixel cannot end on grows to the next whole pixel.
void scanLineLength(pc::Regs& r) {
    Machine& m = machine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    if (!graphicsMode()) {
        r.ax = function <= 0x03 ? kInvalidInMode : kFailed;
        return;
    }
    Scan s = currentScan();
    uint32_t most = mostPitch(s);
    switch (function) {
    case 0x01:
        answerPitch(r, s, m.scanPitch);
        r.ax = kDone;
        return;
    case 0x03:
        r.bx = static_cast<uint16_t>(most);
        r.cx = static_cast<uint16_t>(pixelsIn(s, most));
        r.ax = kDone;
        return;
    case 0x00:
    case 0x02: {
        uint32_t pitch = function == 0x00 ? bytesFor(s, r.cx) : wholePixels(s, r.cx);
        r.ax = kFailed;
        if (pixelsIn(s, pitch) < s.info.xResolution || pitch > most) return;
        if (!m.card.faults.pitchIgnored) m.scanPitch = pitch;
        answerPitch(r, s, pitch);
        r.ax = kDone;
        return;
    }
    default:
        r.ax = kFailed;
        return;
    }
}

namespace {

// Shows the page from video memory byte start, if the whole screen stays inside memory.
bool showFrom(uint32_t start, uint16_t pixel, uint16_t line) {
    Machine& m = machine();
    Scan s = currentScan();
    uint64_t end = start + uint64_t{m.scanPitch} * (s.info.yResolution - 1) + bytesFor(s, s.info.xResolution);
    if (end > s.memory) return false;
    if (m.card.faults.startIgnored) return true;
    m.displayStart = start;
    m.startPixel = pixel;
    m.startLine = line;
    return true;
}

}  // namespace

// BL=00h and 80h (in the vertical retrace) set the first pixel CX of line DX,
// 01h gets them; VBE 3.0 adds 02h and 82h, a start address in bytes in ECX,
// and 04h, whether the flip 02h asked for has happened. The virtual display
// retraces at every moment, so a flip has always happened when asked after.
void displayStart(pc::Regs& r) {
    Machine& m = machine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    bool vbe3 = m.card.version() >= 0x0300;
    if (!graphicsMode()) {
        r.ax = kInvalidInMode;
        return;
    }
    Scan s = currentScan();
    r.ax = kFailed;
    switch (function) {
    case 0x00:
    case 0x80: {
        uint32_t start = r.dx * m.scanPitch + r.cx * s.pixelBits / 8;
        if (showFrom(start, r.cx, r.dx)) r.ax = kDone;
        return;
    }
    case 0x01:
        r.bx = 0;
        r.cx = m.startPixel;
        r.dx = m.startLine;
        r.ax = kDone;
        return;
    case 0x02:
    case 0x82: {
        if (!vbe3) return;
        uint32_t start = uint32_t{r.cxHigh} << 16 | r.cx;
        uint16_t line = static_cast<uint16_t>(start / m.scanPitch);
        uint16_t pixel = static_cast<uint16_t>(pixelsIn(s, start % m.scanPitch));
        if (!showFrom(start, pixel, line)) return;
        m.flipScheduled = true;
        r.ax = kDone;
        return;
    }
    case 0x04:
        if (!vbe3) return;
        r.cx = m.flipScheduled ? 1 : 0;
        r.ax = kDone;
        return;
    default:
        return;
    }
}

}  // namespace vpc
