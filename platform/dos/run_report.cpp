// The report build's REPORT.TXT: untouched stack fill bytes, the stack each interrupt used, the mouse handler's work.
#include "platform/pc.h"
#include "platform/dos/bios_call.h"
#include "platform/dos/run_report.h"
#include "platform/dos/stack_fill.h"

extern "C" uint8_t __bss_end[];
extern "C" uint16_t MouseEventCount;
extern "C" uint16_t MouseWordsAddress;
extern "C" uint16_t BiosStackDeepest[256];
extern "C" uint16_t BiosStackDeepestAx[256];
extern "C" uint16_t StackLowWater;

namespace {

char report[512];
uint16_t reportLen;

void put(const char* text) {
    while (*text != 0) report[reportLen++] = *text++;
}

void putDecimal(uint16_t value) {
    char digits[5];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (n > 0) report[reportLen++] = digits[--n];
}

void putHex(uint16_t value, uint8_t digits) {
    while (digits-- > 0) report[reportLen++] = "0123456789ABCDEF"[(value >> (4 * digits)) & 0xF];
}

// The interrupt calls repaint the area below the stack pointer; what they
// painted over was noted in StackLowWater first.
uint16_t untouchedStack() {
    uint16_t n = 0;
    while (__bss_end[n] == STACK_FILL_BYTE) ++n;
    uint16_t bottom = OffsetOf(__bss_end);
    if (StackLowWater != 0 && StackLowWater - bottom < n) n = static_cast<uint16_t>(StackLowWater - bottom);
    return n;
}

}  // namespace

void WriteRunReport() {
    put("free stack ");
    putDecimal(untouchedStack());
    put("\r\n");
    for (uint16_t number = 0; number < 256; ++number) {
        if (BiosStackDeepest[number] == 0) continue;
        put("stack int ");
        putHex(number, 2);
        put("h ");
        putDecimal(BiosStackDeepest[number]);
        put(" AX=");
        putHex(BiosStackDeepestAx[number], 4);
        put("h\r\n");
    }
    put("mouse events ");
    putDecimal(MouseEventCount);
    put("\r\nmouse at");
    // The words the handler was last given; none before the mode set.
    if (MouseWordsAddress != 0) {
        const uint16_t* words = reinterpret_cast<const uint16_t*>(uintptr_t{MouseWordsAddress});
        for (uint8_t i = 0; i < 3; ++i) {
            put(" ");
            putDecimal(words[i]);
        }
    }
    put("\r\n");
    uint16_t handle, error;
    if (pc::fileCreate("REPORT.TXT", handle) != 0) return;
    pc::fileWrite(handle, report, reportLen, error);
    pc::fileClose(handle);
}
