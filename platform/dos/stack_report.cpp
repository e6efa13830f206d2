// The stack-report build's measure: fill bytes still in place above the BSS.
#include "platform/pc.h"
#include "platform/dos/stack_fill.h"
#include "platform/dos/stack_report.h"

// Counts upward from the end of the BSS to the first changed byte, then writes the count to
// STACK.TXT.
extern "C" uint8_t __bss_end[];

void WriteStackReport() {
    uint16_t untouched = 0;
    while (__bss_end[untouched] == STACK_FILL_BYTE) ++untouched;
    char digits[5];
    // Digits fill from the back: 407 leaves n at 2, so digits + n starts at '4'.
    uint8_t n = sizeof digits;
    do {
        digits[--n] = static_cast<char>('0' + untouched % 10);
        untouched = static_cast<uint16_t>(untouched / 10);
    } while (untouched != 0);
    uint16_t handle, error;
    if (pc::fileCreate("STACK.TXT", handle) != 0) return;
    pc::fileWrite(handle, digits + n, static_cast<uint16_t>(sizeof digits - n), error);
    pc::fileClose(handle);
}
