// Building card profiles from mode rows (shared by the built-in cards and the text format).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vpc/virtual_pc.h"

namespace vpc {

// The row with every zero field derived.
ModeRow CompleteRow(ModeRow row);
// Video memory the mode's visible page needs (planar modes of 65535 x 65535 pass 4 GB).
uint64_t ModeBytes(const ModeRow& row);
// VBE 3.0 cards (version 0300h and above) also fill the block's linear fields.
std::array<uint8_t, 256> ModeInfoFor(const ModeRow& row, uint32_t memoryBytes, uint16_t version = 0x0200,
                                     uint32_t lfbBase = 0);
// Room for the OEM string before the VBE 2.0 strings that follow it.
constexpr size_t OEM_ROOM = 31;
// What a card has beyond its modes: a linear frame buffer for its packed
// and direct-colour modes (at lfbBase; 0: none), a DAC that switches to 8 bits.
struct CardHardware {
    uint32_t lfbBase = 0;
    bool dacSwitches = false;
};
Card BuildCard(const std::string& name, uint16_t version, uint32_t memoryKb, const std::vector<ModeRow>& rows,
               const std::string& oem, const std::string& product, const CardHardware& hardware = {});
// Writes the faults that live in the blocks (WinFuncPtr, the page counts) into them.
void ApplyBlockFaults(Card& card);
// A well-formed EDID 1.3 base block of a monitor whose preferred timing has this size.
std::vector<uint8_t> MonitorEdid(const char maker[3], uint16_t product, const char* name, uint16_t width,
                                 uint16_t height);

}  // namespace vpc

namespace vpc {

// Red, green, blue and reserved mask size and position of a direct-colour depth.
struct ColourMasks {
    uint8_t sizes[4], positions[4];
};
ColourMasks DefaultMasks(uint8_t bpp);

}  // namespace vpc
