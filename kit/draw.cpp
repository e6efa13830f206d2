// The kit's plain drawing operations: pixels, lines, boxes, discs, DAC entries, row reads.
#include "kit/draw.h"

#include "kit/screen_window.h"
#include "platform/pc.h"

namespace {

// Fills rows y1..y2 of column x, clipped; y1 <= y2.
void ClippedColumn(int32_t x, int32_t y1, int32_t y2, int32_t colour) {
    if (x < 0 || x >= ClipRight()) return;
    if (y1 < 0) y1 = 0;
    if (y2 > ClipBottom() - 1) y2 = ClipBottom() - 1;
    if (y1 > y2) return;
    StoreColumn(static_cast<int16_t>(x), static_cast<int16_t>(y1), static_cast<int16_t>(y2), colour);
}

// Fills columns x1..x2 of row y, clipped; x1 <= x2.
void ClippedSpan(int32_t x1, int32_t x2, int32_t y, int32_t colour) {
    if (y < 0 || y >= ClipBottom()) return;
    if (x1 < 0) x1 = 0;
    if (x2 > ClipRight() - 1) x2 = ClipRight() - 1;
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

// The two lengths of a line (minor <= major <= 65535) and the closed form of
// its walk. Products of two lengths fit in 32 bits; their doubles may not,
// so each division is split into quotient and remainder first.
struct LineAxes {
    uint32_t major, minor;

    // floor((2 * minor * k + major) / (2 * major)): the minor steps taken
    // before point k (k <= major).
    uint32_t MinorSteps(uint32_t k) const {
        if (major == 0) return 0;
        uint32_t product = minor * k;
        return product / major + (2 * (product % major) + major) / (2 * major);
    }

    // The first k with MinorSteps(k) >= t; major + 1 when no point gets there.
    uint32_t FirstReaching(uint32_t t) const {
        if (t == 0) return 0;
        if (t > minor) return major + 1;
        // k >= (2 * major * t - major) / (2 * minor), rounded up.
        uint32_t product = major * t;
        int32_t rest = 2 * static_cast<int32_t>(product % minor) - static_cast<int32_t>(major);
        int32_t twice = 2 * static_cast<int32_t>(minor);
        int32_t up = rest > 0 ? (rest + twice - 1) / twice : -(-rest / twice);
        return static_cast<uint32_t>(static_cast<int32_t>(product / minor) + up);
    }

    // The walk's error at point k, with c = MinorSteps(k):
    // 2 * minor * (k + 1) - major - 2 * major * c, small although its terms are not.
    int32_t ErrorAt(uint32_t k, uint32_t c) const {
        uint32_t twiceLead = 2 * (minor * (k + 1) - major * c);  // exact modulo 2^32
        return static_cast<int32_t>(twiceLead) - static_cast<int32_t>(major);
    }
};

// Narrows the steps first..last (offsets from start, step +1 or -1 each) to
// those whose coordinate lies in [low, high); false when none does.
bool StepsInside(int32_t start, int32_t step, int32_t low, int32_t high, int32_t& first, int32_t& last) {
    int32_t near = step > 0 ? low - start : start - (high - 1);
    int32_t far = step > 0 ? high - 1 - start : start - low;
    if (near > first) first = near;
    if (far < last) last = far;
    return first <= last;
}

}  // namespace

void PutPixel(int16_t x, int16_t y, int32_t colour) {
    if (PixelVisible(x, y)) StorePixel(x, y, colour);
}

// Point k of a line lies k steps along its major axis and MinorSteps(k)
// steps along its minor one: the closed form of the error walk that starts at
// 2 * minor - major, steps diagonally while it is not negative and lets the
// equal case drive along y. Only the points on the screen are walked; the
// pattern bit of point k is bit 15 - k % 16 all the same. The stores of
// neighbouring points in one row go out together.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, int16_t pattern) {
    int32_t dx = static_cast<int32_t>(x2) - x1;
    int32_t dy = static_cast<int32_t>(y2) - y1;
    int32_t sx = dx < 0 ? -1 : 1;
    int32_t sy = dy < 0 ? -1 : 1;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    uint16_t bits = static_cast<uint16_t>(pattern);
    if (bits == 0) return;
    bool xDrives = dx > dy;
    LineAxes line = {static_cast<uint32_t>(xDrives ? dx : dy), static_cast<uint32_t>(xDrives ? dy : dx)};
    int32_t majorStart = xDrives ? x1 : y1, minorStart = xDrives ? y1 : x1;
    int32_t majorStep = xDrives ? sx : sy, minorStep = xDrives ? sy : sx;
    int32_t majorHigh = xDrives ? ClipRight() : ClipBottom();
    int32_t minorHigh = xDrives ? ClipBottom() : ClipRight();
    int32_t first = 0, last = static_cast<int32_t>(line.major);
    if (!StepsInside(majorStart, majorStep, 0, majorHigh, first, last)) return;
    int32_t minorFirst = 0, minorLast = static_cast<int32_t>(line.minor);
    if (!StepsInside(minorStart, minorStep, 0, minorHigh, minorFirst, minorLast)) return;
    int32_t from = static_cast<int32_t>(line.FirstReaching(static_cast<uint32_t>(minorFirst)));
    int32_t to = static_cast<int32_t>(line.FirstReaching(static_cast<uint32_t>(minorLast) + 1)) - 1;
    if (from > first) first = from;
    if (to < last) last = to;
    if (first > last) return;

