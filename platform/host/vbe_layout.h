// Byte offsets of the VBE controller block (function 00h) and ModeInfoBlock (function 01h).
#pragma once
#include <cstdint>

namespace vpc::vbe {

constexpr int kControllerSize = 512;
constexpr int kSignature = 0x00;      // "VESA"
constexpr int kVersion = 0x04;
constexpr int kOemString = 0x06;      // far pointer
constexpr int kCapabilities = 0x0A;
constexpr int kModeList = 0x0E;       // far pointer to u16 numbers ended by FFFFh
constexpr int kTotalMemory = 0x12;    // 64 KB units
constexpr int kOemSoftwareRev = 0x14;  // VBE 2.0 from here on
constexpr int kOemVendor = 0x16;
constexpr int kOemProduct = 0x1A;
constexpr int kOemRevision = 0x1E;
constexpr int kReservedArea = 0x22;
constexpr int kOemDataArea = 0x100;

constexpr int kModeInfoSize = 256;
constexpr int kModeAttributes = 0x00;
constexpr int kWinAAttributes = 0x02;
constexpr int kWinBAttributes = 0x03;
constexpr int kWinGranularity = 0x04;
constexpr int kWinSize = 0x06;
constexpr int kWinASegment = 0x08;
constexpr int kWinBSegment = 0x0A;
constexpr int kWinFuncPtr = 0x0C;
constexpr int kBytesPerScanLine = 0x10;
constexpr int kXResolution = 0x12;
constexpr int kYResolution = 0x14;
constexpr int kXCharSize = 0x16;
constexpr int kYCharSize = 0x17;
constexpr int kNumberOfPlanes = 0x18;
constexpr int kBitsPerPixel = 0x19;
constexpr int kNumberOfBanks = 0x1A;
constexpr int kMemoryModel = 0x1B;
constexpr int kBankSize = 0x1C;
constexpr int kNumberOfImagePages = 0x1D;
constexpr int kReserved1 = 0x1E;
constexpr int kRedMaskSize = 0x1F;    // then position; green, blue, reserved follow in pairs
constexpr int kDirectColorModeInfo = 0x27;

// ModeAttributes bits.
constexpr uint16_t kSupported = 0x01;
constexpr uint16_t kOptionalInfo = 0x02;
constexpr uint16_t kColour = 0x08;
constexpr uint16_t kGraphics = 0x10;

// MemoryModel values.
constexpr uint8_t kModelText = 0;
constexpr uint8_t kModelPlanar = 3;
constexpr uint8_t kModelPacked = 4;
constexpr uint8_t kModelDirect = 6;

}  // namespace vpc::vbe
