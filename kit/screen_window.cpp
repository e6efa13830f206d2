// Pixel addressing in banked screen memory: the only code that knows pitch and banks.
#include "kit/screen_window.h"

#include "platform/pc.h"

ScreenMode ScreenWindowState::screenMode = START_SCREEN_MODE;
BankCache ScreenWindowState::bankCache;

namespace {

// This file's reads of the state it writes.
constexpr const ScreenMode& mode = ScreenWindowState::mode;
constexpr const BankCache& cache = ScreenWindowState::bank;

struct DepthRow {
    int16_t bpp, index;
    uint8_t shift;
    uint16_t bytesPerPixel;
};
// clang-format off
constexpr DepthRow DEPTHS[] = {
//   bpp index shift bytes
    { 8,   0,    0,    1},
    {15,   1,    1,    2},
    {16,   2,    1,    2},
    {32,   3,    2,    4},
    {24,   4,    1,    3},
};
// clang-format on

}  // namespace

void SelectPixelDepth(int16_t bpp) {
    for (const DepthRow& row : DEPTHS) {
        if (row.bpp != bpp) continue;
        ScreenMode& writable = ScreenWindowState::screenMode;
        writable.depthIndex = row.index;
        writable.pixelShift = row.shift;
        writable.bytesPerPixel = row.bytesPerPixel;
        return;
    }
}

void UseScreenMode(const ModeInfoBlock& info) {
    ScreenMode& writable = ScreenWindowState::screenMode;
    writable.width = info.xResolution;
    writable.height = info.yResolution;
    writable.pitch = info.bytesPerScanLine;
    writable.granularityKb = info.winGranularity;
    writable.bitsPerPixel = info.bitsPerPixel;
}

// A granularity that is 0, above 64 KB or not a power of two cannot be
// reached by halving; such a card is addressed as if its granularity were
// 64 KB. Worked out again only when the mode's granularity changes.
uint16_t BankShift() {
    BankCache& writable = ScreenWindowState::bankCache;
    uint16_t granularity = mode.granularityKb;
    if (granularity != writable.granularityKb) {
        writable.granularityKb = granularity;
        writable.shift = 0;
        for (uint16_t shift = 0; shift <= 6; ++shift)
            if ((64u >> shift) == granularity) writable.shift = shift;
    }
    return writable.shift;
}