    int32_t near = majorStart + majorStep * first, far = majorStart + majorStep * last;
    // A solid level line is one span.
    if (xDrives && dy == 0 && bits == 0xFFFF) {
        StoreSpan(static_cast<int16_t>(near < far ? near : far), static_cast<int16_t>(near < far ? far : near),
                  static_cast<int16_t>(minorStart), colour);
        return;
    }
    // A solid upright line is one column.
    if (!xDrives && dx == 0 && bits == 0xFFFF) {
        StoreColumn(static_cast<int16_t>(minorStart), static_cast<int16_t>(near < far ? near : far),
                    static_cast<int16_t>(near < far ? far : near), colour);
        return;
    }
    uint32_t k = static_cast<uint32_t>(first);
    uint32_t c = line.MinorSteps(k);
    int32_t error = line.ErrorAt(k, c);
    int32_t major = majorStart + majorStep * static_cast<int32_t>(k);
    int32_t minor = minorStart + minorStep * static_cast<int32_t>(c);
    const int32_t straight = 2 * static_cast<int32_t>(line.minor);
    const int32_t diagonal = 2 * (static_cast<int32_t>(line.minor) - static_cast<int32_t>(line.major));
    uint16_t phase = static_cast<uint16_t>(k & 15);
    LineWalk walk = {};
    walk.x = static_cast<int16_t>(xDrives ? major : minor);
    walk.y = static_cast<int16_t>(xDrives ? minor : major);
    (xDrives ? walk.majorX : walk.majorY) = static_cast<int16_t>(majorStep);
    (xDrives ? walk.minorY : walk.minorX) = static_cast<int16_t>(minorStep);
    walk.steps = static_cast<uint32_t>(last) - k;
    walk.error = error;
    walk.straight = straight;
    walk.diagonal = diagonal;
    walk.pattern = static_cast<uint16_t>(bits << phase | uint32_t{bits} >> (16 - phase));
    if (StoreLineWalk(walk, colour)) return;
    LineRun run = {0, 0, 0, false};
    for (;; ++k) {
        if (bits & (0x8000u >> (k & 15))) {
            if (xDrives) run.Add(major, minor, colour);
            else run.Add(minor, major, colour);
        }
        if (k == static_cast<uint32_t>(last)) break;
        major += majorStep;
        if (error < 0) {
            error += straight;
        } else {
            minor += minorStep;
            error += diagonal;
        }
    }
    run.Flush(colour);
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    int32_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    ClippedSpan(left, right, top, colour);
    if (bottom - top >= 2) {
        ClippedColumn(left, top + 1, bottom - 1, colour);
        ClippedColumn(right, top + 1, bottom - 1, colour);
    }
    if (bottom != top) ClippedSpan(left, right, bottom, colour);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
    int32_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    if (top < 0) top = 0;
    if (bottom > ClipBottom() - 1) bottom = ClipBottom() - 1;
    if (left < 0) left = 0;
    if (right > ClipRight() - 1) right = ClipRight() - 1;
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

// A 6-bit DAC ignores the top two bits of each component, but the emulated
// DACs of QEMU and Bochs keep them and hand them back on reading; only the six
// bits that show are written, so the photo's palette is the same everywhere.
void SetPaletteEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
    pc::PortOut(0x3C8, static_cast<uint8_t>(index));
    pc::PortOut(0x3C9, static_cast<uint8_t>(red & 63));
    pc::PortOut(0x3C9, static_cast<uint8_t>(green & 63));
    pc::PortOut(0x3C9, static_cast<uint8_t>(blue & 63));
}

void ReadPixelRow(int16_t y, int16_t x1, int16_t x2, uint8_t* buffer) {
    if (y < 0 || y >= static_cast<int32_t>(ScreenHeight())) return;
    int32_t first = x1 < x2 ? x1 : x2, last = x1 < x2 ? x2 : x1;
    int32_t width = ScreenWidth();
    int32_t from = first < 0 ? 0 : first;
    int32_t to = last < width ? last : width - 1;
    if (from > to) return;
    LoadPixels(y, static_cast<int16_t>(from), static_cast<uint16_t>(to - from + 1),
               buffer + (from - first) * BytesPerPixel());
}
