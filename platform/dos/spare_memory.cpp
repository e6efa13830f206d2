// pc::SpareSegment: memory past the program's 64 KB segment, up to the top its PSP names.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace pc {

// Word 2 of the PSP is the first segment past the memory DOS gave the
// program; a .COM's segment is its PSP's.
uint16_t SpareSegment(uint16_t paragraphs) {
    uint16_t top;
    FarRead(OwnSegment(), 2, &top, 2);
    uint32_t start = uint32_t{OwnSegment()} + 0x1000;
    return start + paragraphs <= top ? static_cast<uint16_t>(start) : 0;
}

}  // namespace pc
