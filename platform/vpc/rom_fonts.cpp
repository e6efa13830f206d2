// The video BIOS character sets in the ROM; zero-filled while no font tables are built in.
#include <cstring>

#include "platform/vpc/machine.h"

namespace vpc {

namespace {

#if __has_include("platform/vpc/rom_font_8x8.inc")
// 256 characters of 8 rows, one byte a row; a longer table does not compile, and a shorter one
// ends in zeros.
constexpr uint8_t FONT_8X8[2048] = {
#include "platform/vpc/rom_font_8x8.inc"
};
#define PIXMORA_HAS_FONT_8X8 1
#endif
#if __has_include("platform/vpc/rom_font_8x14.inc")
// 256 characters of 14 rows make 3584 bytes.
constexpr uint8_t FONT_8X14[3584] = {
#include "platform/vpc/rom_font_8x14.inc"
};
#define PIXMORA_HAS_FONT_8X14 1
#endif
#if __has_include("platform/vpc/rom_font_8x16.inc")
constexpr uint8_t FONT_8X16[4096] = {
#include "platform/vpc/rom_font_8x16.inc"
};
#define PIXMORA_HAS_FONT_8X16 1
#endif

}  // namespace

// ResetMemory calls this after it has reset the memory, which must reach past the last font's end.
void LoadRomFonts(uint8_t* memory) {
    // A segment counts 16-byte paragraphs, hence the shift by 4.
    uint8_t* rom = memory + (uint32_t{ROM_SEGMENT} << 4);
#ifdef PIXMORA_HAS_FONT_8X8
    std::memcpy(rom + ROM_FONT_8X8, FONT_8X8, sizeof FONT_8X8);
#endif
#ifdef PIXMORA_HAS_FONT_8X14
    std::memcpy(rom + ROM_FONT_8X14, FONT_8X14, sizeof FONT_8X14);
#endif
#ifdef PIXMORA_HAS_FONT_8X16
    std::memcpy(rom + ROM_FONT_8X16, FONT_8X16, sizeof FONT_8X16);
#endif
    (void)rom;
}

}  // namespace vpc
