// The two VBE blocks as the BIOS lays them out, described once for the core and the virtual PC:
// the controller block (function 00h) and the ModeInfoBlock (function 01h).
#pragma once
#include <stdint.h>

namespace vbe {

// Controller block: byte offsets.
constexpr uint16_t CONTROLLER_SIZE = 512;
constexpr uint16_t SIGNATURE = 0x00;  // "VESA"
constexpr uint16_t VERSION = 0x04;
constexpr uint16_t OEM_STRING = 0x06;  // far pointer
constexpr uint16_t CAPABILITIES = 0x0A;
constexpr uint16_t MODE_LIST = 0x0E;         // far pointer to u16 numbers ended by FFFFh
constexpr uint16_t TOTAL_MEMORY = 0x12;      // 64 KB units
constexpr uint16_t OEM_SOFTWARE_REV = 0x14;  // VBE 2.0 from here on
constexpr uint16_t OEM_VENDOR = 0x16;
constexpr uint16_t OEM_PRODUCT = 0x1A;
constexpr uint16_t OEM_REVISION = 0x1E;
constexpr uint16_t RESERVED_AREA = 0x22;
constexpr uint16_t OEM_DATA_AREA = 0x100;

// ModeInfoBlock: byte offsets.
constexpr uint16_t MODE_INFO_SIZE = 256;
constexpr uint16_t MODE_ATTRIBUTES = 0x00;
constexpr uint16_t WIN_A_ATTRIBUTES = 0x02;
constexpr uint16_t WIN_B_ATTRIBUTES = 0x03;
constexpr uint16_t WIN_GRANULARITY = 0x04;  // KB
constexpr uint16_t WIN_SIZE = 0x06;         // KB
constexpr uint16_t WIN_A_SEGMENT = 0x08;
constexpr uint16_t WIN_B_SEGMENT = 0x0A;
constexpr uint16_t WIN_FUNC_PTR = 0x0C;
constexpr uint16_t BYTES_PER_SCAN_LINE = 0x10;
constexpr uint16_t X_RESOLUTION = 0x12;
constexpr uint16_t Y_RESOLUTION = 0x14;
constexpr uint16_t X_CHAR_SIZE = 0x16;
constexpr uint16_t Y_CHAR_SIZE = 0x17;
constexpr uint16_t NUMBER_OF_PLANES = 0x18;
constexpr uint16_t BITS_PER_PIXEL = 0x19;
constexpr uint16_t NUMBER_OF_BANKS = 0x1A;
constexpr uint16_t MEMORY_MODEL = 0x1B;
constexpr uint16_t BANK_SIZE = 0x1C;
constexpr uint16_t NUMBER_OF_IMAGE_PAGES = 0x1D;
constexpr uint16_t RESERVED1 = 0x1E;
constexpr uint16_t RED_MASK_SIZE = 0x1F;  // then position; green, blue, reserved follow in pairs
constexpr uint16_t DIRECT_COLOR_MODE_INFO = 0x27;
constexpr uint16_t PHYS_BASE_PTR = 0x28;
constexpr uint16_t LIN_BYTES_PER_SCAN_LINE = 0x32;  // VBE 3.0 from here on
constexpr uint16_t BNK_NUMBER_OF_IMAGE_PAGES = 0x34;
constexpr uint16_t LIN_NUMBER_OF_IMAGE_PAGES = 0x35;
constexpr uint16_t LIN_RED_MASK_SIZE = 0x36;  // then position; green, blue, reserved follow in pairs
constexpr uint16_t MAX_PIXEL_CLOCK = 0x3E;    // u32, Hz

// Capabilities bits.
constexpr uint32_t DAC_SWITCHABLE = 0x01;  // the DAC can be switched to 8 bits per primary

// ModeAttributes bits.
constexpr uint16_t SUPPORTED = 0x01;
constexpr uint16_t OPTIONAL_INFO = 0x02;
constexpr uint16_t COLOUR = 0x08;
constexpr uint16_t GRAPHICS = 0x10;
constexpr uint16_t NO_BANKED_WINDOW = 0x40;
constexpr uint16_t LINEAR_BUFFER = 0x80;

// MemoryModel values.
constexpr uint8_t MODEL_TEXT = 0;
constexpr uint8_t MODEL_PLANAR = 3;
constexpr uint8_t MODEL_PACKED = 4;
constexpr uint8_t MODEL_DIRECT = 6;

}  // namespace vbe

// The ModeInfoBlock as every reader of the block sees it.
struct ModeInfoBlock {
    uint16_t modeAttributes;
    uint8_t winAAttributes, winBAttributes;
    uint16_t winGranularity, winSize;
    uint16_t winASegment, winBSegment;
    uint16_t winFuncOff, winFuncSeg;
    uint16_t bytesPerScanLine;
    uint16_t xResolution, yResolution;
    uint8_t xCharSize, yCharSize;
    uint8_t numberOfPlanes;
    uint8_t bitsPerPixel;
    uint8_t numberOfBanks;
    uint8_t memoryModel;
    uint8_t bankSize;
    uint8_t numberOfImagePages;
    uint8_t reserved1;
    uint8_t redMaskSize, redFieldPosition;
    uint8_t greenMaskSize, greenFieldPosition;
    uint8_t blueMaskSize, blueFieldPosition;
    uint8_t rsvdMaskSize, rsvdFieldPosition;
    uint8_t directColorModeInfo;
    uint16_t physBaseLow, physBaseHigh;
    uint8_t reserved2[256 - 0x2C];
} __attribute__((packed));
static_assert(sizeof(ModeInfoBlock) == vbe::MODE_INFO_SIZE, "ModeInfoBlock is 256 bytes");
static_assert(__builtin_offsetof(ModeInfoBlock, winGranularity) == vbe::WIN_GRANULARITY, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, winFuncOff) == vbe::WIN_FUNC_PTR, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, bytesPerScanLine) == vbe::BYTES_PER_SCAN_LINE, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, xResolution) == vbe::X_RESOLUTION, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, bitsPerPixel) == vbe::BITS_PER_PIXEL, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, memoryModel) == vbe::MEMORY_MODEL, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, numberOfImagePages) == vbe::NUMBER_OF_IMAGE_PAGES, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, redMaskSize) == vbe::RED_MASK_SIZE, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, directColorModeInfo) == vbe::DIRECT_COLOR_MODE_INFO, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, physBaseLow) == vbe::PHYS_BASE_PTR, "layout");

// The one reading of a ModeInfoBlock's bytes (a capture, the virtual card's
// copy): its fields are little-endian, as on every machine this runs on, so
// the bytes are the record.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the blocks are read in place");
inline ModeInfoBlock DecodeModeInfo(const uint8_t* bytes) {
    ModeInfoBlock info;
    __builtin_memcpy(&info, bytes, sizeof info);
    return info;
}
