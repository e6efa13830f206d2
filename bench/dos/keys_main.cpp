// PXKEYS.COM: types every screen's keys ahead into the BIOS buffer, runs PIXMORA.COM and writes the time it took to KEYS.TXT.
// With the keys waiting, no pause of the program waits out its time: what it takes is drawing, BIOS and file calls.
#include "bench/dos/bench_report.h"
#include "kit/pit_clock.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

struct Key {
    uint8_t scan, ascii;
};
// G (the mode list and its photo), Space, Space, F, Space, S, Space, A, Space, Space, Esc.
constexpr Key G = {0x22, 'g'}, F = {0x21, 'f'}, S = {0x1F, 's'}, A = {0x1E, 'a'};
constexpr Key SPACE = {0x39, ' '}, ESC = {0x01, 27};
constexpr Key KEYS[] = {G, SPACE, SPACE, F, SPACE, S, SPACE, A, SPACE, SPACE, ESC};
static_assert(sizeof KEYS / sizeof KEYS[0] <= 15, "the BIOS buffer holds 15 keys");

constexpr uint16_t KEEP_PARAGRAPHS = 0x1000;  // this program's 64 KB; the rest is the child's

bool TypeAhead() {
    for (const Key& key : KEYS) {
        IntRegs r = {};
        r.ax = 0x0500;
        r.cx = static_cast<uint16_t>(key.scan << 8 | key.ascii);
        IntCall(0x16, r);
        if ((r.ax & 0xFF) != 0) return false;
    }
    return true;
}

bool ShrinkToOwnSegment() {
    IntRegs r = {};
    r.ax = 0x4A00;
    r.bx = KEEP_PARAGRAPHS;
    r.es = OwnSegment();
    IntCall(0x21, r);
    return (r.flags & FLAG_CARRY) == 0;
}

struct ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment, fcb2Offset, fcb2Segment;
} __attribute__((packed));

const char TAIL[] = {0, '\r'};
ExecBlock block;
uint16_t savedSp, savedFs, savedGs;

// DOS function 4B00h. A DOS may return from it with any register changed
// but CS and IP: the stack and segments come back from our own segment.
bool Exec(const char* program) {
    const uint16_t seg = OwnSegment();
    block = {0, OffsetOf(TAIL), seg, 0x5C, seg, 0x6C, seg};
    uint16_t failed, name = OffsetOf(program), parameters = OffsetOf(&block);
    asm volatile("pushl %%ebp\n\t"
                 "movw %%sp, %%cs:%[sp]\n\t"
                 "movw %%fs, %%cs:%[fs]\n\t"
                 "movw %%gs, %%cs:%[gs]\n\t"
                 "movw $0x4B00, %%ax\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bx\n\t"
                 "movw %%bx, %%ss\n\t"
                 "movzwl %%cs:%[sp], %%esp\n\t"
                 "movw %%bx, %%ds\n\t"
                 "movw %%bx, %%es\n\t"
                 "movw %%cs:%[fs], %%fs\n\t"
                 "movw %%cs:%[gs], %%gs\n\t"
                 "popl %%ebp\n\t"
                 "sbbw %%ax, %%ax"
                 : "=a"(failed), "+d"(name),
                   "+b"(parameters), [sp] "+m"(savedSp), [fs] "+m"(savedFs), [gs] "+m"(savedGs)
                 :
                 : "ecx", "esi", "edi", "memory", "cc");
    return failed == 0;
}

// The child's exit status (DOS function 4Dh); its high byte says how it ended (0 normally).
uint16_t ChildStatus() {
    IntRegs r = {};
    r.ax = 0x4D00;
    IntCall(0x21, r);
    return r.ax;
}

}  // namespace

// PXKEYS.COM's entry.
extern "C" [[noreturn]] void RunPxKeys() {
    if (!ShrinkToOwnSegment() || !TypeAhead()) {
        ReportLine("EveryScreenByKey", "failed", 1, 0, 0);
        WriteBenchReport("KEYS.TXT");
        pc::ExitProgram(1);
    }
    StartPitClock();
    uint32_t start = PitNow();
    bool ran = Exec("PIXMORA.COM");
    uint32_t pit = PitNow() - start;
    StopPitClock();
    uint16_t status = ran ? ChildStatus() : 0xFFFF;
    ReportLine("EveryScreenByKey", status == 0 ? "draw" : "failed", 1, pit, status);
    WriteBenchReport("KEYS.TXT");
    pc::ExitProgram(status == 0 ? 0 : 1);
}