namespace {

// The bank check of every store: the shift without a call while the mode's granularity stays.
[[gnu::always_inline]] inline uint16_t Shift() {
    return mode.granularityKb == cache.granularityKb ? cache.shift : BankShift();
}

[[gnu::always_inline]] inline uint32_t PixelAddress(int16_t x, int16_t y) {
    uint32_t row = static_cast<uint16_t>(y);
    uint32_t column = static_cast<uint16_t>(x);
    uint32_t address = row * mode.pitch + (column << mode.pixelShift);
    if (mode.bitsPerPixel == 24) address += static_cast<uint16_t>(x);
    return address;
}

// Byte distance between neighbouring pixels of a row: 1 << pixelShift, plus 1
// in 24-bit modes (3 bytes per pixel).
[[gnu::always_inline]] inline uint16_t PixelStep() {
    uint16_t step = static_cast<uint16_t>(1u << mode.pixelShift);
    if (mode.bitsPerPixel == 24) ++step;
    return step;
}

// Bytes may cross a 64 KB bank boundary (a 24-bit pixel, a span); each piece
// is written through its own bank. Most pieces stay in the bank already set,
// which is checked here without a call.
uint16_t BankPiece(uint32_t address, uint32_t remaining) {
    // A seam call moves at most 65535 bytes: a whole bank goes in two halves.
    uint32_t room = 0x8000u - (address & 0x7FFFu);
    uint16_t bank = static_cast<uint16_t>(address >> 16);
    if (static_cast<uint16_t>(bank << Shift()) != cache.position) SetBank(bank);
    return static_cast<uint16_t>(remaining < room ? remaining : room);
}

// Hands count bytes from address to move(offset, done, piece) one bank piece
// at a time; done is how many bytes went before.
template <typename Move>
void EachBankPiece(uint32_t address, uint32_t count, Move move) {
    for (uint32_t done = 0; done < count;) {
        uint16_t piece = BankPiece(address + done, count - done);
        move(static_cast<uint16_t>(address + done), done, piece);
        done += piece;
    }
}

void WriteScreenBytes(uint32_t address, const uint8_t* src, uint32_t count) {
    EachBankPiece(address, count, [src](uint16_t offset, uint32_t done, uint16_t piece) {
        pc::FarWrite(pc::WINDOW_SEGMENT, offset, src + done, piece);
    });
}

// The general path: count bytes from address, a bank piece at a time.
void FillScreenBytes(uint32_t address, uint8_t value, uint32_t count) {
    EachBankPiece(address, count,
                  [value](uint16_t offset, uint32_t, uint16_t piece) { pc::WindowFill(offset, value, piece); });
}

// The fast path's test: when count bytes from address lie in one bank, sets
// that bank (no call when it is set already) and gives the window offset.
[[gnu::always_inline]] inline bool InOneBank(uint32_t address, uint32_t count, uint16_t& offset) {
    offset = static_cast<uint16_t>(address);
    if (offset + count > 0x10000u) return false;
    uint16_t bank = static_cast<uint16_t>(address >> 16);
    if (static_cast<uint16_t>(bank << Shift()) != cache.position) SetBank(bank);
    return true;
}

void FillBytes(uint32_t address, uint8_t value, uint32_t count) {
    uint16_t offset;
    if (InOneBank(address, count, offset)) pc::WindowFill(offset, value, static_cast<uint16_t>(count));
    else FillScreenBytes(address, value, count);
}

// One byte per pixel, back to back: the depths the window takes directly.
[[gnu::always_inline]] inline bool BytePixels() { return mode.bytesPerPixel == 1 && PixelStep() == 1; }

void ReadScreenBytes(uint32_t address, uint8_t* dst, uint32_t count) {
    EachBankPiece(address, count, [dst](uint16_t offset, uint32_t done, uint16_t piece) {
        pc::FarRead(pc::WINDOW_SEGMENT, offset, dst + done, piece);
    });
}

// One row of StoreBitRows that crosses a bank edge, pixel by pixel.
void BitRowAcrossBanks(uint32_t address, uint8_t bits, uint8_t width, int32_t ink, int32_t paper) {
    for (uint8_t k = 0; k < width; ++k, bits = static_cast<uint8_t>(bits << 1)) {
        int32_t colour = (bits & 0x80) ? ink : paper;
        if (colour >= 0) FillScreenBytes(address + k, static_cast<uint8_t>(colour), 1);
    }
}

// One row of StoreBitRows inside the window.
[[gnu::always_inline]] inline void BitRow(uint16_t offset, uint8_t bits, uint8_t width, int32_t ink, int32_t paper) {
    if (paper < 0) {
        pc::WindowPutBits(offset, bits, static_cast<uint8_t>(ink));
        return;
    }
    for (uint8_t n = width; n != 0; --n, ++offset, bits = static_cast<uint8_t>(bits << 1)) {
        int32_t colour = (bits & 0x80) ? ink : paper;
        if (colour >= 0) pc::WindowPut(offset, static_cast<uint8_t>(colour));
    }
}

}  // namespace

