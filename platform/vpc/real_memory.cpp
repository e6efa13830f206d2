// Real-mode memory: the first megabyte, with the banked screen window at A000h.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint32_t WINDOW_START = uint32_t{WINDOW_SEGMENT} << 4;
constexpr uint32_t WINDOW_END = WINDOW_START + WINDOW_SIZE;
constexpr uint32_t ROM_START = uint32_t{ROM_SEGMENT} << 4;  // ROM up to the end of the megabyte

enum class Region { RAM, WINDOW, ROM };

// Walks seg:off..+len as linear addresses (wrapping at 1 MB like an 8086)
// in pieces that lie wholly inside one region.
template <typename Piece>
void Walk(uint16_t seg, uint16_t off, uint32_t len, Piece piece) {
    uint32_t done = 0;
    while (done < len) {
        uint32_t linear = ((uint32_t{seg} << 4) + off + done) % REAL_MEMORY_SIZE;
        Region region = Region::RAM;
        uint32_t limit = WINDOW_START;
        if (linear >= ROM_START) {
            region = Region::ROM;
            limit = REAL_MEMORY_SIZE;
        } else if (linear >= WINDOW_END) {
            limit = ROM_START;
        } else if (linear >= WINDOW_START) {
            region = Region::WINDOW;
            limit = WINDOW_END;
        }
        uint32_t n = std::min(len - done, limit - linear);
        piece(linear, region, done, n);
        done += n;
    }
}

// The part of a window piece that lies inside video memory, behind the
// window that reads or the one that writes.
uint32_t VideoSpan(uint32_t linear, uint32_t n, uint32_t& videoOffset, bool reading) {
    const Machine& m = TheMachine();
    videoOffset = (reading ? m.readBase : m.windowBase) + (linear - WINDOW_START);
    if (reading && !m.windowReadable) return 0;
    if (videoOffset >= m.video.size()) return 0;
    return std::min<uint32_t>(n, static_cast<uint32_t>(m.video.size()) - videoOffset);
}

}  // namespace

void ResetMemory() {
    Machine& m = TheMachine();
    m.memory.Reset(REAL_MEMORY_SIZE);
    LoadRomCode(m.memory.Data());
    LoadRomFonts(m.memory.Data());
}

void ResetVideoMemory(uint32_t size) {
    Machine& m = TheMachine();
    m.videoStore.Reset(size_t{size} + WINDOW_SIZE);
    m.video = std::span<uint8_t>(m.videoStore.Data(), size);
    m.videoWritten = 0;
    PlaceWindow(0);
}

// Only the window writes video memory: what it never covered is still zero,
// and clearing it would map megabytes that nothing draws.
void PlaceWindow(uint32_t base) {
    Machine& m = TheMachine();
    m.windowBase = base;
    m.videoWritten = std::max(m.videoWritten, std::min<uint32_t>(base + WINDOW_SIZE, VideoMemorySize()));
    pc::windowBytes = m.videoStore.Data() + base;
}

void ClearVideoMemory() {
    Machine& m = TheMachine();
    std::memset(m.video.data(), 0, m.videoWritten);
    m.videoWritten = 0;
    PlaceWindow(m.windowBase);
}

uint8_t* RealMemory() { return TheMachine().memory.Data(); }
// Whoever holds the pointer may write anywhere.
uint8_t* VideoMemory() {
    TheMachine().videoWritten = VideoMemorySize();
    return TheMachine().video.data();
}
uint32_t VideoMemorySize() { return static_cast<uint32_t>(TheMachine().video.size()); }

}  // namespace vpc

namespace pc {

using vpc::TheMachine;

uint8_t* windowBytes = nullptr;

// Window bytes past the end of video memory read as 0 and drop writes, and
// without a readable window the screen reads as FFh; writes into the ROM
// are dropped.
void FarRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) {
    auto* out = static_cast<uint8_t*>(dst);
    vpc::Walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t at, uint32_t n) {
        if (region != vpc::Region::WINDOW) {
            std::memcpy(out + at, &TheMachine().memory[linear], n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::VideoSpan(linear, n, video, true);
        if (inside) std::memcpy(out + at, TheMachine().video.data() + video, inside);
        std::memset(out + at + inside, TheMachine().windowReadable ? 0 : 0xFF, n - inside);
    });
}

void FarWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) {
    const auto* in = static_cast<const uint8_t*>(src);
    vpc::Walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t at, uint32_t n) {
        if (region == vpc::Region::ROM) return;
        if (region == vpc::Region::RAM) {
            std::memcpy(&TheMachine().memory[linear], in + at, n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::VideoSpan(linear, n, video, false);
        if (inside) std::memcpy(TheMachine().video.data() + video, in + at, inside);
    });
}

void FarFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) {
    vpc::Walk(seg, off, len, [&](uint32_t linear, vpc::Region region, uint32_t, uint32_t n) {
        if (region == vpc::Region::ROM) return;
        if (region == vpc::Region::RAM) {
            std::memset(&TheMachine().memory[linear], value, n);
            return;
        }
        uint32_t video = 0;
        uint32_t inside = vpc::VideoSpan(linear, n, video, false);
        if (inside) std::memset(TheMachine().video.data() + video, value, inside);
    });
}

}  // namespace pc
