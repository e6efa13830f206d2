// The mode test's "seen": a frame and the mode's name shown for a second.
#include "vbedump/mode_show.h"

#include "kit/bytes.h"
#include "kit/clock.h"
#include "platform/capture/capture_layout.h"
#include "platform/capture/mode_verdict.h"
#include "platform/pc.h"

using namespace capture;

namespace mode_test {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint32_t SHOW_HUNDREDTHS = 100;

// The pattern: a frame round the screen and "WIDTHxHEIGHTxBITS MODEh" in the
// ROM's 8 x 16 font, in white: every bit set, except in 8-bit palette modes,
// whose default palette is black from 248 up and white at 15.
struct Painter {
    Banks* banks;
    const Mode* mode;
    uint8_t bits;  // per pixel in the window's view
    uint8_t mask;  // what each byte of a white pixel keeps
};

uint8_t WhiteMask(const Mode& m, uint8_t bits) { return bits == 8 && m.model != MODEL_DIRECT ? 0x0F : 0xFF; }

void Paint(const Painter& p, uint16_t x, uint16_t y, uint8_t* bytes, uint16_t pixels) {
    uint32_t address = uint32_t{y} * p.mode->pitch + uint32_t{x} * p.bits / 8;
    Move(*p.banks, true, address, bytes, (uint32_t{pixels} * p.bits + 7) / 8);
}

// Eight pixels of one glyph row (bit 7 leftmost), each bit widened to a pixel.
void Widen(const Painter& p, uint8_t row, uint8_t out[32]) {
    // 8 pixels x bits / 8 bytes; modes deeper than 32 bits are never tried.
    const uint16_t bytes = p.bits < 32 ? p.bits : 32;
    for (uint16_t i = 0; i < bytes; ++i) out[i] = 0;
    for (uint16_t pixel = 0; pixel < 8; ++pixel) {
        if (!(row & (0x80 >> pixel))) continue;
        uint16_t first = static_cast<uint16_t>(pixel * p.bits);
        for (uint16_t bit = first; bit < first + p.bits; ++bit) out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    for (uint16_t i = 0; i < bytes; ++i) out[i] &= p.mask;
}

void PaintFrame(const Painter& p) {
    const Mode& m = *p.mode;
    uint8_t bright[64];
    for (uint8_t& b : bright) b = p.mask;
    uint16_t rowPixels = static_cast<uint16_t>(64 * 8 / p.bits);
    uint16_t rows[2] = {0, static_cast<uint16_t>(m.height - 1)};
    for (uint16_t y : rows)
        for (uint32_t x = 0; x < m.width; x += rowPixels)  // 32 bits: x passes 65535 at the widest
            Paint(p, static_cast<uint16_t>(x), y, bright,
                  m.width - x < rowPixels ? static_cast<uint16_t>(m.width - x) : rowPixels);
    for (uint16_t y = 1; y + 1 < m.height; ++y) {
        Paint(p, 0, y, bright, 1);
        Paint(p, static_cast<uint16_t>(m.width - 1), y, bright, 1);
    }
}

void PaintLabel(const Painter& p) {
    const Mode& m = *p.mode;
    TextBuf<32> label;
    label.PutDecimal(m.width);
    label.Put('x');
    label.PutDecimal(m.height);
    label.Put('x');
    label.PutDecimal(m.bpp);
    label.Put(' ');
    label.PutHex(m.number);
    label.Put('h');
    pc::Regs r = {};
    r.ax = 0x1130;
    r.bx = 0x0600;  // the 8 x 16 character set
    pc::Int10(r, nullptr, 0);
    uint8_t row[32];
    for (uint16_t i = 0; i < label.len; ++i) {
        uint16_t x = static_cast<uint16_t>(16 + 8 * i);
        if (x + 8u > m.width) break;
        uint8_t glyph[16];
        pc::FarRead(r.es, static_cast<uint16_t>(r.bp + label.data[i] * 16u), glyph, 16);
        for (uint16_t y = 0; y < 16 && 16u + y < m.height; ++y) {
            Widen(p, glyph[y], row);
            Paint(p, x, static_cast<uint16_t>(16 + y), row, 8);
        }
    }
}

}  // namespace

uint8_t Show(Banks& b, const Mode& m) {
    Painter painter = {&b, &m, ViewBits(m), WhiteMask(m, ViewBits(m))};
    PaintFrame(painter);
    PaintLabel(painter);
    pc::TimedWaitStarts();
    uint32_t start = ClockNow();
    uint8_t key[2];
    while (ElapsedSince(start) < SHOW_HUNDREDTHS) {
        if (pc::KeyRead(key) == 0) {
            pc::Idle();
            continue;
        }
        if (key[0] == ESC) return SEEN_ESC;
        break;
    }
    return SEEN_SHOWN;
}

}  // namespace mode_test
