// A .COM program from the boot disk, run at its own segment behind a PSP.
#include "boot/com_program.h"

#include "boot/fat12.h"
#include "platform/pc.h"

extern "C" uint8_t RunCom(uint16_t segment);

namespace {

constexpr uint16_t kLoadOffset = 0x100;
constexpr uint16_t kMaxComSize = 0xFF00 - 0x200;  // room for the stack and its zero word
constexpr uint16_t kBadFormat = 11;

uint8_t chunk[512];

// A file whose chain does not cover its size fails to open (kFileDamaged); an empty one is
// no program either.
uint16_t load(const char* name) {
    uint16_t file;
    if (uint16_t error = fat::open(name, 0, file)) return error;
    uint16_t at = kLoadOffset, error = 0;
    for (;;) {
        uint16_t done = 0;
        error = fat::read(file, chunk, sizeof chunk, done);
        if (error || done == 0) break;
        if (at - kLoadOffset + done > kMaxComSize) {
            error = kBadFormat;
            break;
        }
        pc::farWrite(kProgramSegment, at, chunk, done);
        at = static_cast<uint16_t>(at + done);
    }
    uint16_t closed = fat::close(file);
    if (!error) error = closed;
    if (!error && at == kLoadOffset) error = kBadFormat;
    return error;
}

// What a .COM finds in its PSP: INT 20h at 0, the segment after its memory
// at 2, no environment and the command tail at 80h.
void buildPsp(Bytes tail) {
    pc::farFill(kProgramSegment, 0, 0, kLoadOffset);
    const uint8_t int20[] = {0xCD, 0x20};
    pc::farWrite(kProgramSegment, 0, int20, sizeof int20);
    uint16_t top = kProgramSegment + 0x1000 + kProgramSpareParagraphs;
    pc::farWrite(kProgramSegment, 2, &top, sizeof top);
    uint8_t len = static_cast<uint8_t>(tail.len < kMostTail ? tail.len : kMostTail);
    const uint8_t cr = '\r';
    pc::farWrite(kProgramSegment, 0x80, &len, 1);
    pc::farWrite(kProgramSegment, 0x81, tail.data, len);
    pc::farWrite(kProgramSegment, static_cast<uint16_t>(0x81 + len), &cr, 1);
    // A RET from the program's start pops this zero: PSP:0, INT 20h.
    const uint16_t zero = 0;
    pc::farWrite(kProgramSegment, 0xFFFE, &zero, sizeof zero);
}

}  // namespace

uint16_t RunComProgram(const char* name, Bytes tail, uint8_t& status) {
    pc::farFill(kProgramSegment, 0, 0, 0xFFFF);
    if (uint16_t error = load(name)) return error;
    buildPsp(tail);
    uint16_t saved[3 * 2];  // INT 22h-24h, which a program may point into itself
    pc::farRead(0, 0x22 * 4, saved, sizeof saved);
    status = RunCom(kProgramSegment);
    pc::farWrite(0, 0x22 * 4, saved, sizeof saved);
    return 0;
}
