// The video BIOS character sets in the ROM; zero-filled while no font tables are built in.
#include <cstring>

#include "platform/vpc/machine.h"

namespace vpc {

namespace {

#if __has_include("platform/vpc/rom_font_8x8.inc")
constexpr uint8_t kFont8x8[2048] = {
#include "platform/vpc/rom_font_8x8.inc"
};
#define PIXMORA_HAS_FONT_8X8 1
#endif
#if __has_include("platform/vpc/rom_font_8x14.inc")
constexpr uint8_t kFont8x14[3584] = {
#include "platform/vpc/rom_font_8x14.inc"
};
#define PIXMORA_HAS_FONT_8X14 1
#endif
#if __has_include("platform/vpc/rom_font_8x16.inc")
constexpr uint8_t kFont8x16[4096] = {
#include "platform/vpc/rom_font_8x16.inc"
};
#define PIXMORA_HAS_FONT_8X16 1
#endif

}  // namespace

void loadRomFonts(uint8_t* memory) {
    uint8_t* rom = memory + (uint32_t{kRomSegment} << 4);
#ifdef PIXMORA_HAS_FONT_8X8
    std::memcpy(rom + kRomFont8x8, kFont8x8, sizeof kFont8x8);
#endif
#ifdef PIXMORA_HAS_FONT_8X14
    std::memcpy(rom + kRomFont8x14, kFont8x14, sizeof kFont8x14);
#endif
#ifdef PIXMORA_HAS_FONT_8X16
    std::memcpy(rom + kRomFont8x16, kFont8x16, sizeof kFont8x16);
#endif
    (void)rom;
}

}  // namespace vpc
