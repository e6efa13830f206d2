// A fresh machine and a program run on it.
#include <gtest/gtest.h>

#include "platform/vpc/virtual_pc.h"
#include "platform/pc.h"
#include "tests/vpc/fake_program.h"

TEST(Machine, StartsInTextModeWithTheClockAtNoon) {
    vpc::reset(vpc::defaultCard(), {});
    EXPECT_EQ(vpc::currentMode(), 3);
    EXPECT_EQ(vpc::textColumns(), 80);
    EXPECT_EQ(vpc::clockHundredths(), 12u * 360000);
    EXPECT_EQ(vpc::videoMemorySize(), 4u * 1024 * 1024);
}

TEST(Machine, RunProgramReturnsTheExitStatusAndKeepsTheText) {
    fakeProgram = [] {
        pc::textWrite("VESA not supported\r\n", 20);
        pc::exitProgram(1);
    };
    vpc::Options options;
    options.echoText = false;
    EXPECT_EQ(vpc::runProgram(vpc::cardNoVbe(), options, FakeProgram), 1);
    EXPECT_EQ(vpc::textOutput(), "VESA not supported\r\n");
    fakeProgram = nullptr;
}

TEST(Machine, MouseDriverRecordsHandlerMaskAndRanges) {
    vpc::Options options;
    vpc::reset(vpc::defaultCard(), options);
    EXPECT_TRUE(pc::mousePresent());
    pc::MouseWords words{};
    pc::mouseSetHandler(0x7F, &words);
    pc::mouseSetRange(0x07, 0, 640);
    pc::mouseSetRange(0x08, 0, 480);
    EXPECT_EQ(vpc::mouseEventMask(), 0x7F);
    EXPECT_EQ(vpc::mouseColumns().max, 640);
    EXPECT_EQ(vpc::mouseRows().max, 480);
    pc::mouseSetHandler(0, nullptr);
    EXPECT_EQ(vpc::mouseEventMask(), 0);
    options.mouse = false;
    vpc::reset(vpc::defaultCard(), options);
    EXPECT_FALSE(pc::mousePresent());
}

TEST(Machine, FarAccessCrossesIntoTheWindowAndWrapsAtOneMegabyte) {
    vpc::reset(vpc::defaultCard(), {});
    pc::Regs r{};
    r.ax = 0x4F02;
    r.bx = 0x101;
    pc::int10(r, nullptr, 0);
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    pc::farWrite(0x9FFF, 0x0000, bytes, 32);  // 16 bytes of RAM, then the window
    EXPECT_EQ(vpc::realMemory()[0x9FFFF], 16);
    EXPECT_EQ(vpc::videoMemory()[0], 17);
    EXPECT_EQ(vpc::videoMemory()[15], 32);
    pc::farWrite(0xFFFF, 0x0010, bytes, 4);  // linear 100000h is 0 on an 8086
    EXPECT_EQ(vpc::realMemory()[0], 1);
    uint8_t back[4] = {};
    pc::farRead(0x0000, 0x0000, back, 4);
    EXPECT_EQ(back[3], 4);
}
