// The VGA DAC ports and the default palette of a mode set.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"

namespace {

// Checks the palette hardware as a program sees it: an index goes to port 3C8h (write) or 3C7h
// (read), then components pass through 3C9h in red, green, blue order. Results are mostly read
// back past the ports, through vpc::DacComponent, and compared as whole colours. Every fixture
// test starts from a freshly reset default card, so entries it does not write hold the default
// palette.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb Entry(int index) { return {vpc::DacComponent(index, 0), vpc::DacComponent(index, 1), vpc::DacComponent(index, 2)}; }

// GoogleTest finds this overload by argument-dependent lookup and prints colours as (r,g,b) in
// failure messages.
void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

class VgaDac : public ::testing::Test {
protected:
    void SetUp() override { vpc::Reset(vpc::DefaultCard(), {}); }
};

TEST_F(VgaDac, WritesAutoIncrementAndKeepSixBits) {
    pc::PortOut(0x3C8, 254);
    // Nine bytes fill entries 254, 255 and 0. The middle three carry high bits that must be
    // dropped: 44h becomes 4, FFh becomes 63 and 86h becomes 6.
    const uint8_t values[] = {1, 2, 3, 0x40 | 4, 0xFF, 0x80 | 6, 7, 8, 9};
    for (uint8_t v : values) pc::PortOut(0x3C9, v);
    EXPECT_EQ(Entry(254), (Rgb{1, 2, 3}));
    EXPECT_EQ(Entry(255), (Rgb{4, 63, 6}));
    EXPECT_EQ(Entry(0), (Rgb{7, 8, 9}));  // the index wraps after 255
}

TEST_F(VgaDac, ReadsAutoIncrementFromTheReadIndex) {
    pc::PortOut(0x3C8, 10);
    for (uint8_t v : {11, 12, 13, 21, 22, 23}) pc::PortOut(0x3C9, v);
    // Six writes have moved the write index on to 12, so reading has to start from an index of its
    // own.
    pc::PortOut(0x3C7, 10);
    uint8_t got[6];
    for (uint8_t& v : got) v = pc::PortIn(0x3C9);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 6), (std::vector<uint8_t>{11, 12, 13, 21, 22, 23}));
}

TEST_F(VgaDac, ANewIndexStartsAtTheRedComponent) {
    pc::PortOut(0x3C8, 5);
    pc::PortOut(0x3C9, 30);
    // Entry 5 got only its red value. The new index must drop that half-finished triple, or 31
    // would not land in red of entry 6.
    pc::PortOut(0x3C8, 6);
    pc::PortOut(0x3C9, 31);
    EXPECT_EQ(vpc::DacComponent(5, 0), 30);
    EXPECT_EQ(vpc::DacComponent(6, 0), 31);
    EXPECT_EQ(vpc::DacComponent(6, 1), 0x15);  // entry 6 is brown (42, 21, 0) otherwise
}

TEST_F(VgaDac, DefaultPaletteSpotValues) {
    // Samples sit at the edges of the palette's runs: 16 colours, 16 greys, then nine hue circles
    // of 24 entries from 32 to 247, in three brightness levels (peaks 63, 28, 16) with three
    // saturations each. The last eight are black.
    const std::pair<int, Rgb> cases[] = {
        {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},  {8, {21, 21, 21}},
        {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},     {17, {5, 5, 5}},    {23, {24, 24, 24}},
        {31, {63, 63, 63}},  {32, {0, 0, 63}},    {33, {16, 0, 63}},   {34, {31, 0, 63}},  {36, {63, 0, 63}},
        {40, {63, 0, 0}},    {44, {63, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},  {55, {0, 16, 63}},
        {56, {31, 31, 63}},  {57, {39, 31, 63}},  {80, {45, 45, 63}},  {81, {49, 45, 63}}, {104, {0, 0, 28}},
        {105, {7, 0, 28}},   {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},
        {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}},
    };
    for (const auto& [index, rgb] : cases) EXPECT_EQ(Entry(index), rgb) << "entry " << index;
}

TEST_F(VgaDac, EveryModeSetLoadsTheDefaultPaletteAgain) {
    const uint16_t modes[] = {0x13, 0x101};
    for (uint16_t mode : modes) {
        // Entry 1 is spoiled before each mode set, so a reload that happened only once would fail
        // in the second round.
        pc::PortOut(0x3C8, 1);
        for (int i = 0; i < 3; ++i) pc::PortOut(0x3C9, 9);
        pc::Regs r{};
        // VGA modes go in AL with AH=0, VBE modes in BX under 4F02h.
        if (mode < 0x100) {
            r.ax = static_cast<uint16_t>(mode);
        } else {
            r.ax = 0x4F02;
            r.bx = mode;
        }
        pc::Int10(r, nullptr, 0);
        EXPECT_EQ(Entry(1), (Rgb{0, 0, 42})) << "mode " << std::hex << mode;
    }
}

TEST(DacTo8Bit, PinnedValues) {
    // The values follow from shifting left by two and repeating the top two bits below: 50 gives
    // 200 + 3 = 203, whereas 50 * 255 / 63 would round to 202.
    const std::pair<int, int> cases[] = {{0, 0},    {1, 4},    {10, 40},  {16, 65},  {30, 121},
                                         {31, 125}, {32, 130}, {50, 203}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases) EXPECT_EQ(vpc::DacTo8Bit(static_cast<uint8_t>(six)), eight) << six;
}

}  // namespace
