// The report build's REPORT.TXT: untouched stack fill bytes, the stack each interrupt used, the mouse handler's work.
#include "platform/dos/run_report.h"
#include "platform/dos/bios_call.h"
#include "platform/dos/stack_fill.h"
#include "platform/pc.h"

extern "C" uint8_t __bss_end[];
extern "C" uint16_t mouseEventCount;
extern "C" uint16_t mouseWordsAddress;
extern "C" uint16_t biosStackDeepest[256];
extern "C" uint16_t biosStackDeepestAx[256];
extern "C" uint16_t stackLowWater;

namespace {

char report[512];
uint16_t reportLen;

void Put(const char* text) {
    while (*text != 0) report[reportLen++] = *text++;
}

void PutDecimal(uint16_t value) {
    char digits[5];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (n > 0) report[reportLen++] = digits[--n];
}

void PutHex(uint16_t value, uint8_t digits) {
    while (digits-- > 0) report[reportLen++] = "0123456789ABCDEF"[(value >> (4 * digits)) & 0xF];
}

// The interrupt calls repaint the area below the stack pointer; what they
// painted over was noted in stackLowWater first.
uint16_t UntouchedStack() {
    uint16_t n = 0;
    while (__bss_end[n] == STACK_FILL_BYTE) ++n;
    uint16_t bottom = OffsetOf(__bss_end);
    if (stackLowWater != 0 && stackLowWater - bottom < n) n = static_cast<uint16_t>(stackLowWater - bottom);
    return n;
}

}  // namespace

void WriteRunReport() {
    Put("free stack ");
    PutDecimal(UntouchedStack());
    Put("\r\n");
    for (uint16_t number = 0; number < 256; ++number) {
        if (biosStackDeepest[number] == 0) continue;
        Put("stack int ");
        PutHex(number, 2);
        Put("h ");
        PutDecimal(biosStackDeepest[number]);
        Put(" AX=");
        PutHex(biosStackDeepestAx[number], 4);
        Put("h\r\n");
    }
    Put("mouse events ");
    PutDecimal(mouseEventCount);
    Put("\r\nmouse at");
    // The words the handler was last given; none before the mode set.
    if (mouseWordsAddress != 0) {
        const uint16_t* words = reinterpret_cast<const uint16_t*>(uintptr_t{mouseWordsAddress});
        for (uint8_t i = 0; i < 3; ++i) {
            Put(" ");
            PutDecimal(words[i]);
        }
    }
    Put("\r\n");
    uint16_t handle, error;
    if (pc::FileCreate("REPORT.TXT", handle) != 0) return;
    pc::FileWrite(handle, report, reportLen, error);
    pc::FileClose(handle);
}
