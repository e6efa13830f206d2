// A fresh machine and a program run on it.
#include <gtest/gtest.h>

#include "platform/host/virtual_pc.h"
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
    EXPECT_EQ(vpc::runProgram(vpc::cardNoVbe(), options), 1);
    EXPECT_EQ(vpc::textOutput(), "VESA not supported\r\n");
    fakeProgram = nullptr;
}
