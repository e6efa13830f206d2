// A fresh machine and a program run on it.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/vpc/fake_program.h"

// Checks the state of a machine after a reset and what programs can do on it: print and exit,
// register a mouse handler, and reach memory by segment and offset. The tests act through the pc::
// calls a program would use and look at the outcome through the vpc:: side, such as RealMemory and
// VideoMemory. A reset starts each test, directly or through RunFakeProgram, because the machine
// is shared by the whole process.
TEST(Machine, StartsInTextModeWithTheClockAtNoon) {
    vpc::Reset(vpc::DefaultCard(), {});
    EXPECT_EQ(vpc::CurrentMode(), 3);
    EXPECT_EQ(vpc::TextColumns(), 80);
    EXPECT_EQ(vpc::ClockHundredths(), 12u * 360000);
    EXPECT_EQ(vpc::VideoMemorySize(), 4u * 1024 * 1024);
}

TEST(Machine, RunProgramReturnsTheExitStatusAndKeepsTheText) {
    vpc::Options options;
    options.echoText = false;
    EXPECT_EQ(RunFakeProgram(vpc::CardNoVbe(), options,
                             [] {
                                 pc::TextWrite("VESA not supported\r\n", 20);
                                 pc::ExitProgram(1);
                             }),
              1);
    // The text can still be read after the program has ended, and turning the echo off does not
    // stop it from being recorded.
    EXPECT_EQ(vpc::TextOutput(), "VESA not supported\r\n");
}

TEST(Machine, MouseDriverRecordsHandlerMaskAndRanges) {
    vpc::Options options;
    vpc::Reset(vpc::DefaultCard(), options);
    EXPECT_TRUE(pc::MousePresent());
    pc::MouseWords words{};
    pc::MouseSetHandler(0x7F, &words);
    pc::MouseSetRange(0x07, 0, 640);
    pc::MouseSetRange(0x08, 0, 480);
    EXPECT_EQ(vpc::MouseEventMask(), 0x7F);
    EXPECT_EQ(vpc::MouseColumns().max, 640);
    EXPECT_EQ(vpc::MouseRows().max, 480);
    pc::MouseSetHandler(0, nullptr);
    EXPECT_EQ(vpc::MouseEventMask(), 0);
    options.mouse = false;
    // The changed option takes effect through this reset; the driver cannot be removed from a
    // running machine by editing options.
    vpc::Reset(vpc::DefaultCard(), options);
    EXPECT_FALSE(pc::MousePresent());
}

TEST(Machine, FarAccessCrossesIntoTheWindowAndWrapsAtOneMegabyte) {
    vpc::Reset(vpc::DefaultCard(), {});
    pc::Regs r{};
    // 4F02h is the VBE call that sets a mode. A graphics mode is needed first, so that the window
    // at A000h shows the start of video memory.
    r.ax = 0x4F02;
    r.bx = 0x101;
    pc::Int10(r, nullptr, 0);
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    // 9FFFh:0000h is linear 9FFF0h, so bytes 1 to 16 fill the RAM up to 9FFFFh. Byte 17 falls on
    // A0000h and lands at offset 0 of video memory.
    pc::FarWrite(0x9FFF, 0x0000, bytes, 32);  // 16 bytes of RAM, then the window
    EXPECT_EQ(vpc::RealMemory()[0x9FFFF], 16);
    EXPECT_EQ(vpc::VideoMemory()[0], 17);
    EXPECT_EQ(vpc::VideoMemory()[15], 32);
    pc::FarWrite(0xFFFF, 0x0010, bytes, 4);  // linear 100000h is 0 on an 8086
    EXPECT_EQ(vpc::RealMemory()[0], 1);
    uint8_t back[4] = {};
    // Reads the wrapped bytes back through segment 0, which shows that both addresses reach the
    // same memory.
    pc::FarRead(0x0000, 0x0000, back, 4);
    EXPECT_EQ(back[3], 4);
}

// The spare memory a program asks for lies in the running machine: asking keeps what it holds.
TEST(Machine, SpareSegmentKeepsMemoryAsItIs) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint16_t segment = pc::SpareSegment(0x800);
    ASSERT_NE(segment, 0);
    const uint8_t mark[2] = {0x5A, 0xA5};
    pc::FarWrite(segment, 0, mark, 2);
    // A second request has to return the same segment, so a program may ask again without losing
    // its data.
    EXPECT_EQ(pc::SpareSegment(0x800), segment);
    uint8_t back[2] = {};
    pc::FarRead(segment, 0, back, 2);
    EXPECT_EQ(back[0], 0x5A);
    EXPECT_EQ(back[1], 0xA5);
}
