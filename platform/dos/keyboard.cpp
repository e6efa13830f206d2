// pc::KeyRead: the BIOS keyboard buffer through INT 16h, without waiting.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// BIOS data area 40h:96h, bit 4: the BIOS found a 101/102-key keyboard and
// offers the enhanced functions 10h/11h, which also return F11, F12 and the
// Ctrl/Alt combinations that exist only there; 00h/01h drop those keys.
bool EnhancedKeyboard() {
    uint8_t flags;
    pc::FarRead(0x40, 0x96, &flags, 1);
    return flags & 0x10;
}

}  // namespace

namespace pc {

uint8_t KeyRead(uint8_t key[2]) {
    uint16_t functions = EnhancedKeyboard() ? 0x1000 : 0x0000;
    IntRegs r = {};
    r.ax = functions + 0x0100;  // is a key waiting?
    IntCall(0x16, r);
    if (r.flags & FLAG_ZERO) return 0;
    r = {};
    r.ax = functions;  // take it
    IntCall(0x16, r);
    uint8_t ascii = static_cast<uint8_t>(r.ax);
    uint8_t scan = static_cast<uint8_t>(r.ax >> 8);
    // E0h marks the grey keys of an enhanced keyboard; with scan code 0 it
    // is the character E0h typed as Alt+224.
    if (ascii == 0 || (ascii == 0xE0 && scan != 0)) {
        key[0] = 0;
        key[1] = scan;
        return 2;
    }
    key[0] = ascii;
    return 1;
}

}  // namespace pc
