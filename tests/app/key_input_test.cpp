// Timed key input on the virtual clock: one hundredth passes at every keyboard poll.
#include <gtest/gtest.h>

#include <string>

#include "app/key_input.h"
#include "app/settings.h"
#include "platform/pc.h"
#include "tests/support/core_reset.h"

namespace {

// Runs WaitKeyTimed on a fresh virtual machine and compares the key it returns and the hundredths
// it took. The tests go through Wait, which resets the machine, sets the time-out and the
// automatic run, and reads the clock on both sides of the call. The machine keeps its state
// afterwards, so a test can still look at the keyboard or the clock once Wait is back.
constexpr uint32_t NOON = 12 * 360000;

struct Result {
    std::string key;
    uint32_t waited;  // hundredths from the call to its return
};

Result Wait(const std::string& script, uint16_t timeout, int16_t run, uint32_t clockStart = NOON) {
    vpc::Options options;
    options.keys = script;
    options.clockStart = clockStart;
    testing_support::FreshMachine(vpc::DefaultCard(), options);
    SetKeyTimeout(timeout);
    // A fresh machine has the automatic run on, so only a run of 0 needs the toggle.
    if (run == 0) ToggleAutoRun();
    uint32_t before = vpc::ClockHundredths();
    Key key = WaitKeyTimed();
    uint32_t after = vpc::ClockHundredths();
    // The clock wraps at midnight, after 8640000 hundredths. From 8639500 to 1000 this gives 1500,
    // where a plain unsigned difference would underflow.
    uint32_t waited = (after + 8640000 - before) % 8640000;
    return {std::string(reinterpret_cast<const char*>(key.bytes), key.len), waited};
}

}  // namespace

TEST(WaitKeyTimed, KeysAndTimeOuts) {
    struct Case {
        const char* name;
        const char* script;
        uint16_t timeout;
        int16_t autoRun;
        std::string key;
        uint32_t waited;
    } cases[] = {
        {"no key: a reading equal to the sum is a time-out", "", 1500, 1, "-1", 1500},
        {"a key before the time-out", "3s,x", 1500, 1, "x", 300},
        {"a key typed ahead comes at the first poll", "q", 1500, 1, "q", 1},
        {"key and time-out in one poll: the time-out wins", "15s,x", 1500, 1, "-1", 1500},
        {"automatic run off: no time-out", "40s,Z", 1500, 0, "Z", 4000},
        {"an extended key is NUL and its scan code", "1s,Up", 1500, 0, std::string("\0\x48", 2), 100},
        {"the time-out in force is read", "", 3000, 1, "-1", 3000},
    };
    for (const Case& c : cases) {
        Result r = Wait(c.script, c.timeout, c.autoRun);
        EXPECT_EQ(r.key, c.key) << c.name;
        EXPECT_EQ(r.waited, c.waited) << c.name;
    }
}

TEST(WaitKeyTimed, TheKeyOfATimedOutPollIsTaken) {
    Wait("15s,x", 1500, 1);
    uint8_t key[2];
    // The x falls due in the very poll that times out. That poll has already taken it from the
    // keyboard, so it cannot reach a later wait.
    EXPECT_EQ(pc::KeyRead(key), 0);
}

TEST(WaitKeyTimed, AWaitAcrossMidnightLastsItsTime) {
    Result r = Wait("", 1500, 1, (23 * 3600 + 59 * 60 + 55) * 100);
    EXPECT_EQ(r.key, "-1");
    EXPECT_EQ(r.waited, 1500u);
    EXPECT_EQ(vpc::ClockHundredths(), 1000u);  // 00:00:10.00
}

TEST(WaitKeyTimed, WithoutKeysAndWithoutTheAutomaticRunTheHostEndsTheRun) {
    try {
        Wait("", 1500, 0);
        ADD_FAILURE() << "the wait returned";
    } catch (const vpc::ProgramExit& e) {
        EXPECT_EQ(e.status, vpc::EXIT_NO_KEYS);
    }
}
