// The CP437 table pinned at codes whose Unicode partner is easy to get wrong.
#include <gtest/gtest.h>

#include "fontconv/cp437_table.h"

using namespace fontconv;

TEST(Cp437Table, PinnedCodes) {
    struct Case {
        uint8_t code;
        uint32_t unicode;
    } cases[] = {
        {0x01, 0x263A}, {0x0F, 0x263C}, {0x1F, 0x25BC}, {0x41, 'A'},    {0x7F, 0x2302},
        {0x81, 0x00FC}, {0x8E, 0x00C4}, {0x9A, 0x00DC}, {0xB0, 0x2591}, {0xC9, 0x2554},
        {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
        EXPECT_EQ(UnicodeToCp437(c.unicode), c.code) << "code " << int(c.code);
    }
    EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign is not on the page
}

TEST(Cp437Table, LookAlikesFollowTheRealCharacter) {
    EXPECT_EQ(UnicodeCandidates(0xE1), (std::vector<uint32_t>{0x00DF, 0x03B2}));  // ß, then beta
    EXPECT_EQ(UnicodeCandidates(0xE6), (std::vector<uint32_t>{0x00B5, 0x03BC}));  // micro, then mu
    EXPECT_EQ(UnicodeCandidates('A'), (std::vector<uint32_t>{'A'}));
}

TEST(Cp437Table, Utf8TextBecomesCp437Bytes) {
    EXPECT_EQ(Utf8ToCp437("Grün ╔═╗ ☺ €"),
              (std::vector<uint8_t>{'G', 'r', 0x81, 'n', ' ', 0xC9, 0xCD, 0xBB, ' ', 0x01, ' ', '?'}));
}