bool StoreBitRows(int16_t x, int16_t y, const uint8_t* rows, uint16_t count, uint8_t shift, uint8_t width, int32_t ink,
                  int32_t paper) {
    if (!BytePixels()) return false;
    if ((ink < 0 && paper < 0) || count == 0) return true;
    const uint8_t keep = static_cast<uint8_t>(0xFF00u >> width);
    const uint16_t pitch = mode.pitch;
    uint32_t address = PixelAddress(x, y);
    uint32_t last = address + uint32_t{count - 1u} * pitch + width - 1;
    uint16_t offset;
    // Most cells lie in one bank: one bank check for all their rows.
    if ((last >> 16) == (address >> 16) && InOneBank(address, width, offset)) {
        if (paper < 0 && width == 8) {  // whole transparent cells: most text
            pc::WindowPutBitRows(offset, rows, count, pitch, 0xFF, static_cast<uint8_t>(ink));
            return true;
        }
        for (; count != 0; --count, ++rows, offset = static_cast<uint16_t>(offset + pitch))
            BitRow(offset, static_cast<uint8_t>(*rows << shift) & keep, width, ink, paper);
        return true;
    }
    for (; count != 0; --count, ++rows, address += pitch) {
        uint8_t bits = static_cast<uint8_t>(*rows << shift) & keep;
        if (InOneBank(address, width, offset)) BitRow(offset, bits, width, ink, paper);
        else BitRowAcrossBanks(address, bits, width, ink, paper);
    }
    return true;
}

bool BoxInOneBank(int16_t x, int16_t y, uint16_t width, uint16_t rows, uint16_t& offset) {
    if (!BytePixels() || width == 0 || rows == 0) return false;
    uint32_t address = PixelAddress(x, y);
    uint32_t last = address + uint32_t{rows - 1u} * mode.pitch + width - 1;
    if ((last >> 16) != (address >> 16)) return false;
    return InOneBank(address, width, offset);
}

void StoreCellRows(uint16_t offset, const uint8_t* rows, uint16_t count, uint8_t width, int32_t ink, int32_t paper) {
    const uint8_t keep = static_cast<uint8_t>(0xFF00u >> width);
    const uint16_t pitch = mode.pitch;
    if (paper < 0) {
        pc::WindowPutBitRows(offset, rows, count, pitch, keep, static_cast<uint8_t>(ink));
        return;
    }
    if (ink < 0) {
        for (; count != 0; --count, ++rows, offset = static_cast<uint16_t>(offset + pitch))
            pc::WindowPutBits(offset, static_cast<uint8_t>(~*rows) & keep, static_cast<uint8_t>(paper));
        return;
    }
    // Opaque cells: paper under the whole row, then its ink; each pixel ends as the plain walk leaves it.
    for (; count != 0; --count, ++rows, offset = static_cast<uint16_t>(offset + pitch)) {
        pc::WindowFill(offset, static_cast<uint8_t>(paper), width);
        pc::WindowPutBits(offset, *rows & keep, static_cast<uint8_t>(ink));
    }
}

void SetBank(uint16_t bank) {
    uint16_t position = static_cast<uint16_t>(bank << BankShift());
    if (position == cache.position) return;
    ScreenWindowState::bankCache.position = position;
    for (uint16_t window = 0; window <= 1; ++window) {
        pc::Regs r = {};
        r.ax = 0x4F05;
        r.bx = window;
        r.dx = position;
        pc::Int10(r, nullptr, 0);
    }
}

uint16_t RowsInOneBank(int16_t y, uint16_t most) {
    uint32_t pitch = mode.pitch;
    if (pitch == 0 || pitch > 0x10000u) return most;
    uint32_t start = PixelAddress(0, y);
    uint32_t bankEnd = (start | 0xFFFFu) + 1;
    uint32_t rows = start + pitch > bankEnd ? 1 : (bankEnd - start) / pitch;
    return static_cast<uint16_t>(rows < most ? rows : most);
}

bool PixelVisible(int16_t x, int16_t y) { return x >= 0 && x < ClipRight() && y >= 0 && y < ClipBottom(); }

void StorePixel(int16_t x, int16_t y, int32_t colour) {
    if (mode.bytesPerPixel == 1) {
        FillBytes(PixelAddress(x, y), static_cast<uint8_t>(colour), 1);
        return;
    }
    uint32_t value = static_cast<uint32_t>(colour);
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    uint16_t size = mode.bytesPerPixel;
    if (size > 4) size = 4;
    WriteScreenBytes(PixelAddress(x, y), bytes, size);
}

void StoreSpan(int16_t x1, int16_t x2, int16_t y, int32_t colour) {
    if (BytePixels()) {
        FillBytes(PixelAddress(x1, y), static_cast<uint8_t>(colour), static_cast<uint32_t>(x2 - x1) + 1);
        return;
    }
    for (int32_t x = x1; x <= x2; ++x) StorePixel(static_cast<int16_t>(x), y, colour);
}

