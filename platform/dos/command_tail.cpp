// pc::CommandTail: the command line DOS keeps at offset 80h of the program segment prefix.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace pc {

// 80h holds the length, 81h on the characters and a CR; a .COM's segment is its PSP's.
uint8_t CommandTail(char* dst, uint8_t room) {
    uint8_t len;
    FarRead(OwnSegment(), 0x80, &len, 1);
    if (len > 127) len = 127;
    if (len > room) len = room;
    FarRead(OwnSegment(), 0x81, dst, len);
    return len;
}

}  // namespace pc
