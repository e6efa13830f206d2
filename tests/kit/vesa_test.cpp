// VBE probing, the mode set and the bank window against small card profiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bios_mode.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/mode_set.h"
#include "kit/screen_window.h"
#include "kit/vbe_modes.h"
#include "tests/support/core_reset.h"

using testing_support::ExitStatusOf;
using testing_support::FreshMachine;
using vpc::ModeRow;

namespace {

// Every step of a whole walk, in order.
std::vector<std::string> WalkModes() {
    // Each text reads "width x height depth (number)", the number in decimal, so mode 0x100 comes
    // out as "640x400 8 (256)".
    std::vector<std::string> texts;
    UsableMode mode;
    ModeWalk walk = StartModeWalk();
    while (NextUsableMode(walk, mode))
        texts.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " +
                        std::to_string(mode.bitsPerPixel) + " (" + std::to_string(mode.number) + ")");
    // The walk must keep its end state: one more call returns false instead of starting over.
    EXPECT_FALSE(NextUsableMode(walk, mode)) << "a finished walk stays finished";
    return texts;
}

}  // namespace

// The 1-bit and 2-bit modes are passed over, while 4, 8, 15 and 32 bits are kept in order of mode
// number. Modes 0x3FF and 0x400 sit at the top of the range, so a walk that stopped one number
// early would lose the last text.
TEST(ModeWalk, CountsOnlyUsableDepthsAndAsksOncePerNumber) {
    FreshMachine(vpc::CardFromModes({
        {0x100, 640, 400, 8, 4, 0, 0, 0, 0},
        {0x102, 800, 600, 4, 3, 0, 0, 0, 0},
        {0x150, 320, 200, 1, 0, 0, 0, 0, 0},
        {0x151, 320, 200, 2, 0, 0, 0, 0, 0},
        {0x3FF, 1024, 768, 32, 6, 0, 0, 0, 0},
        {0x400, 640, 480, 15, 6, 0, 0, 0, 0},
    }));
    int before = vpc::ModeInfoCallCount();
    EXPECT_EQ(WalkModes(), (std::vector<std::string>{"640x400 8 (256)", "800x600 4 (258)", "1024x768 32 (1023)",
                                                     "640x480 15 (1024)"}));
    // Numbers 0x100 to 0x400 inclusive make 769 calls, whether or not the card lists them. The
    // extra step at the end of WalkModes must add none.
    EXPECT_EQ(vpc::ModeInfoCallCount() - before, 0x400 - 0x100 + 1);
}

TEST(ModeWalk, WithoutVbeEndsWithTheMessage) {
    FreshMachine(vpc::CardNoVbe());
    EXPECT_EQ(ExitStatusOf([] { StartModeWalk(); }), 1);
    EXPECT_EQ(vpc::TextOutput(), "VESA not supported\r\n");
    EXPECT_EQ(vpc::TextColumns(), 80);
}

// Both modes match in size and depth, but 0x101 has memory model 3 (planar), so the search has to
// go on to 0x130, which has model 4 (packed pixels).
TEST(SetVesaMode, PassesOverAPlanarModeAndSetsTheNextMatch) {
    FreshMachine(vpc::CardFromModes({
        {0x101, 640, 480, 8, 3, 0, 0, 0, 0},
        {0x130, 640, 480, 8, 4, 0, 16, 0, 0},
    }));
    int16_t bpp = 8;
    SetMode640x480(bpp);
    EXPECT_EQ(vpc::CurrentMode(), 0x130);
    EXPECT_EQ(ScreenWidth(), 640);
    // The clip limits equal the width and height, one past the last pixel at 639, 479.
    EXPECT_EQ(ClipRight(), 640);
    EXPECT_EQ(ClipBottom(), 480);
    // The second mode has 16 KB granularity, and 64 >> 2 = 16.
    EXPECT_EQ(BankShift(), 2);
    EXPECT_EQ(CurrentFont().cellHeight, 16);
    EXPECT_EQ(vpc::MouseEventMask(), 0x7F);
    EXPECT_EQ(vpc::MouseColumns().max, 640);
    EXPECT_EQ(vpc::MouseRows().max, 480);
}

// The card offers no 320x200 mode, so the standard VGA mode serves the request without VBE.
TEST(SetVesaMode, FallsBackToMode13hFor320x200) {
    FreshMachine(vpc::CardFromModes({{0x101, 640, 480, 8, 4, 0, 0, 0, 0}}));
    int16_t bpp = 8;
    SetVesaMode(320, 200, bpp);
    EXPECT_EQ(vpc::CurrentMode(), 0x13);
    EXPECT_EQ(ScreenWidth(), 320);
    EXPECT_EQ(ScreenHeight(), 200);
    EXPECT_EQ(BytesPerLine(), 320);
    EXPECT_EQ(BitsPerPixel(), 8);
}

