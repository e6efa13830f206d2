// Setting a mode by number: the BIOS call, then the screen window and the mouse told its size.
#include "kit/mode_set.h"

#include "kit/bios_mode.h"
#include "kit/screen_window.h"
#include "platform/pc.h"

ModeInfoBlock ModeSetState::setModeInfo;

namespace {

pc::MouseWords mouseWords;  // written by the mouse driver's calls of the handler only

uint16_t CurrentVbeMode() {
    pc::Regs r = {};
    r.ax = 0x4F03;
    pc::Int10(r, nullptr, 0);
    return r.bx;
}

void SetVbeMode(uint16_t mode) {
    pc::Regs r = {};
    r.ax = 0x4F02;
    r.bx = mode;
    pc::Int10(r, nullptr, 0);
}

}  // namespace

void SetModeNumber(uint16_t mode) {
    ModeInfoBlock& info = ModeSetState::setModeInfo;
    if (mode == 0x13) {
        if (CurrentVbeMode() != 0x13) SetBiosMode(0x13);
        info.bytesPerScanLine = 320;
        info.xResolution = 320;
        info.yResolution = 200;
        info.bitsPerPixel = 8;
        info.numberOfImagePages = 0;
    } else {
        pc::Regs r = {};
        r.ax = 0x4F01;
        r.cx = mode;
        pc::Int10(r, &info, sizeof info);
        if (CurrentVbeMode() != mode) {
            SetVbeMode(0x12);
            if (CurrentVbeMode() != 0x12) SetBiosMode(0x12);
            SetVbeMode(mode);
        }
    }
    UseScreenMode(info);
    if (pc::MousePresent()) {
        pc::MouseSetHandler(0x7F, &mouseWords);
        pc::MouseSetRange(0x07, 0, info.xResolution);
        pc::MouseSetRange(0x08, 0, info.yResolution);
    }
}
