// VBE presence test, mode probing for the mode list, and the mode search of the mode set.
#include "kit/vbe_modes.h"

#include "kit/fatal.h"
#include "kit/font_file.h"
#include "kit/mode_probe.h"
#include "kit/mode_set.h"
#include "kit/screen_window.h"
#include "platform/little_endian.h"
#include "platform/pc.h"

// Asks the BIOS for VBE, then goes up through the mode numbers, either handing out modes of a
// supported depth one by one or setting the first that fits a size and depth. Both paths test for
// VBE first and end the program without it. The signature block is static, so an earlier answer
// still counts in later calls.
uint8_t VbeModesState::vbeInfoBlock[512] = {'A', 'S', 'E', 'V'};

namespace {

bool UsableDepth(uint8_t bpp) { return bpp == 4 || bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

int16_t VbePresent() {
    pc::Regs r = {};
    r.ax = 0x4F00;
    uint8_t* block = VbeModesState::vbeInfoBlock;
    pc::Int10(r, block, sizeof VbeModesState::vbeInfoBlock);
    uint32_t signature = ReadLe32(block);
    // "VESA" reads as 0x41534556 and gives -1; an untouched block equals the limit and gives 0.
    return signature < 0x56455341u ? -1 : 0;
}

ModeWalk StartModeWalk() {
    if (VbePresent() == 0) FailNoVesa();
    return ModeWalk{FIRST_PROBED_MODE};
}

bool NextUsableMode(ModeWalk& walk, UsableMode& mode) {
    ModeInfoBlock block;
    while (walk.next <= LAST_PROBED_MODE) {
        uint16_t number = walk.next++;
        ProbeMode(number, &block);
        if (!UsableDepth(block.bitsPerPixel)) continue;
        mode = UsableMode{number, block.xResolution, block.yResolution, block.bitsPerPixel};
        return true;
    }
    return false;
}

void SetMode640x480(int16_t& bpp) { SetVesaMode(640, 480, bpp); }

void SetVesaMode(int16_t width, int16_t height, int16_t& bpp) {
    if (VbePresent() == 0) FailNoVesa();
    uint8_t red = 0, green = 0, blue = 0;
    switch (bpp) {
        case 8: break;
        case 15:
            red = 5;
            green = 5;
            blue = 5;
            break;
        case 16:
            red = 5;
            green = 6;
            blue = 5;
            break;
        case 24:
        case 32:
            red = 8;
            green = 8;
            blue = 8;
            break;
        // The -1 also reaches the caller's variable. No block's unsigned depth equals it, so the
        // search ends in FailNoMode.
        default: bpp = -1;
    }
    SelectPixelDepth(bpp);
    ModeInfoBlock block;
    for (uint16_t mode = FIRST_PROBED_MODE; mode <= LAST_PROBED_MODE; ++mode) {
        ProbeMode(mode, &block);
        if (block.xResolution == 0) continue;
        if (block.xResolution != static_cast<uint16_t>(width) || block.yResolution != static_cast<uint16_t>(height) ||
            block.bitsPerPixel != bpp)
            continue;
        // At 16 bits a 5:5:5 mode is passed over, since green must be 6. 8-bit modes go by memory
        // model: 4 is packed pixels, planar 3 fails.
        bool matches = bpp == 8
                           ? block.memoryModel >= 4
                           : block.redMaskSize == red && block.greenMaskSize == green && block.blueMaskSize == blue;
        if (!matches) continue;
        SetModeNumber(mode);
        SelectRomFont(1);
        return;
    }
    // Mode 13h lies below the probed range, so it is the fallback once no VBE mode has fitted.
    if (width == 320 && height == 200 && bpp == 8) {
        SetModeNumber(0x13);
        SelectRomFont(1);
        return;
    }
    FailNoMode();
}
