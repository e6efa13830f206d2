// The two VBE blocks as the BIOS lays them out, described once for the core and the virtual PC:
// the controller block (function 00h) and the ModeInfoBlock (function 01h).
#pragma once
#include <stdint.h>

namespace vbe {

// Controller block: byte offsets.
constexpr uint16_t kControllerSize = 512;
constexpr uint16_t kSignature = 0x00;       // "VESA"
constexpr uint16_t kVersion = 0x04;
constexpr uint16_t kOemString = 0x06;       // far pointer
constexpr uint16_t kCapabilities = 0x0A;
constexpr uint16_t kModeList = 0x0E;        // far pointer to u16 numbers ended by FFFFh
constexpr uint16_t kTotalMemory = 0x12;     // 64 KB units
constexpr uint16_t kOemSoftwareRev = 0x14;  // VBE 2.0 from here on
constexpr uint16_t kOemVendor = 0x16;
constexpr uint16_t kOemProduct = 0x1A;
constexpr uint16_t kOemRevision = 0x1E;
constexpr uint16_t kReservedArea = 0x22;
constexpr uint16_t kOemDataArea = 0x100;

// ModeInfoBlock: byte offsets.
constexpr uint16_t kModeInfoSize = 256;
constexpr uint16_t kModeAttributes = 0x00;
constexpr uint16_t kWinAAttributes = 0x02;
constexpr uint16_t kWinBAttributes = 0x03;
constexpr uint16_t kWinGranularity = 0x04;  // KB
constexpr uint16_t kWinSize = 0x06;         // KB
constexpr uint16_t kWinASegment = 0x08;
constexpr uint16_t kWinBSegment = 0x0A;
constexpr uint16_t kWinFuncPtr = 0x0C;
constexpr uint16_t kBytesPerScanLine = 0x10;
constexpr uint16_t kXResolution = 0x12;
constexpr uint16_t kYResolution = 0x14;
constexpr uint16_t kXCharSize = 0x16;
constexpr uint16_t kYCharSize = 0x17;
constexpr uint16_t kNumberOfPlanes = 0x18;
constexpr uint16_t kBitsPerPixel = 0x19;
constexpr uint16_t kNumberOfBanks = 0x1A;
constexpr uint16_t kMemoryModel = 0x1B;
constexpr uint16_t kBankSize = 0x1C;
constexpr uint16_t kNumberOfImagePages = 0x1D;
constexpr uint16_t kReserved1 = 0x1E;
constexpr uint16_t kRedMaskSize = 0x1F;  // then position; green, blue, reserved follow in pairs
constexpr uint16_t kDirectColorModeInfo = 0x27;
constexpr uint16_t kPhysBasePtr = 0x28;
constexpr uint16_t kLinBytesPerScanLine = 0x32;    // VBE 3.0 from here on
constexpr uint16_t kBnkNumberOfImagePages = 0x34;
constexpr uint16_t kLinNumberOfImagePages = 0x35;
constexpr uint16_t kLinRedMaskSize = 0x36;         // then position; green, blue, reserved follow in pairs
constexpr uint16_t kMaxPixelClock = 0x3E;          // u32, Hz

// Capabilities bits.
constexpr uint32_t kDacSwitchable = 0x01;  // the DAC can be switched to 8 bits per primary

// ModeAttributes bits.
constexpr uint16_t kSupported = 0x01;
constexpr uint16_t kOptionalInfo = 0x02;
constexpr uint16_t kColour = 0x08;
constexpr uint16_t kGraphics = 0x10;
constexpr uint16_t kNoBankedWindow = 0x40;
constexpr uint16_t kLinearBuffer = 0x80;

// MemoryModel values.
constexpr uint8_t kModelText = 0;
constexpr uint8_t kModelPlanar = 3;
constexpr uint8_t kModelPacked = 4;
constexpr uint8_t kModelDirect = 6;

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
static_assert(sizeof(ModeInfoBlock) == vbe::kModeInfoSize, "ModeInfoBlock is 256 bytes");
static_assert(__builtin_offsetof(ModeInfoBlock, winGranularity) == vbe::kWinGranularity, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, winFuncOff) == vbe::kWinFuncPtr, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, bytesPerScanLine) == vbe::kBytesPerScanLine, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, xResolution) == vbe::kXResolution, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, bitsPerPixel) == vbe::kBitsPerPixel, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, memoryModel) == vbe::kMemoryModel, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, numberOfImagePages) == vbe::kNumberOfImagePages, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, redMaskSize) == vbe::kRedMaskSize, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, directColorModeInfo) == vbe::kDirectColorModeInfo, "layout");
static_assert(__builtin_offsetof(ModeInfoBlock, physBaseLow) == vbe::kPhysBasePtr, "layout");

// The one reading of a ModeInfoBlock's bytes (a capture, the virtual card's
// copy): its fields are little-endian, as on every machine this runs on, so
// the bytes are the record.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the blocks are read in place");
inline ModeInfoBlock DecodeModeInfo(const uint8_t* bytes) {
    ModeInfoBlock info;
    __builtin_memcpy(&info, bytes, sizeof info);
    return info;
}