namespace {

// No address lies in this bank: the first store of a walk checks the window's position.
constexpr uint32_t NO_BANK = 0xFFFF0000u;

// The bank of the byte at address (the address with its low half clear) is
// set, unless bank says it already is.
[[gnu::always_inline]] inline void SameBank(uint32_t address, uint32_t& bank) {
    if (((address ^ bank) >> 16) == 0) return;
    bank = address & 0xFFFF0000u;
    if (static_cast<uint16_t>((bank >> 16) << Shift()) != cache.position) SetBank(static_cast<uint16_t>(bank >> 16));
}

}  // namespace

void StoreColumn(int16_t x, int16_t y1, int16_t y2, int32_t colour) {
    if (!BytePixels()) {
        for (int32_t y = y1; y <= y2; ++y) StorePixel(x, static_cast<int16_t>(y), colour);
        return;
    }
    uint32_t address = PixelAddress(x, y1);
    const uint32_t pitch = mode.pitch;
    const uint8_t value = static_cast<uint8_t>(colour);
    uint32_t bank = NO_BANK;
    for (uint16_t rows = static_cast<uint16_t>(y2 - y1 + 1); rows != 0; --rows, address += pitch) {
        SameBank(address, bank);
        pc::WindowPut(static_cast<uint16_t>(address), value);
    }
}

bool StoreLineWalk(const LineWalk& walk, int32_t colour) {
    if (!BytePixels()) return false;
    const int32_t pitch = mode.pitch;
    const int32_t major = walk.majorX + walk.majorY * pitch, minor = walk.minorX + walk.minorY * pitch;
    const int32_t straight = walk.straight, diagonal = walk.diagonal;
    const uint8_t value = static_cast<uint8_t>(colour);
    uint32_t address = PixelAddress(walk.x, walk.y);
    int32_t error = walk.error;
    uint16_t pattern = walk.pattern;
    uint32_t bank = NO_BANK;
    for (uint32_t steps = walk.steps;; --steps) {
        if (pattern & 0x8000u) {
            SameBank(address, bank);
            pc::WindowPut(static_cast<uint16_t>(address), value);
        }
        if (steps == 0) break;
        pattern = static_cast<uint16_t>(pattern << 1 | pattern >> 15);
        address += static_cast<uint32_t>(major);
        if (error < 0) {
            error += straight;
        } else {
            address += static_cast<uint32_t>(minor);
            error += diagonal;
        }
    }
    return true;
}

void StoreRows(int16_t x1, int16_t x2, int16_t y1, int16_t y2, int32_t colour) {
    uint32_t width = static_cast<uint32_t>(x2 - x1) + 1;
    uint32_t rows = static_cast<uint32_t>(y2 - y1) + 1;
    if (!BytePixels()) {
        for (int32_t y = y1; y <= y2; ++y) StoreSpan(x1, x2, static_cast<int16_t>(y), colour);
        return;
    }
    uint32_t address = PixelAddress(x1, y1);
    uint16_t pitch = mode.pitch;
    // Rows that fill the whole scan line lie back to back: one fill, a bank at a time.
    if (width == pitch) {
        FillScreenBytes(address, static_cast<uint8_t>(colour), width * rows);
        return;
    }
    for (; rows != 0; --rows, address += pitch) FillBytes(address, static_cast<uint8_t>(colour), width);
}

void LoadPixels(int16_t y, int16_t x, uint16_t count, uint8_t* dst) {
    if (PixelStep() != mode.bytesPerPixel) {
        for (uint16_t i = 0; i < count; ++i) {
            int16_t column = static_cast<int16_t>(x + i);
            ReadScreenBytes(PixelAddress(column, y), dst, mode.bytesPerPixel);
            dst += mode.bytesPerPixel;
        }
        return;
    }
    ReadScreenBytes(PixelAddress(x, y), dst, static_cast<uint32_t>(count) * mode.bytesPerPixel);
}
