// Cards that answer oddly: many modes, odd window granularities, absurd sizes, short pitches, too little memory.
// Elsewhere: the bank shift of each granularity in tests/kit/vesa_test.cpp (SetBank), the BIOS refusing
// a window past the end of memory in tests/vpc/vbe_bios_test.cpp (VbeWindow), 200 modes and a
// five-digit width in tests/screens/screens_test.cpp (MODE_LIST).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_run.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;
using faults::PHOTO_BYTES;
using testing_support::ReadCodes;

namespace {

constexpr int GRANULARITY = 0x04, BYTES_PER_SCAN_LINE = 0x10;  // ModeInfoBlock offsets

vpc::Card TwoModes(uint32_t memoryKb = 4096) {
    return vpc::CardFromModes({{0x100, 640, 400, 8}, {0x101, 640, 480, 8}}, memoryKb);
}

// The 640 x 480 x 8 mode with one ModeInfoBlock word as a broken BIOS reports it.
vpc::Card With101Word(int offset, uint16_t value) {
    vpc::Card card = TwoModes();
    std::array<uint8_t, 256>& info = card.modes[1].info;
    info[offset] = uint8_t(value);
    info[offset + 1] = uint8_t(value >> 8);
    return card;
}

// 300 usable modes from 100h, 101h the program's own, loaded back from a capture file.
vpc::Card ThreeHundredModes() {
    std::vector<vpc::ModeRow> rows;
    for (int k = 0; k < 300; ++k) rows.push_back({uint16_t(0x100 + k), uint16_t(320 + k), 200, 8});
    rows[1] = {0x101, 640, 480, 8};
    vpc::Card card = vpc::CardFromModes(rows);
    std::string path = testing_support::ScratchDir() + "/300.vbe";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(card.controller.data()), 512);
    for (const vpc::CardMode& m : card.modes) {
        const char number[2] = {char(m.number & 0xFF), char(m.number >> 8)};
        out.write(number, 2);
        out.write(reinterpret_cast<const char*>(m.info.data()), 256);
    }
    out.close();
    return vpc::LoadCard(path);
}

// The photo holds the screen as it was shown, bottom row first.
void ExpectPhotoOfTheModeList(const faults::Outcome& run) {
    ASSERT_GE(run.screens.size(), 2u);
    const vpc::Screen& list = run.screens[1];
    std::string photo = run.Photo();
    ASSERT_EQ(photo.size(), PHOTO_BYTES);
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(0, std::memcmp(&photo[1078 + size_t(479 - y) * 640], &list.indices[size_t(y) * 640], 640))
            << "row " << y;
}

struct CardFault {
    const char* name;
    std::function<vpc::Card()> card;
    std::function<void(const faults::Outcome&)> check;  // beyond a normal end with a whole photo
};

}  // namespace

TEST(CardFaults, TheProgramRunsToItsNormalEnd) {
    faults::Outcome plain = faults::RunUnderFault(TwoModes(), faults::PHOTO_KEYS);
    const CardFault cases[] = {
        {"300 modes: the first 155 are listed, all are counted", ThreeHundredModes,
         [](const faults::Outcome& run) {
             ASSERT_GE(run.screens.size(), 2u);
             EXPECT_EQ(ReadCodes(16, 450, 15, run.screens[1]), "die ersten 155 Modi von  300 vorhandenen");
             EXPECT_EQ(ReadCodes(15 + 124 * 4, 45 + 13 * 30, 37, run.screens[1], 4), " 474");  // entry 154
         }},
        {"granularity 0: addressed as 64 KB", [] { return With101Word(GRANULARITY, 0); },
         [&](const faults::Outcome& run) { EXPECT_EQ(run.Photo(), plain.Photo()); }},
        {"granularity 3: addressed as 64 KB, the windows overlap", [] { return With101Word(GRANULARITY, 3); },
         [](const faults::Outcome& run) { EXPECT_EQ(run.Photo().size(), PHOTO_BYTES); }},
        {"granularity 128: addressed as 64 KB, every other 64 KB used", [] { return With101Word(GRANULARITY, 128); },
         [&](const faults::Outcome& run) { EXPECT_EQ(run.Photo(), plain.Photo()); }},
        {"XResolution 65535 in a listed mode: its leading four digits",
         [] {
             return vpc::CardFromModes({{0x100, 640, 400, 8}, {0x101, 640, 480, 8}, {0x150, 65535, 65535, 32}});
         },
         [](const faults::Outcome& run) {
             ASSERT_GE(run.screens.size(), 2u);
             const vpc::Screen& list = run.screens[1];
             EXPECT_EQ(ReadCodes(15 + 248, 45, 37, list, 4), "6553");
             EXPECT_EQ(ReadCodes(15 + 248 + 35, 45, 37, list, 4), "6553");
             EXPECT_EQ(ReadCodes(15 + 248 + 70, 45, 37, list, 2), "32");
             EXPECT_EQ(ReadCodes(15 + 248 + 89, 45, 37, list, 3), "150");
         }},
        {"BytesPerScanLine 0: every row is the first", [] { return With101Word(BYTES_PER_SCAN_LINE, 0); },
         ExpectPhotoOfTheModeList},
        {"BytesPerScanLine 600, less than the width: rows overlap",
         [] { return With101Word(BYTES_PER_SCAN_LINE, 600); }, ExpectPhotoOfTheModeList},
        {"256 KB for a mode of 300 KB: the window position past the end is refused", [] { return TwoModes(256); },
         [](const faults::Outcome& run) { EXPECT_EQ(run.Photo().size(), PHOTO_BYTES); }},
    };
    for (const CardFault& c : cases) {
        SCOPED_TRACE(c.name);
        faults::Outcome run = faults::RunUnderFault(c.card(), faults::PHOTO_KEYS);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text, "");
        EXPECT_EQ(run.textColumns, 80);
        EXPECT_EQ(run.screens.size(), 4u);  // the notice's pause too; odd addressing may hide its window
        c.check(run);
    }
}
