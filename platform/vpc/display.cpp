// The virtual display: the current graphics mode's pixels from video memory through the DAC.
#include "platform/vpc/card_profiles.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

// What the display scans: the mode's size, the scan line length and display
// start of 4F06h/4F07h, and a planar mode's plane size, fixed by its block.
struct Geometry {
    int width, height;
    uint32_t pitch;
    uint8_t bpp, model;
    uint64_t start, planeSize;
};

// Reads past the end of video memory give 0, so a display start or scan line length that reaches
// beyond it shows index 0 or black pixels and never reads outside the span.
uint8_t VideoByte(uint64_t at) {
    std::span<const uint8_t> v = TheMachine().video;
    return at < v.size() ? v[at] : 0;
}

// Planar modes keep their planes one after another in video memory.
uint8_t PlanarIndex(const Geometry& g, int x, int y) {
    uint8_t index = 0;
    for (int p = 0; p < g.bpp; ++p) {
        // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the line, bit 5.
        // Plane p supplies bit p of the index.
        uint8_t byte = VideoByte(p * g.planeSize + g.start + uint64_t{g.pitch} * y + x / 8);
        index = static_cast<uint8_t>(index | ((byte >> (7 - x % 8)) & 1) << p);
    }
    return index;
}

uint32_t DirectColour(const Geometry& g, const ModeInfoBlock& info, int x, int y) {
    // Rounded up to whole bytes, so 15 bits per pixel takes 2.
    int bytes = (g.bpp + 7) / 8;
    uint64_t at = g.start + uint64_t{g.pitch} * y + uint64_t{static_cast<uint32_t>(x)} * bytes;
    uint32_t pixel = 0;
    for (int i = 0; i < bytes; ++i) pixel |= uint32_t{VideoByte(at + i)} << (8 * i);
    ColourMasks masks = DefaultMasks(g.bpp);
    // One non-zero size is enough for the block's masks to replace all three defaults; a colour
    // whose size is then 0 comes out as 0.
    if (info.redMaskSize || info.greenMaskSize || info.blueMaskSize) {
        masks.sizes[0] = info.redMaskSize;
        masks.sizes[1] = info.greenMaskSize;
        masks.sizes[2] = info.blueMaskSize;
        masks.positions[0] = info.redFieldPosition;
        masks.positions[1] = info.greenFieldPosition;
        masks.positions[2] = info.blueFieldPosition;
    }
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t size = masks.sizes[c] > 8 ? 8 : masks.sizes[c];
        uint32_t component = 0;
        if (size) {
            uint32_t max = (1u << size) - 1;
            // Stretches the field to 0..255: with 5 bits, 31 gives 255 and 16 gives 131. The
            // position check is needed because shifting a 32-bit value by 32 or more is undefined.
            component = (masks.positions[c] < 32 ? (pixel >> masks.positions[c]) & max : 0) * 255 / max;
        }
        rgb = rgb << 8 | component;
    }
    return rgb;
}

}  // namespace

Screen VisibleScreen() {
    const Machine& m = TheMachine();
    Screen s;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) s.palette[i * 3 + c] = ShownComponent(m.dac[i][c]);
    // In a text mode only the palette is filled in, with no pixels.
    if (m.textColumns != 0) return s;
    ModeInfoBlock info = DecodeModeInfo(m.modeInfo.data());
    // Lines step by the current scan pitch, but planes lie apart by the block's own line length
    // times the height: 100 * 600 = 60000 bytes for mode 102h.
    Geometry g{info.xResolution,
               info.yResolution,
               m.scanPitch,
               info.bitsPerPixel,
               info.memoryModel,
               m.displayStart,
               uint64_t{info.bytesPerScanLine} * info.yResolution};
    if (g.width == 0 || g.height == 0) return s;
    s.width = g.width;
    s.height = g.height;
    s.indexed = g.bpp <= 8;
    // Widened before multiplying, as two 16-bit sizes can overflow an int.
    size_t count = size_t(g.width) * g.height;
    s.rgb.resize(count);
    if (s.indexed) s.indices.resize(count);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            size_t i = size_t(y) * g.width + x;
            if (!s.indexed) {
                s.rgb[i] = DirectColour(g, info, x, y);
                continue;
            }
            // Any depth below 8 is read as planar, whatever memory model the block names.
            uint8_t index = g.bpp == 8 ? VideoByte(g.start + uint64_t{g.pitch} * y + x) : PlanarIndex(g, x, y);
            s.indices[i] = index;
            s.rgb[i] = uint32_t{s.palette[index * 3]} << 16 | s.palette[index * 3 + 1] << 8 | s.palette[index * 3 + 2];
        }
    }
    return s;
}

}  // namespace vpc
