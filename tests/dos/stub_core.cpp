// Stand-in for the core until app/ defines RunPixmora: proves the .COM starts and ends.
#include "platform/pc.h"

void RunPixmora() {
    pc::textWrite("Pixmora stub\r\n", 14);
    uint16_t handle, error;
    if (pc::fileCreate("STUB.TXT", handle) == 0) {
        pc::fileWrite(handle, "ok", 2, error);
        pc::fileClose(handle);
    }
    pc::exitProgram(pc::mousePresent() ? 7 : 6);
}
