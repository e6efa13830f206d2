// pc::MousePresent and the INT 33h functions 0Ch, 07h and 08h.
#include "platform/dos/bios_call.h"
#include "platform/dos/mouse_handler.h"
#include "platform/pc.h"

extern "C" void MouseEvent();
extern "C" uint16_t mouseWordsAddress;

namespace {

enum : uint8_t { UNTESTED, ABSENT, PRESENT };
uint8_t driverState;  // zero-filled BSS: UNTESTED
bool handlerRegistered;

constexpr uint16_t DRIVER_INSTALLED = 0xFFFF;

// An INT 33h vector of 0000:0000 would jump into the interrupt table.
bool VectorSet() {
    uint16_t vector[2];
    pc::FarRead(0, 0x33 * 4, vector, sizeof vector);
    return vector[0] != 0 || vector[1] != 0;
}

}  // namespace

namespace pc {

bool MousePresent() {
    if (driverState == UNTESTED) {
        driverState = ABSENT;
        if (VectorSet()) {
            IntRegs r = {};  // function 00h: reset and report
            IntCall(0x33, r);
            if (r.ax == DRIVER_INSTALLED) driverState = PRESENT;
        }
    }
    return driverState == PRESENT;
}

void MouseSetHandler(uint16_t mask, MouseWords* words) {
    // A handler being unregistered may still run once: keep its words.
    if (mask != 0) mouseWordsAddress = OffsetOf(words);
    IntRegs r = {};
    r.ax = 0x000C;
    r.cx = mask;
    r.es = OwnSegment();
    r.dx = OffsetOf(reinterpret_cast<void*>(&MouseEvent));
    IntCall(0x33, r);
    handlerRegistered = mask != 0;
}

void MouseSetRange(uint16_t function, uint16_t min, uint16_t max) {
    IntRegs r = {};
    r.ax = function;
    r.cx = min;
    r.dx = max;
    IntCall(0x33, r);
}

}  // namespace pc

void UnregisterMouseHandler() {
    if (handlerRegistered) pc::MouseSetHandler(0, nullptr);
}
