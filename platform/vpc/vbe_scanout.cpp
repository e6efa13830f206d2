// What the display scans: VBE 4F06h (logical scan line length) and 4F07h (display start).
#include <algorithm>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t DONE = 0x004F;
constexpr uint16_t FAILED = 0x014F;
constexpr uint16_t INVALID_IN_MODE = 0x034F;
// The longest scan line the virtual CRTC scans, in bytes.
constexpr uint32_t MOST_PITCH = 16384;

struct Scan {
    ModeInfoBlock info;
    uint32_t pixelBits;  // bits a pixel takes in a scan line: 1 per plane in planar modes
    uint32_t memory;     // bytes one plane of the page may use
};

// Planar modes keep their planes one after another, each as long as the
// mode's block says: a plane's scan lines must stay inside it.
Scan CurrentScan() {
    const Machine& m = TheMachine();
    Scan s{DecodeModeInfo(m.modeInfo.data()), 0, static_cast<uint32_t>(m.video.size())};
    bool planar = s.info.memoryModel == vbe::MODEL_PLANAR;
    s.pixelBits = planar ? 1u : s.info.bitsPerPixel == 15 ? 16u : s.info.bitsPerPixel;
    if (planar) s.memory = std::min<uint32_t>(s.memory, uint32_t{s.info.bytesPerScanLine} * s.info.yResolution);
    return s;
}

bool GraphicsMode() {
    Scan s = CurrentScan();
    return TheMachine().textColumns == 0 && s.pixelBits != 0 && s.info.xResolution != 0 && s.info.yResolution != 0 &&
           s.info.bytesPerScanLine != 0;
}

uint32_t PixelsIn(const Scan& s, uint32_t bytes) { return bytes * 8 / s.pixelBits; }
uint32_t BytesFor(const Scan& s, uint32_t pixels) { return (pixels * s.pixelBits + 7) / 8; }
// At least this many bytes, ending on a whole pixel.
uint32_t WholePixels(const Scan& s, uint32_t bytes) { return BytesFor(s, (bytes * 8 + s.pixelBits - 1) / s.pixelBits); }

// The longest line that still leaves room for a whole screen, in whole pixels.
uint32_t MostPitch(const Scan& s) {
    return BytesFor(s, PixelsIn(s, std::min(MOST_PITCH, s.memory / s.info.yResolution)));
}

void AnswerPitch(pc::Regs& r, const Scan& s, uint32_t pitch) {
    r.bx = static_cast<uint16_t>(pitch);
    r.cx = static_cast<uint16_t>(PixelsIn(s, pitch));
    r.dx = static_cast<uint16_t>(std::min<uint32_t>(s.memory / pitch, 0xFFFF));
}

}  // namespace

// BL=00h set in pixels (CX), 01h get, 02h set in bytes (CX), 03h get the
// maximum. A line shorter than the screen or longer than the maximum is
// refused; one a pixel cannot end on grows to the next whole pixel.
void ScanLineLength(pc::Regs& r) {
    Machine& m = TheMachine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    if (!GraphicsMode()) {
        r.ax = function <= 0x03 ? INVALID_IN_MODE : FAILED;
        return;
    }
    Scan s = CurrentScan();
    uint32_t most = MostPitch(s);
    switch (function) {
        case 0x01:
            AnswerPitch(r, s, m.scanPitch);
            r.ax = DONE;
            return;
        case 0x03:
            r.bx = static_cast<uint16_t>(most);
            r.cx = static_cast<uint16_t>(PixelsIn(s, most));
            r.ax = DONE;
            return;
        case 0x00:
        case 0x02: {
            uint32_t pitch = function == 0x00 ? BytesFor(s, r.cx) : WholePixels(s, r.cx);
            r.ax = FAILED;
            if (PixelsIn(s, pitch) < s.info.xResolution || pitch > most) return;
            if (!m.card.faults.pitchIgnored) m.scanPitch = pitch;
            AnswerPitch(r, s, pitch);
            r.ax = DONE;
            return;
        }
        default: r.ax = FAILED; return;
    }
}

namespace {

// Shows the page from video memory byte start, if the whole screen stays inside memory.
bool ShowFrom(uint32_t start, uint16_t pixel, uint16_t line) {
    Machine& m = TheMachine();
    Scan s = CurrentScan();
    uint64_t end = start + uint64_t{m.scanPitch} * (s.info.yResolution - 1) + BytesFor(s, s.info.xResolution);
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
void DisplayStart(pc::Regs& r) {
    Machine& m = TheMachine();
    uint8_t function = static_cast<uint8_t>(r.bx);
    bool vbe3 = m.card.Version() >= 0x0300;
    if (!GraphicsMode()) {
        r.ax = INVALID_IN_MODE;
        return;
    }
    Scan s = CurrentScan();
    r.ax = FAILED;
    switch (function) {
        case 0x00:
        case 0x80: {
            uint32_t start = r.dx * m.scanPitch + r.cx * s.pixelBits / 8;
            if (ShowFrom(start, r.cx, r.dx)) r.ax = DONE;
            return;
        }
        case 0x01:
            r.bx = 0;
            r.cx = m.startPixel;
            r.dx = m.startLine;
            r.ax = DONE;
            return;
        case 0x02:
        case 0x82: {
            if (!vbe3) return;
            uint32_t start = uint32_t{r.cxHigh} << 16 | r.cx;
            uint16_t line = static_cast<uint16_t>(start / m.scanPitch);
            uint16_t pixel = static_cast<uint16_t>(PixelsIn(s, start % m.scanPitch));
            if (!ShowFrom(start, pixel, line)) return;
            m.flipScheduled = true;
            r.ax = DONE;
            return;
        }
        case 0x04:
            if (!vbe3) return;
            r.cx = m.flipScheduled ? 1 : 0;
            r.ax = DONE;
            return;
        default: return;
    }
}

}  // namespace vpc