TEST(SetVesaMode, UnknownDepthIsReplacedAndEndsWithModeNotFound) {
    FreshMachine(vpc::DefaultCard());
    int16_t bpp = 12;
    // The lambda captures bpp by reference because SetVesaMode writes the replaced depth back to
    // the caller's variable.
    EXPECT_EQ(ExitStatusOf([&] { SetVesaMode(640, 480, bpp); }), 2);
    EXPECT_EQ(bpp, -1);
    EXPECT_EQ(vpc::TextOutput(), "VESA: Mode not found\r\n");
}

TEST(SetVesaMode, OtherDepthsMatchOnMaskSizes) {
    FreshMachine(vpc::DefaultCard());
    int16_t bpp = 16;
    SetVesaMode(640, 480, bpp);
    EXPECT_EQ(BitsPerPixel(), 16);
    EXPECT_EQ(vpc::CurrentMode(), 0x111);  // 5:6:5
    EXPECT_EQ(PixelDepthIndex(), 2);
    EXPECT_EQ(BytesPerPixel(), 2);
}

TEST(SetModeNumber, TheCurrentModeKeepsTheScreen) {
    FreshMachine(testing_support::TinyCard(16, 4));
    SetModeNumber(0x101);
    // Colour 5 is the marker: it survives only if setting the same mode number again doesn't clear
    // the screen.
    FillBox(0, 0, 15, 3, 5);
    SetModeNumber(0x101);
    EXPECT_EQ(testing_support::PixelAt(3, 3), 5);
}

// The shift is the number of halvings from 64 KB down to the granularity, for example 64 >> 4 = 4
// KB.
TEST(SetBank, GranularityGivesTheShiftAndTheCacheSavesCalls) {
    struct Case {
        uint16_t granularityKb, shift;
    } cases[] = {{64, 0},
                 {32, 1},
                 {16, 2},
                 {8, 3},
                 {4, 4},
                 {2, 5},
                 {1, 6},
                 // no halving reaches these: addressed as 64 KB
                 {0, 0},
                 {3, 0},
                 {128, 0}};
    for (const Case& c : cases) {
        vpc::Card card = testing_support::TinyCard(640, 480);
        // The field is a little-endian word at offset 4 of the mode information, and it must be
        // patched before FreshMachine receives the card.
        card.modes[0].info[4] = static_cast<uint8_t>(c.granularityKb);  // WinGranularity, as stored
        card.modes[0].info[5] = static_cast<uint8_t>(c.granularityKb >> 8);
        FreshMachine(card);
        SetModeNumber(0x101);
        EXPECT_EQ(BankShift(), c.shift) << "granularity " << c.granularityKb;
    }
    FreshMachine(testing_support::TinyCard(640, 480, 4));
    SetModeNumber(0x101);
    // Counted after the mode set, so bank calls made there don't matter.
    int before = vpc::BankCallCount();
    SetBank(1);
    // Bank 1 starts at 64 KB, which is 1 << 4 = 16 steps of 4 KB, or offset 0x10000.
    EXPECT_EQ(ScreenWindowState::bank.position, 16);
    EXPECT_EQ(vpc::WindowOffset(), 0x10000u);
    EXPECT_EQ(vpc::BankCallCount(), before + 2);  // window A, then B
    SetBank(1);
    EXPECT_EQ(vpc::BankCallCount(), before + 2);
}

TEST(SelectPixelDepth, UnknownDepthChangesNothing) {
    FreshMachine(vpc::DefaultCard());
    SelectPixelDepth(24);
    EXPECT_EQ(PixelDepthIndex(), 4);
    EXPECT_EQ(ScreenWindowState::mode.pixelShift, 1);
    EXPECT_EQ(BytesPerPixel(), 3);
    // Depth 12 is unknown, so the index chosen for 24 bits stays.
    SelectPixelDepth(12);
    EXPECT_EQ(PixelDepthIndex(), 4);
}

TEST(SelectRomFont, PointsAtTheBiosCharacterSets) {
    FreshMachine(vpc::DefaultCard());
    for (uint16_t kind : {0, 1, 2}) {
        SelectRomFont(kind);
        EXPECT_EQ(CurrentFont().cellWidth, 8);
        EXPECT_EQ(CurrentFont().cellHeight, kind == 0 ? 8 : kind == 1 ? 16 : 14);
        EXPECT_EQ(CurrentFont().localGlyphs, nullptr);
    }
    // A copy, so the comparison below still holds the values of kind 2 after the call with the
    // unknown kind 3.
    CurrentFontState before = CurrentFont();
    SelectRomFont(3);
    EXPECT_EQ(CurrentFont().glyphOffset, before.glyphOffset);
    EXPECT_EQ(CurrentFont().cellHeight, before.cellHeight);
}

TEST(RestoreTextMode, EndsIn80ColumnsWithTheMouseHandlerRemoved) {
    FreshMachine(vpc::DefaultCard());
    int16_t bpp = 8;
    // This mode set installs the mouse handler, which gives the zero event mask below its meaning.
    SetMode640x480(bpp);
    RestoreTextMode();
    EXPECT_EQ(vpc::TextColumns(), 80);
    EXPECT_EQ(vpc::MouseEventMask(), 0);
}
