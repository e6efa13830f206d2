// VBEDUMP /TEST: every answered mode set, its banked windows written and read back, timed and shown.
//
// The test addresses the banks itself instead of through the kit's screen:
// what it checks is exactly whether the BIOS's windows, granularity and
// pitch put the bytes where the ModeInfoBlock says.
#include "vbedump/mode_test.h"

#include "kit/bios_mode.h"
#include "kit/bytes.h"
#include "kit/clock.h"
#include "kit/pit_clock.h"
#include "platform/pc.h"
#include "platform/capture/capture_layout.h"

using namespace capture;

namespace {

constexpr uint32_t kWindowMost = 0x10000;
constexpr uint8_t kEsc = 0x1B;
constexpr uint32_t kShowHundredths = 100;
constexpr uint8_t kWinExists = 0x01, kWinReadable = 0x02, kWinWritable = 0x04;
constexpr uint8_t kNoWindow = 0xFF;
constexpr uint16_t kMostTried = 160;  // as many as the capture keeps verdicts of

// The banked view of the mode under test.
struct Banks {
    uint32_t granularity, size, span;  // bytes; span: what one page covers through the window
    uint16_t segment[2];
    uint8_t readWindow, writeWindow;   // 0 A, 1 B, kNoWindow
    uint16_t position[2];
    bool known[2];                     // position[] holds what was set
    uint16_t failedAt;                 // the position 4F05h refused
    bool unbanked;                     // 4F05h refused, but the page needs no other position
};

// A page that fits the window needs no 4F05h: a BIOS may refuse it there (as
// SeaVGABIOS does in the VGA modes), and the window then stays where the mode
// set put it.
bool Window(Banks& b, uint8_t window, uint16_t position) {
    if (b.known[window] && b.position[window] == position) return true;
    pc::Regs r = {};
    r.ax = 0x4F05;
    r.bx = window;
    r.dx = position;
    pc::int10(r, nullptr, 0);
    bool placed = r.ax == kAnswered || (position == 0 && b.span <= b.size);
    if (r.ax != kAnswered && placed) b.unbanked = true;
    b.known[window] = placed;
    b.position[window] = position;
    if (!placed) b.failedAt = position;
    return placed;
}

// Moves len bytes at a video memory address through the window, positioned
// at the granularity step at or below it and again wherever the window ends.
bool Move(Banks& b, bool write, uint32_t address, uint8_t* bytes, uint32_t len) {
    while (len > 0) {
        uint8_t window = write ? b.writeWindow : b.readWindow;
        uint16_t position = static_cast<uint16_t>(address / b.granularity);
        uint32_t offset = address - position * b.granularity;
        uint32_t piece = b.size - offset < len ? b.size - offset : len;
        if (piece > 0x8000) piece = 0x8000;
        if (!Window(b, window, position)) return false;
        if (write)
            pc::farWrite(b.segment[window], static_cast<uint16_t>(offset), bytes, static_cast<uint16_t>(piece));
        else
            pc::farRead(b.segment[window], static_cast<uint16_t>(offset), bytes, static_cast<uint16_t>(piece));
        address += piece;
        bytes += piece;
        len -= piece;
    }
    return true;
}

// Reads len bytes (at most one window) through the lowest position whose
// window still holds them. Where the granularity is finer than the window,
// that is another position than the writes used, so a bank step that differs
// from the block's granularity shows as other bytes.
bool ReadLow(Banks& b, uint32_t address, uint8_t* bytes, uint32_t len) {
    uint32_t end = address + len;
    uint16_t position = end <= b.size ? 0 : static_cast<uint16_t>((end - b.size + b.granularity - 1) / b.granularity);
    if (!Window(b, b.readWindow, position)) return false;
    pc::farRead(b.segment[b.readWindow], static_cast<uint16_t>(address - position * b.granularity), bytes,
                static_cast<uint16_t>(len));
    return true;
}

uint8_t ChooseWindow(uint8_t a, uint8_t bw, uint8_t need) {
    if ((a & (kWinExists | need)) == (kWinExists | need)) return 0;
    if ((bw & (kWinExists | need)) == (kWinExists | need)) return 1;
    return kNoWindow;
}

struct Mode {
    uint16_t number, attributes, pitch, width, height;
    uint8_t bpp, model, winA, winB;
    uint16_t granularityKb, sizeKb, segmentA, segmentB;
};

Mode ModeOf(uint16_t number, const uint8_t* info) {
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
    return m;
}

// Bits one pixel takes in the window's view (a planar byte holds 8 pixels of each plane).
uint8_t ViewBits(const Mode& m) {
    if (m.model == kModelPlanar) return 1;
    return m.bpp == 15 ? 16 : m.bpp;
}

uint32_t PageBytes(const Mode& m) { return uint32_t{m.pitch} * m.height; }

// Planar modes keep one page per plane; said without overflowing 32 bits.
bool FitsMemory(const Mode& m, uint32_t memory) {
    return PageBytes(m) <= memory / (m.model == kModelPlanar ? m.bpp : 1);
}

uint8_t SkipReason(const Mode& m, uint32_t memory) {
    if (!(m.attributes & kSupported)) return TEST_SKIP_UNSUPPORTED;
    if (m.model == kModelText || !(m.attributes & kGraphics)) return TEST_SKIP_TEXT;
    if (m.width == 0 || m.height == 0 || m.bpp == 0 || m.pitch == 0) return TEST_SKIP_SIZE_UNKNOWN;
    if (m.bpp < 4 || m.bpp > 32) return TEST_SKIP_DEPTH;
    if (!FitsMemory(m, memory)) return TEST_SKIP_TOO_LARGE;
    if ((m.attributes & kNoBankedWindow) || !(m.winA & kWinExists)) return TEST_SKIP_NO_WINDOW;
    return TEST_TRIED;
}

bool EscWaiting() {
    uint8_t key[2];
    bool esc = false;
    while (pc::keyRead(key) != 0)
        if (key[0] == kEsc) esc = true;
    return esc;
}

// Sets the mode (bit 15 clear: the BIOS clears the memory) and asks which is set.
bool SetMode(const Mode& m, ModeVerdict& v) {
    pc::Regs r = {};
    r.ax = 0x4F02;
    r.bx = m.number & 0x3FFF;
    uint32_t start = PitNow();
    pc::int10(r, nullptr, 0);
    v.setCounts = PitNow() - start;
    if (r.ax != kAnswered) {
        v.set = SET_REFUSED;
        v.setDetail = r.ax;
        return false;
    }
    r = {};
    r.ax = 0x4F03;
    pc::int10(r, nullptr, 0);
    if (r.ax != kAnswered || (r.bx & 0x3FFF) != (m.number & 0x3FFF)) {
        v.set = SET_OTHER_MODE;
        v.setDetail = r.ax == kAnswered ? r.bx : r.ax;
        return false;
    }
    v.set = SET_OK;
    return true;
}

uint8_t BanksOf(const Mode& m, Banks& b) {
    b.granularity = uint32_t{m.granularityKb} * 1024;
    b.size = m.sizeKb == 0 || m.sizeKb > 64 ? kWindowMost : uint32_t{m.sizeKb} * 1024;
    b.span = PageBytes(m);
    b.segment[0] = m.segmentA ? m.segmentA : pc::kWindowSegment;
    b.segment[1] = m.segmentB ? m.segmentB : pc::kWindowSegment;
    b.writeWindow = ChooseWindow(m.winA, m.winB, kWinWritable);
    b.readWindow = ChooseWindow(m.winA, m.winB, kWinReadable);
    b.known[0] = b.known[1] = false;
    b.failedAt = 0;
    b.unbanked = false;
    if (b.granularity == 0 || b.granularity > kWindowMost || b.granularity > b.size) return WINDOW_BAD_GRANULARITY;
    if (b.writeWindow == kNoWindow) return WINDOW_NOT_WRITABLE;
    return WINDOW_OK;
}

// Sixteen bytes at a video memory address, each probe with its own pattern.
struct Probe {
    uint32_t address;
};
constexpr uint16_t kProbeLen = 16;
constexpr uint16_t kMostProbes = 7;

void PatternOf(uint16_t probe, uint8_t bytes[kProbeLen]) {
    for (uint16_t i = 0; i < kProbeLen; ++i) bytes[i] = static_cast<uint8_t>(0xA5 ^ (probe * 47 + i * 13));
}

void AddProbe(Probe* probes, uint16_t& count, uint32_t address, uint32_t span) {
    if (address + kProbeLen > span) return;
    for (uint16_t i = 0; i < count; ++i)
        if (address < probes[i].address + kProbeLen && probes[i].address < address + kProbeLen) return;
    probes[count++].address = address;
}

// The first, middle and last bank position the page needs, each at its start
// and where its window view ends (for the last: the page's last byte, which
// the pitch places), and 16 bytes across the first granularity step. All are
// written before any is read back, so banks that all show the same memory
// overwrite each other. Each half of a probe is read back on its own, so the
// probe across the step is read through two positions.
uint8_t CheckWindow(Banks& b, ModeVerdict& v) {
    uint16_t last = static_cast<uint16_t>((b.span - 1) / b.granularity);
    uint16_t positions[3] = {0, static_cast<uint16_t>(last / 2), last};
    Probe probes[kMostProbes];
    uint16_t count = 0;
    for (uint16_t p : positions) {
        uint32_t start = p * b.granularity;
        uint32_t seen = b.span - start < b.size ? b.span - start : b.size;
        AddProbe(probes, count, start + (seen >= 80 ? 64 : 0), b.span);
        if (seen >= kProbeLen) AddProbe(probes, count, start + seen - kProbeLen, b.span);
    }
    if (last >= 1) AddProbe(probes, count, b.granularity - kProbeLen / 2, b.span);

    uint8_t bytes[kProbeLen];
    for (uint16_t i = 0; i < count; ++i) {
        PatternOf(i, bytes);
        if (!Move(b, true, probes[i].address, bytes, kProbeLen)) {
            v.bank = b.failedAt;
            return WINDOW_REFUSED;
        }
    }
    if (b.readWindow == kNoWindow) return WINDOW_NOT_READABLE;
    uint8_t expected[kProbeLen];
    for (uint16_t i = 0; i < count; ++i) {
        PatternOf(i, expected);
        for (uint16_t half = 0; half < kProbeLen; half += kProbeLen / 2) {
            uint32_t address = probes[i].address + half;
            if (!ReadLow(b, address, bytes + half, kProbeLen / 2)) {
                v.bank = b.failedAt;
                return WINDOW_REFUSED;
            }
            for (uint16_t n = half; n < half + kProbeLen / 2; ++n) {
                if (bytes[n] == expected[n]) continue;
                v.bank = static_cast<uint16_t>(address / b.granularity);
                return WINDOW_DIFFERS;
            }
        }
    }
    if (b.readWindow == 1 && b.writeWindow == 0) return WINDOW_OK_READ_B;
    if (b.readWindow == 0 && b.writeWindow == 1) return WINDOW_OK_WRITE_B;
    return WINDOW_OK;
}

// A full page of zeros through the banks with rep stosd, then 4F05h calls
// between the first two positions.
void TimeWrites(Banks& b, ModeVerdict& v) {
    b.known[0] = b.known[1] = false;
    uint8_t window = b.writeWindow;
    uint32_t start = PitNow();
    for (uint32_t at = 0; at < b.span;) {
        uint16_t position = static_cast<uint16_t>(at / b.granularity);
        uint32_t offset = at - position * b.granularity;
        uint32_t piece = b.size - offset < b.span - at ? b.size - offset : b.span - at;
        if (!Window(b, window, position)) return;
        for (uint32_t done = 0; done < piece; done += 0x8000) {
            uint32_t n = piece - done < 0x8000 ? piece - done : 0x8000;
            pc::farFill(b.segment[window], static_cast<uint16_t>(offset + done), 0, static_cast<uint16_t>(n));
        }
        at += piece;
    }
    v.fillCounts = PitNow() - start;
    v.fillBytes = b.span;
    if (b.unbanked) return;  // no 4F05h to time: bankCounts stays 0
    uint16_t other = b.span > b.granularity ? 1 : 0;
    start = PitNow();
    for (uint16_t i = 0; i < kBankCallsTimed; ++i) {
        pc::Regs r = {};
        r.ax = 0x4F05;
        r.bx = window;
        r.dx = i & 1 ? other : 0;
        pc::int10(r, nullptr, 0);
    }
    v.bankCounts = PitNow() - start;
}

// The pattern: a frame round the screen and "WIDTHxHEIGHTxBITS MODEh" in the
// ROM's 8 x 16 font, in white: every bit set, except in 8-bit palette modes,
// whose default palette is black from 248 up and white at 15.
struct Painter {
    Banks* banks;
    const Mode* mode;
    uint8_t bits;  // per pixel in the window's view
    uint8_t mask;  // what each byte of a white pixel keeps
};

uint8_t WhiteMask(const Mode& m, uint8_t bits) { return bits == 8 && m.model != kModelDirect ? 0x0F : 0xFF; }

void Paint(const Painter& p, uint16_t x, uint16_t y, uint8_t* bytes, uint16_t pixels) {
    uint32_t address = uint32_t{y} * p.mode->pitch + uint32_t{x} * p.bits / 8;
    Move(*p.banks, true, address, bytes, (uint32_t{pixels} * p.bits + 7) / 8);
}

// Eight pixels of one glyph row (bit 7 leftmost), each bit widened to a pixel.
void Widen(const Painter& p, uint8_t row, uint8_t out[32]) {
    for (uint16_t i = 0; i < p.bits; ++i) out[i] = 0;  // 8 pixels x bits / 8
    for (uint16_t pixel = 0; pixel < 8; ++pixel) {
        if (!(row & (0x80 >> pixel))) continue;
        uint16_t first = static_cast<uint16_t>(pixel * p.bits);
        for (uint16_t bit = first; bit < first + p.bits; ++bit) out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    for (uint16_t i = 0; i < p.bits; ++i) out[i] &= p.mask;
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
    label.putDecimal(m.width);
    label.put('x');
    label.putDecimal(m.height);
    label.put('x');
    label.putDecimal(m.bpp);
    label.put(' ');
    label.putHex(m.number);
    label.put('h');
    pc::Regs r = {};
    r.ax = 0x1130;
    r.bx = 0x0600;  // the 8 x 16 character set
    pc::int10(r, nullptr, 0);
    uint8_t row[32];
    for (uint16_t i = 0; i < label.len; ++i) {
        uint16_t x = static_cast<uint16_t>(16 + 8 * i);
        if (x + 8u > m.width) break;
        uint8_t glyph[16];
        pc::farRead(r.es, static_cast<uint16_t>(r.bp + label.data[i] * 16u), glyph, 16);
        for (uint16_t y = 0; y < 16 && 16u + y < m.height; ++y) {
            Widen(p, glyph[y], row);
            Paint(p, x, static_cast<uint16_t>(16 + y), row, 8);
        }
    }
}

// Shows the pattern for a second; any key ends the second early, Esc the test.
uint8_t Show(Banks& b, const Mode& m) {
    Painter painter = {&b, &m, ViewBits(m), WhiteMask(m, ViewBits(m))};
    PaintFrame(painter);
    PaintLabel(painter);
    pc::timedWaitStarts();
    uint32_t start = ClockNow();
    uint8_t key[2];
    while (ElapsedSince(start) < kShowHundredths) {
        if (pc::keyRead(key) == 0) {
            pc::idle();
            continue;
        }
        if (key[0] == kEsc) return SEEN_ESC;
        break;
    }
    return SEEN_SHOWN;
}

void TestMode(const Mode& m, ModeVerdict& v) {
    if (!SetMode(m, v)) return;
    Banks b;
    v.window = BanksOf(m, b);
    if (v.window == WINDOW_BAD_GRANULARITY) v.bank = m.granularityKb;
    if (v.window == WINDOW_OK) v.window = CheckWindow(b, v);
    if (v.window == WINDOW_BAD_GRANULARITY || v.window == WINDOW_NOT_WRITABLE || v.window == WINDOW_REFUSED) return;
    TimeWrites(b, v);
    v.seen = Show(b, m);
}

// Mode numbers that answer with the very bytes of a lower one (a BIOS that
// ignores a bit of the number) are the same mode: each is tried once. A
// 32-bit FNV-1a of the block stands for it.
struct Tried {
    uint32_t digest[kMostTried];
    uint16_t number[kMostTried];
    uint16_t count;
};

uint32_t DigestOf(const uint8_t* info) {
    uint32_t h = 0x811C9DC5u;
    for (uint16_t i = 0; i < kModeInfoSize; ++i) h = (h ^ info[i]) * 0x01000193u;
    return h;
}

// The lower number with the same answer, or 0xFFFF; remembers this one otherwise.
uint16_t SameAs(Tried& tried, uint16_t number, const uint8_t* info) {
    uint32_t digest = DigestOf(info);
    for (uint16_t i = 0; i < tried.count; ++i)
        if (tried.digest[i] == digest) return tried.number[i];
    if (tried.count < kMostTried) {
        tried.digest[tried.count] = digest;
        tried.number[tried.count++] = number;
    }
    return 0xFFFF;
}

Tried tried;

}  // namespace

bool RunModeTests(const uint8_t controller[512], const ModeSource& modes, const VerdictSink& verdicts) {
    uint32_t memory = uint32_t{ReadLe16(controller + kTotalMemory)} * 65536;
    bool escaped = false;
    uint16_t number;
    uint8_t info[kModeInfoSize];
    tried.count = 0;
    StartPitClock();
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        Mode m = ModeOf(number, info);
        ModeVerdict v = {number, m.width, m.height, m.pitch, m.bpp, m.model, TEST_TRIED, SET_OK,
                         WINDOW_NOT_TRIED, SEEN_NOT_TRIED, 0, 0, 0, 0, 0, 0};
        v.outcome = SkipReason(m, memory);
        if (v.outcome == TEST_TRIED) {
            uint16_t same = SameAs(tried, number, info);
            if (same != 0xFFFF) {
                v.outcome = TEST_SKIP_SAME;
                v.setDetail = same;
            }
        }
        if (v.outcome == TEST_TRIED && (escaped || (escaped = EscWaiting()))) v.outcome = TEST_SKIP_ESC;
        if (v.outcome == TEST_TRIED) {
            TestMode(m, v);
            escaped = v.seen == SEEN_ESC;
        }
        verdicts.put(verdicts.context, v);
    }
    StopPitClock();
    RestoreTextMode();
    return !escaped;
}
