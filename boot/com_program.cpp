// A .COM program from the boot disk, run at its own segment behind a PSP.
#include "boot/com_program.h"

#include "boot/fat12.h"
#include "platform/pc.h"

extern "C" uint8_t RunCom(uint16_t segment);

namespace {

constexpr uint16_t LOAD_OFFSET = 0x100;
constexpr uint16_t MAX_COM_SIZE = 0xFF00 - 0x200;  // room for the stack and its zero word
constexpr uint16_t BAD_FORMAT = 11;

uint8_t chunk[512];

// A file whose chain does not cover its size fails to open (FILE_DAMAGED); an empty one is
// no program either.
uint16_t Load(const char* name) {
    uint16_t file;
    if (uint16_t error = fat::Open(name, 0, file)) return error;
    uint16_t at = LOAD_OFFSET, error = 0;
    for (;;) {
        uint16_t done = 0;
        error = fat::Read(file, chunk, sizeof chunk, done);
        if (error || done == 0) break;
        if (at - LOAD_OFFSET + done > MAX_COM_SIZE) {
            error = BAD_FORMAT;
            break;
        }
        pc::FarWrite(PROGRAM_SEGMENT, at, chunk, done);
        at = static_cast<uint16_t>(at + done);
    }
    uint16_t closed = fat::Close(file);
    if (!error) error = closed;
    if (!error && at == LOAD_OFFSET) error = BAD_FORMAT;
    return error;
}

// What a .COM finds in its PSP: INT 20h at 0, the segment after its memory
// at 2, no environment and the command tail at 80h.
void BuildPsp(Bytes tail) {
    pc::FarFill(PROGRAM_SEGMENT, 0, 0, LOAD_OFFSET);
    const uint8_t int20[] = {0xCD, 0x20};
    pc::FarWrite(PROGRAM_SEGMENT, 0, int20, sizeof int20);
    uint16_t top = PROGRAM_SEGMENT + 0x1000 + PROGRAM_SPARE_PARAGRAPHS;
    pc::FarWrite(PROGRAM_SEGMENT, 2, &top, sizeof top);
    uint8_t len = static_cast<uint8_t>(tail.len < MOST_TAIL ? tail.len : MOST_TAIL);
    const uint8_t cr = '\r';
    pc::FarWrite(PROGRAM_SEGMENT, 0x80, &len, 1);
    pc::FarWrite(PROGRAM_SEGMENT, 0x81, tail.data, len);
    pc::FarWrite(PROGRAM_SEGMENT, static_cast<uint16_t>(0x81 + len), &cr, 1);
    // A RET from the program's start pops this zero: PSP:0, INT 20h.
    const uint16_t zero = 0;
    pc::FarWrite(PROGRAM_SEGMENT, 0xFFFE, &zero, sizeof zero);
}

}  // namespace

uint16_t RunComProgram(const char* name, Bytes tail, uint8_t& status) {
    pc::FarFill(PROGRAM_SEGMENT, 0, 0, 0xFFFF);
    if (uint16_t error = Load(name)) return error;
    BuildPsp(tail);
    uint16_t saved[3 * 2];  // INT 22h-24h, which a program may point into itself
    pc::FarRead(0, 0x22 * 4, saved, sizeof saved);
    status = RunCom(PROGRAM_SEGMENT);
    pc::FarWrite(0, 0x22 * 4, saved, sizeof saved);
    return 0;
}
