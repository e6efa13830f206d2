// The video BIOS: VGA mode set, the text mode switch, the ROM character sets.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"

namespace {

// Covers the classic int 10h services: setting modes with AH=0 and locating the ROM fonts with
// 1130h. Calls go out through this helper without a caller block, so answers arrive in registers
// or through a far pointer in ES:BP. The tests then compare them with the machine's state, its
// memory and the rendered screen.
pc::Regs Call(uint16_t ax, uint16_t bx = 0) {
    pc::Regs r{};
    r.ax = ax;
    r.bx = bx;
    pc::Int10(r, nullptr, 0);
    return r;
}

TEST(VideoBios, TextModesSwitchBetweenFortyAndEightyColumns) {
    vpc::Reset(vpc::DefaultCard(), {});
    // Graphics mode 13h comes first and must report 0 columns, so the 40 that follows comes from a
    // real switch back to text.
    const std::pair<uint16_t, int> cases[] = {{0x0013, 0}, {0x0000, 40}, {0x0001, 40}, {0x0002, 80}, {0x0003, 80}};
    for (auto [ax, columns] : cases) {
        Call(ax);
        EXPECT_EQ(vpc::TextColumns(), columns) << "mode " << ax;
        EXPECT_EQ(vpc::CurrentMode(), ax);
    }
}

TEST(VideoBios, ModeThirteenIsLinearAtA000) {
    vpc::Reset(vpc::DefaultCard(), {});
    vpc::VideoMemory()[100] = 5;
    Call(0x0013);
    EXPECT_EQ(vpc::VideoMemory()[100], 0);
    uint8_t pixel = 42;
    // Offset 199 * 320 + 319 = 63999 is the bottom right pixel, which must come out as the last
    // index of the screen.
    pc::FarWrite(0xA000, 199 * 320 + 319, &pixel, 1);
    vpc::Screen screen = vpc::VisibleScreen();
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 200);
    ASSERT_TRUE(screen.indexed);
    EXPECT_EQ(screen.indices.back(), 42);
    pc::Regs r{};
    r.ax = 0x4F03;
    pc::Int10(r, nullptr, 0);
    EXPECT_EQ(r.bx, 0x13);
}

TEST(VideoBios, CharacterSetsAreDistinctTablesInTheRom) {
    vpc::Reset(vpc::DefaultCard(), {});
    struct Case {
        uint8_t bh;
        uint16_t height;
    };
    uint32_t previous = 0;
    // The order matters: each table must start at or after the end of the one before. An 8-line
    // set takes 256 * 8 = 2048 bytes.
    for (Case c : {Case{0x03, 8}, Case{0x02, 14}, Case{0x06, 16}}) {
        pc::Regs r = Call(0x1130, static_cast<uint16_t>(c.bh << 8));
        EXPECT_EQ(r.cx, c.height);
        EXPECT_GE(r.es, 0xC000);
        uint32_t linear = uint32_t{r.es} * 16 + r.bp;
        EXPECT_GE(linear, previous);
        previous = linear + 256u * c.height;
        // The table is ROM: a write does not change it.
        uint8_t before[16], after[16], junk[16];
        std::memset(junk, 0x77, sizeof junk);
        pc::FarRead(r.es, r.bp, before, sizeof before);
        pc::FarWrite(r.es, r.bp, junk, sizeof junk);
        pc::FarRead(r.es, r.bp, after, sizeof after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    }
}

TEST(VideoBios, TheSixteenLineSetHoldsRealGlyphs) {
    vpc::Reset(vpc::DefaultCard(), {});
    pc::Regs r = Call(0x1130, 0x0600);
    uint8_t glyphA[16], glyphSpace[16];
    // Glyphs are stored by character code, 16 bytes each, one per row, so 'A' (65) starts 1040
    // bytes in.
    pc::FarRead(r.es, static_cast<uint16_t>(r.bp + 'A' * 16), glyphA, 16);
    pc::FarRead(r.es, static_cast<uint16_t>(r.bp + ' ' * 16), glyphSpace, 16);
    int lit = 0;
    for (uint8_t row : glyphA) lit += __builtin_popcount(row);
    // A loose bound: it rules out an empty table without pinning the letter's shape.
    EXPECT_GT(lit, 10);
    for (uint8_t row : glyphSpace) EXPECT_EQ(row, 0);
}

}  // namespace
