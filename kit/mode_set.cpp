// Setting a mode and keeping VideoState: depth, ROM fonts, text mode.
#include "kit/vesa.h"
#include "kit/video_state.h"
#include "platform/pc.h"

VideoState videoState = {{}, 0, 0, 0, 0, {nullptr, 0, 0, 0, 0}, 0, 1};

namespace {

int16_t depthIndex = 0;
pc::MouseWords mouseWords;  // written by the mouse driver's calls of the handler only

struct DepthRow {
    int16_t bpp, index;
    uint8_t shift;
    uint16_t bytesPerPixel;
};
constexpr DepthRow kDepths[] = {
//   bpp index shift bytes
    { 8,   0,    0,    1},
    {15,   1,    1,    2},
    {16,   2,    1,    2},
    {32,   3,    2,    4},
    {24,   4,    1,    3},
};

uint16_t CurrentVbeMode() {
    pc::Regs r = {};
    r.ax = 0x4F03;
    pc::int10(r, nullptr, 0);
    return r.bx;
}

void SetVbeMode(uint16_t mode) {
    pc::Regs r = {};
    r.ax = 0x4F02;
    r.bx = mode;
    pc::int10(r, nullptr, 0);
}

void SetBiosMode(uint8_t mode) {
    pc::Regs r = {};
    r.ax = mode;
    pc::int10(r, nullptr, 0);
}

}  // namespace

void SelectPixelDepth(int16_t bpp) {
    for (const DepthRow& row : kDepths) {
        if (row.bpp != bpp) continue;
        depthIndex = row.index;
        videoState.pixelShift = row.shift;
        videoState.bytesPerPixel = row.bytesPerPixel;
        return;
    }
}

int16_t PixelDepthIndex() { return depthIndex; }
uint16_t ScreenWidth() { return videoState.modeInfo.xResolution; }
uint16_t ScreenHeight() { return videoState.modeInfo.yResolution; }
uint16_t BytesPerLine() { return videoState.modeInfo.bytesPerScanLine; }

void SetModeNumber(uint16_t mode) {
    ModeInfoBlock& info = videoState.modeInfo;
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
        pc::int10(r, &info, sizeof info);
        if (CurrentVbeMode() != mode) {
            SetVbeMode(0x12);
            if (CurrentVbeMode() != 0x12) SetBiosMode(0x12);
            SetVbeMode(mode);
        }
    }
    videoState.clipLeft = 0;
    videoState.clipTop = 0;
    videoState.clipRight = static_cast<int16_t>(info.xResolution);
    videoState.clipBottom = static_cast<int16_t>(info.yResolution);
    if (pc::mousePresent()) {
        pc::mouseSetHandler(0x7F, &mouseWords);
        pc::mouseSetRange(0x07, 0, info.xResolution);
        pc::mouseSetRange(0x08, 0, info.yResolution);
    }
}

void SelectRomFont(uint16_t kind) {
    uint8_t table, height;
    switch (kind) {
        case 0: table = 0x03; height = 8; break;
        case 1: table = 0x06; height = 16; break;
        case 2: table = 0x02; height = 14; break;
        default: return;
    }
    pc::Regs r = {};
    r.ax = 0x1130;
    r.bx = static_cast<uint16_t>(table << 8);
    pc::int10(r, nullptr, 0);
    CurrentFontState& font = videoState.currentFont;
    font.localGlyphs = nullptr;
    font.glyphSegment = r.es;
    font.glyphOffset = r.bp;
    font.cellWidth = 8;
    font.cellHeight = height;
}

void RestoreTextMode() {
    if (pc::mousePresent()) pc::mouseSetHandler(0, &mouseWords);
    SetBiosMode(0x01);
    SetBiosMode(0x03);
}
