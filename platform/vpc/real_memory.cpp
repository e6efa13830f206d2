// Real-mode memory: the first megabyte, with the banked screen window at A000h.
#include <algorithm>
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

namespace {

constexpr uint32_t kWindowStart = uint32_t{kWindowSegment} << 4;
constexpr uint32_t kWindowEnd = kWindowStart + kWindowSize;
constexpr uint32_t kRomStart = uint32_t{kRomSegment} << 4;  // ROM up to the end of the megabyte

enum class Region { Ram, Window, Rom };

// Walks seg:off..+len as linear addresses (wrapping at 1 MB like an 8086)
// in pieces that lie wholly inside one region.
template <typename Piece>
void walk(uint16_t seg, uint16_t off, uint32_t len, Piece piece) {
    uint32_t done = 0;
    while (done < len) {
        uint32_t linear = ((uint32_t{seg} << 4) + off + done) % kRealMemorySize;
        Region region = Region::Ram;
        uint32_t limit = kWindowStart;
        if (linear >= kRomStart) {
            region = Region::Rom;
            limit = kRealMemorySize;
        } else if (linear >= kWindowEnd) {
            limit = kRomStart;
        } else if (linear >= kWindowStart) {
            region = Region::Window;
            limit = kWindowEnd;
        }
        uint32_t n = std::min(len - done, limit - linear);
        piece(linear, region, done, n);
        done += n;
    }
}

// The part of a window piece that lies inside video memory, behind the
// window that reads or the one that writes.
uint32_t videoSpan(uint32_t linear, uint32_t n, uint32_t& videoOffset, bool reading) {
    const Machine& m = machine();
    videoOffset = (reading ? m.readBase : m.windowBase) + (linear - kWindowStart);
    if (reading && !m.windowReadable) return 0;
    if (videoOffset >= m.video.size()) return 0;
    return std::min<uint32_t>(n, static_cast<uint32_t>(m.video.size()) - videoOffset);
}

}  // namespace

void resetMemory() {
    Machine& m = machine();
    m.memory.reset(kRealMemorySize);
    loadRomCode(m.memory.data());
    loadRomFonts(m.memory.data());
}

void resetVideoMemory(uint32_t size) {
    Machine& m = machine();
    m.videoStore.reset(size_t{size} + kWindowSize);
    m.video = std::span<uint8_t>(m.videoStore.data(), size);
    m.videoWritten = 0;
    placeWindow(0);
}

// Only the window writes video memory: what it never covered is still zero,
// and clearing it would map megabytes that nothing draws.
void placeWindow(uint32_t base) {
    Machine& m = machine();
    m.windowBase = base;
    m.videoWritten = std::max(m.videoWritten, std::min<uint32_t>(base + kWindowSize, videoMemorySize()));
    pc::windowBytes = m.videoStore.data() + base;
}

void clearVideoMemory() {
    Machine& m = machine();
    std::memset(m.video.data(), 0, m.videoWritten);
    m.videoWritten = 0;
    placeWindow(m.windowBase);
}

uint8_t* realMemory() { return machine().memory.data(); }
// Whoever holds the pointer may write anywhere.
uint8_t* videoMemory() {
    machine().videoWritten = videoMemorySize();
    return machine().video.data();
}
uint32_t videoMemorySize() { return static_cast<uint32_t>(machine().video.size()); }

}  // namespace vpc

namespace pc {

using vpc::machine;

uint8_t* windowBytes = nullptr;

// Window bytes past the end of video memory read as 0 and drop writes, and
// without a readable window the screen reads as FFh; writes into the ROM
// are dropped.
void farRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) {
    auto* out = static_cast<uint8_t*>(dst);
    vpc::walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t at, uint32_t n) {
        if (region != vpc::Region::Window) {
            std::memcpy(out + at, &machine().memory[linear], n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::videoSpan(linear, n, video, true);
        if (inside) std::memcpy(out + at, machine().video.data() + video, inside);
        std::memset(out + at + inside, machine().windowReadable ? 0 : 0xFF, n - inside);
    });
}

void farWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) {
    const auto* in = static_cast<const uint8_t*>(src);
    vpc::walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t at, uint32_t n) {
        if (region == vpc::Region::Rom) return;
        if (region == vpc::Region::Ram) {
            std::memcpy(&machine().memory[linear], in + at, n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::videoSpan(linear, n, video, false);
        if (inside) std::memcpy(machine().video.data() + video, in + at, inside);
    });
}

void farFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) {
    vpc::walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t, uint32_t n) {
        if (region == vpc::Region::Rom) return;
        if (region == vpc::Region::Ram) {
            std::memset(&machine().memory[linear], value, n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::videoSpan(linear, n, video, false);
        if (inside) std::memset(machine().video.data() + video, value, inside);
    });
}

}  // namespace pc
