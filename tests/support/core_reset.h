// A fresh core on a fresh virtual PC for each test, and small screen readouts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/virtual_pc.h"

namespace testing_support {

// Resets the virtual PC and every piece of core state to its load-time value.
void FreshMachine(const vpc::Card& card, vpc::Options options = {});
// Runs the whole program on a fresh machine with a fresh core; the exit status.
int RunFreshProgram(const vpc::Card& card, vpc::Options options);
// A card with one 8-bit mode 101h of the given size (pitch = width).
vpc::Card TinyCard(uint16_t width, uint16_t height, uint16_t granularityKb = 64);
// FreshMachine on TinyCard, with that mode set.
void TinyScreen(uint16_t width, uint16_t height);

// The 8-bit screen as text: '.' for 0, '#' for 1, other indices as their
// low hex digit; one line per row.
std::string Picture(uint16_t width, uint16_t height);
uint8_t PixelAt(uint16_t x, uint16_t y);  // 8-bit screen, pitch from the mode
// A new empty scratch directory under the system temp folder.
std::string ScratchDir();

}  // namespace testing_support
