// Little-endian words of BIOS blocks and files, read and written byte by byte.
#pragma once
#include <stdint.h>

inline uint16_t ReadLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* at) { return ReadLe16(at) | uint32_t{ReadLe16(at + 2)} << 16; }
inline void WriteLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteLe32(uint8_t* at, uint32_t value) {
    WriteLe16(at, static_cast<uint16_t>(value));
    WriteLe16(at + 2, static_cast<uint16_t>(value >> 16));
}
