// The kit's plain drawing operations: pixels, lines, boxes, discs, DAC entries, row reads.
#include "kit/draw.h"

#include "kit/screen_window.h"
#include "kit/vesa.h"
#include "kit/video_state.h"
#include "platform/pc.h"

namespace {

int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Fills columns x1..x2 of row y, clipped; x1 <= x2.
void ClippedSpan(int32_t x1, int32_t x2, int32_t y, int32_t colour) {
    if (y < videoState.clipTop || y >= videoState.clipBottom) return;
    if (x1 < videoState.clipLeft) x1 = videoState.clipLeft;
    if (x2 > videoState.clipRight - 1) x2 = videoState.clipRight - 1;
    if (x1 > x2) return;
    StoreSpan(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y), colour);
}

// The visible points of a line that follow each other along one row, stored
// as one span when the row changes or a point breaks the run.
struct LineRun {
    int32_t first, last, y;
    bool open;

    void Add(int32_t x, int32_t atY, int32_t colour) {
        if (open && atY == y && (x == last + 1 || x == last - 1)) {
            last = x;
            return;
        }
        Flush(colour);
        first = last = x;
        y = atY;
        open = true;
    }

    void Flush(int32_t colour) {
        if (!open) return;
        open = false;
        int32_t left = first < last ? first : last, right = first < last ? last : first;
        StoreSpan(static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(y), colour);
    }
};

}  // namespace

void PutPixel(int16_t x, int16_t y, int32_t colour) {
    if (PixelVisible(x, y)) StorePixel(x, y, colour);
}

// Every point is walked for its pattern bit; the stores of neighbouring
// points in one row go out together.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, int16_t pattern) {
    int32_t dx = static_cast<int32_t>(x2) - x1;
    int32_t dy = static_cast<int32_t>(y2) - y1;
    int32_t sx = dx < 0 ? -1 : 1;
    int32_t sy = dy < 0 ? -1 : 1;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    bool xDrives = dx > dy;
    int32_t major = xDrives ? dx : dy;
    int32_t minor = xDrives ? dy : dx;
    int32_t error = 2 * minor - major;
    int32_t x = x1, y = y1;
    uint16_t bits = static_cast<uint16_t>(pattern);
    const int32_t left = videoState.clipLeft, right = videoState.clipRight;
    const int32_t top = videoState.clipTop, bottom = videoState.clipBottom;
    LineRun run = {0, 0, 0, false};
    for (int32_t k = 0; k <= major; ++k) {
        if (bits & (0x8000u >> (k & 15))) {
            int32_t px = Wrap16(x), py = Wrap16(y);
            if (px >= left && px < right && py >= top && py < bottom) run.Add(px, py, colour);
        }
        if (error < 0) {
            if (xDrives) x += sx; else y += sy;
            error += 2 * minor;
        } else {
            x += sx;
            y += sy;
            error += 2 * (minor - major);
        }
    }
    run.Flush(colour);
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    int32_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    ClippedSpan(left, right, top, colour);
    for (int32_t y = top + 1; y < bottom; ++y) {
        PutPixel(Wrap16(left), Wrap16(y), colour);
        PutPixel(Wrap16(right), Wrap16(y), colour);
    }
    if (bottom != top) ClippedSpan(left, right, bottom, colour);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    int32_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    if (top < videoState.clipTop) top = videoState.clipTop;
    if (bottom > videoState.clipBottom - 1) bottom = videoState.clipBottom - 1;
    if (left < videoState.clipLeft) left = videoState.clipLeft;
    if (right > videoState.clipRight - 1) right = videoState.clipRight - 1;
    if (left > right || top > bottom) return;
    StoreRows(static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(top),
              static_cast<int16_t>(bottom), colour);
}

// A point belongs to the disc when dx*dx + dy*dy <= r*r + r: radius 1 gives
// the 3 x 3 square, radius 2 the 5 x 5 square without its corners.
void FillCircle(int16_t x, int16_t y, int16_t radius, int32_t colour) {
    if (radius <= 0) return;
    int32_t r = radius;
    int32_t limit = r * r + r;
    int32_t half = r;
    for (int32_t dy = 0; dy <= r; ++dy) {
        while (half * half + dy * dy > limit) --half;
        ClippedSpan(x - half, x + half, y - dy, colour);
        if (dy != 0) ClippedSpan(x - half, x + half, y + dy, colour);
    }
}

void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
    pc::portOut(0x3C8, static_cast<uint8_t>(index));
    pc::portOut(0x3C9, static_cast<uint8_t>(red));
    pc::portOut(0x3C9, static_cast<uint8_t>(green));
    pc::portOut(0x3C9, static_cast<uint8_t>(blue));
}

void ReadPixelRow(int16_t y, int16_t x1, int16_t x2, uint8_t* buffer) {
    if (y < 0 || y >= static_cast<int32_t>(ScreenHeight())) return;
    int32_t first = x1 < x2 ? x1 : x2, last = x1 < x2 ? x2 : x1;
    int32_t width = ScreenWidth();
    int32_t from = first < 0 ? 0 : first;
    int32_t to = last < width ? last : width - 1;
    if (from > to) return;
    LoadPixels(y, static_cast<int16_t>(from), static_cast<uint16_t>(to - from + 1),
               buffer + (from - first) * videoState.bytesPerPixel);
}
