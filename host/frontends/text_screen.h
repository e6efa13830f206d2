// The text-mode screen the window shows: what the program wrote, as 80 x 25 characters.
#pragma once
#include <cstdint>
#include <string>

#include "platform/vpc/virtual_pc.h"

namespace vpc {

constexpr int TEXT_COLUMNS = 80, TEXT_ROWS = 25;
constexpr int CELL_WIDTH = 8, CELL_HEIGHT = 16;

// Renders the last rows of text ("\r\n" ends a line, long lines wrap) in
// light grey on black with an 8 x 16 character set of 256 x 16 bytes.
Screen TextScreen(const std::string& text, const uint8_t* font8x16);

// The same with the ROM's 8 x 16 set of the virtual PC and its text output.
Screen CurrentTextScreen();

}  // namespace vpc
