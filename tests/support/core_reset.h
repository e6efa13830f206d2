// A fresh core on a fresh virtual PC for each test, and small screen readouts.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vpc/virtual_pc.h"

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
// A new empty scratch directory under the system temp folder ($TMPDIR), removed
// with all it holds when the process ends.
std::string ScratchDir();

// Runs f, which must end the program; returns its exit status (-1 and a
// test failure when it returns).
template <typename F>
int ExitStatusOf(F f) {
    try {
        f();
    } catch (const vpc::ProgramExit& e) {
        return e.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

}  // namespace testing_support

namespace testing_support {

// Writes all seventeen font files of the font table into dir/fonts as 8 x 8
// fixtures that can be read back from the screen: in font n (entry n) the
// glyph of code c has row 0 = c with bit 0 cleared, row 1 = (n + 1) << 1 and
// row 2 = bit 0 of c in column 0; column 7 stays clear.
void WriteCodeFonts(const std::string& dir);
// Reads back text drawn with a code font: the codes of the cells in row y
// from x on, a bit set where the pixel has the colour; stops at an empty cell.
std::string ReadCodes(int16_t x, int16_t y, uint8_t colour, const vpc::Screen& screen, size_t most = 80);
// The font entry (row 1 of a code-font glyph) of the cell at x, y.
int ReadFontEntry(int16_t x, int16_t y, uint8_t colour, const vpc::Screen& screen);
// Runs the whole program on a fresh core with code fonts in a scratch
// directory and returns the screen as it was at the start of every timed wait.
// prepare may change the directory first; *status gets the exit status.
std::vector<vpc::Screen> ScreensAtWaits(const vpc::Card& card, const std::string& keys, std::string* dir = nullptr,
                                        std::function<void(const std::string&)> prepare = {}, int* status = nullptr);

}  // namespace testing_support
