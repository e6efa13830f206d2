// The floors a screen's stores are held against on DOS, written straight in machine code.
#include "bench/dos/floors.h"

#include "bench/dos/pit_read_cost.h"
#include "kit/mode_probe.h"
#include "kit/pit_clock.h"
#include "platform/pc.h"
#include "platform/vbe_blocks.h"

namespace {

constexpr uint32_t SCREEN_BYTES = 640ul * 480;

// One record of a trace file: window offset, byte count, value, 64 KB bank.
struct Span {
    uint16_t offset, count;
    uint8_t value, bank;
} __attribute__((packed));
static_assert(sizeof(Span) == 6, "the trace file's record");

constexpr uint16_t CHUNK = 256;  // records read at a time
Span chunk[CHUNK];

// Window A to a 64 KB bank, whatever the granularity; the floors' own call.
uint16_t granularityKb;

void SetWindow(uint16_t bank) {
    if (granularityKb == 0) {
        ModeInfoBlock info;
        ProbeMode(0x101, &info);
        granularityKb = info.winGranularity;
        if (granularityKb == 0 || granularityKb > 64) granularityKb = 64;
    }
    pc::Regs r = {};
    r.ax = 0x4F05;
    r.dx = static_cast<uint16_t>(bank * (64 / granularityKb));
    pc::Int10(r, nullptr, 0);
}

// ES is set for the stores only; GCC's own code relies on ES = DS.
void StosdWindow(uint32_t value, uint16_t dwords) {
    uint16_t saved;
    uint32_t dst = 0;
    asm volatile("movw %%es, %[saved]\n\t"
                 "movw %[seg], %%es\n\t"
                 "rep stosl\n\t"
                 "movw %[saved], %%es"
                 : [saved] "=&r"(saved), "+D"(dst), "+c"(dwords)
                 : [seg] "r"(pc::WINDOW_SEGMENT), "a"(value)
                 : "memory");
}

void MovSpans(const Span* span, const Span* end) {
    for (; span != end; ++span) {
        uint32_t at = span->offset;
        uint32_t count = span->count;
        asm volatile("1:\n\t"
                     "movb %[value], %%gs:(%[at])\n\t"
                     "incw %w[at]\n\t"
                     "loop 1b"
                     : [at] "+r"(at), "+c"(count)
                     : [value] "q"(span->value)
                     : "memory");
    }
}

// 128 byte stores, each "mov %al, %gs:k(%di)" for k = -128 .. -1 (4 bytes
// of code each), then a return. Entered n stores before the end, it stores
// the n bytes below DI.
constexpr uint16_t UNROLLED = 128, UNROLLED_STORE_BYTES = 4;
asm(".text\n"
    "UnrolledStores:\n"
    ".set k, -128\n"
    ".rept 128\n"
    "movb %al, %gs:k(%di)\n"
    ".set k, k+1\n"
    ".endr\n"
    "UnrolledStoresEnd:\n"
    "retl\n");
extern "C" char UnrolledStoresEnd[];

void StoreBelow(uint16_t entry, uint16_t end, uint8_t value) {
    asm volatile("calll *%k[entry]" : : [entry] "r"(uint32_t{entry}), "D"(end), "a"(value) : "memory");
}

// A stride of UNROLLED_STORE_BYTES makes every store; 0 enters at the return,
// which leaves the same walk and calls without a store. noipa: the two must
// run the same code.
__attribute__((noipa)) void UnrolledSpans(const Span* span, const Span* end, uint16_t stride) {
    const uint16_t last = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(UnrolledStoresEnd));
    for (; span != end; ++span) {
        uint16_t at = span->offset, left = span->count;
        for (; left > UNROLLED; left = static_cast<uint16_t>(left - UNROLLED)) {
            at = static_cast<uint16_t>(at + UNROLLED);
            StoreBelow(static_cast<uint16_t>(last - UNROLLED * stride), at, span->value);
        }
        StoreBelow(static_cast<uint16_t>(last - left * stride), static_cast<uint16_t>(at + left), span->value);
    }
}

void StosdSpans(const Span* span, const Span* end) {
    uint16_t saved;
    asm volatile("movw %%es, %0\n\tmovw %1, %%es" : "=&r"(saved) : "r"(pc::WINDOW_SEGMENT));
    for (; span != end; ++span) {
        uint32_t dst = span->offset;
        uint32_t dwords = span->count >> 2;
        asm volatile("rep stosl\n\t"
                     "movl %[rest], %%ecx\n\t"
                     "rep stosb"
                     : "+D"(dst), "+c"(dwords)
                     : "a"(span->value * 0x01010101u), [rest] "r"(uint32_t{span->count & 3u})
                     : "memory");
    }
    asm volatile("movw %0, %%es" : : "r"(saved));
}

}  // namespace

void FillScreenRepStosd(uint8_t colour) {
    uint32_t value = colour * 0x01010101ul;
    uint32_t left = SCREEN_BYTES;
    for (uint16_t bank = 0; left > 0; ++bank) {
        uint32_t bytes = left < 0x10000ul ? left : 0x10000ul;
        SetWindow(bank);
        StosdWindow(value, static_cast<uint16_t>(bytes / 4));
        left -= bytes;
    }
}

// The stores between two bank calls are timed as one piece.
uint32_t ReplayTrace(const char* file, Floor floor, uint32_t& bytes) {
    bytes = 0;
    uint16_t handle, error;
    if (pc::FileOpen(file, pc::OPEN_READ, handle) != 0) return 0;
    uint32_t pit = 0, readCost = PitReadCost();
    int16_t bank = -1;
    for (;;) {
        uint16_t got = pc::FileRead(handle, chunk, sizeof chunk, error) / sizeof(Span);
        if (error != 0 || got == 0) break;
        const Span* end = chunk + got;
        for (const Span* piece = chunk; piece != end;) {
            if (piece->bank != bank) {
                bank = piece->bank;
                SetWindow(piece->bank);
            }
            const Span* stop = piece;
            while (stop != end && stop->bank == bank) bytes += (stop++)->count;
            uint32_t start = PitNow();
            if (floor == Floor::BARE_STORES) UnrolledSpans(piece, stop, UNROLLED_STORE_BYTES);
            else if (floor == Floor::MOV_STORES) MovSpans(piece, stop);
            else StosdSpans(piece, stop);
            pit += PitNow() - start - readCost;
            if (floor == Floor::BARE_STORES) {
                start = PitNow();
                UnrolledSpans(piece, stop, 0);
                pit -= PitNow() - start - readCost;
            }
            piece = stop;
        }
    }
    pc::FileClose(handle);
    return pit;
}
