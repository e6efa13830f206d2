// The virtual clock, the key script and the end of runs in which no key can come.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/vpc/fake_program.h"

namespace {

// Checks the key script and the virtual clock together, since script keys fall due at times on
// that clock. Without a real clock, a KeyRead poll moves the time on by one hundredth of a second,
// so elapsed time can be computed exactly from the number of polls. Fresh resets the machine with
// a script and a start time, and PollKeys polls and notes when each key came. The script and clock
// parsers are tested alone, and the tests of endless waits run a small program body through
// RunFakeProgram to see its exit status.
struct Poll {
    uint32_t elapsed;  // hundredths since start when the key came
    uint8_t count, key0, key1;
};

// Polls until n keys have come (or a limit) and notes when each came.
std::vector<Poll> PollKeys(size_t n, uint32_t limit = 100000) {
    std::vector<Poll> got;
    uint32_t start = vpc::ClockHundredths();
    // The limit ends the loop when keys fail to come. The result can then be shorter than n, so
    // callers check its size before they index it.
    for (uint32_t i = 0; i < limit && got.size() < n; ++i) {
        uint8_t key[2] = {0xEE, 0xEE};
        uint8_t count = pc::KeyRead(key);
        // The clock is read after the poll and includes the hundredth it added, so a key that
        // comes at the very first poll is noted at 1.
        if (count) got.push_back({vpc::ClockHundredths() - start, count, key[0], count == 2 ? key[1] : uint8_t{0}});
    }
    return got;
}

// The clock counts hundredths since midnight. An hour has 360000 of them, so the default start is
// noon.
void Fresh(const std::string& keys, uint32_t clock = 12 * 360000) {
    vpc::Options options;
    options.keys = keys;
    options.clockStart = clock;
    vpc::Reset(vpc::DefaultCard(), options);
}

TEST(KeyScript, GoodScripts) {
    struct Case {
        const char* script;
        std::vector<vpc::ScriptKey> keys;
    };
    // Pauses add up into the time of the next key: 250ms and 3s make 25 + 300 = 325 hundredths. A
    // digit or an s alone is a key, and a pause at the end gives no entry. Keys without a
    // character have ascii 0 and are told apart by their scan code.
    const Case cases[] = {
        {"", {}},
        {"G,F", {{0, 'G', 0}, {0, 'F', 0}}},
        {"G,1s,x", {{0, 'G', 0}, {100, 'x', 0}}},
        {"250ms,3s,Esc", {{325, 27, 1}}},
        {"3,s,0ms", {{0, '3', 0}, {0, 's', 0}}},
        {" Enter , space ,TAB,Backspace", {{0, 13, 0x1C}, {0, 32, 0x39}, {0, 9, 0x0F}, {0, 8, 0x0E}}},
        {"Up,Down,Left,Right", {{0, 0, 0x48}, {0, 0, 0x50}, {0, 0, 0x4B}, {0, 0, 0x4D}}},
        {"Home,End,PgUp,PgDn,Ins,Del",
         {{0, 0, 0x47}, {0, 0, 0x4F}, {0, 0, 0x49}, {0, 0, 0x51}, {0, 0, 0x52}, {0, 0, 0x53}}},
        {"F1,F10,F11,F12", {{0, 0, 0x3B}, {0, 0, 0x44}, {0, 0, 0x85}, {0, 0, 0x86}}},
    };
    for (const Case& c : cases) {
        std::vector<vpc::ScriptKey> got = vpc::ParseKeyScript(c.script);
        ASSERT_EQ(got.size(), c.keys.size()) << c.script;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hundredths, c.keys[i].hundredths) << c.script << " key " << i;
            EXPECT_EQ(got[i].ascii, c.keys[i].ascii) << c.script << " key " << i;
            EXPECT_EQ(got[i].scan, c.keys[i].scan) << c.script << " key " << i;
        }
    }
}

TEST(KeyScript, BrokenScriptsNameTheToken) {
    // Tokens count from 1, and empty ones count too. 5ms is only half a hundredth, which the clock
    // cannot express. The limit of a day, 86400 s, holds for the sum: 43200 + 43201 goes over it
    // at the second token, which is the one named.
    const std::pair<const char*, const char*> cases[] = {
        {"G,", "token 2"},
        {",G", "token 1"},
        {"G,,F", "token 2"},
        {"Escape", "Escape"},
        {"F13", "F13"},
        {"3x", "3x"},
        {"1.5s", "1.5s"},
        {"5ms", "5ms"},
        {"-1s", "-1s"},
        {"GF", "GF"},
        // A pause too long is still a pause: the script then runs too long.
        {"99999999999s", "longer than a day at token 1"},
        {"G,86401s", "longer than a day at token 2"},
        {"86400010ms", "longer than a day at token 1"},
        {"43200s,43201s", "longer than a day at token 2"},
    };
    for (auto [script, named] : cases) {
        try {
            vpc::ParseKeyScript(script);
            ADD_FAILURE() << script << " was accepted";
        } catch (const vpc::KeyScriptError& e) {
            EXPECT_NE(e.message.find(named), std::string::npos) << script << ": " << e.message;
        }
    }
}

TEST(KeyScript, KeysTypedTogetherComeAtTheFirstPollsInOrder) {
    Fresh("G,F");
    std::vector<Poll> got = PollKeys(2);
    ASSERT_EQ(got.size(), 2u);
    // Both keys are due at once, but a poll hands over one key, so F has to wait for the second
    // poll.
    EXPECT_EQ(got[0].elapsed, 1u);
    EXPECT_EQ(got[0].key0, 'G');
    EXPECT_EQ(got[1].elapsed, 2u);
    EXPECT_EQ(got[1].key0, 'F');
}

TEST(KeyScript, APauseDelaysTheNextKeyOnTheVirtualClock) {
    Fresh("G,1s,x,Up");
    std::vector<Poll> got = PollKeys(3);
    ASSERT_EQ(got.size(), 3u);
    // The pause counts from when G was due, at 0, not from when it was read at 1; so x comes at
    // 100 and not at 101.
    EXPECT_EQ(got[1].elapsed, 100u);
    EXPECT_EQ(got[1].key0, 'x');
    // A key without a character arrives as two bytes, a zero and then the scan code.
    EXPECT_EQ(got[2].count, 2);
    EXPECT_EQ(got[2].key0, 0);
    EXPECT_EQ(got[2].key1, 0x48);
}

TEST(Clock, AdvancesOneHundredthPerPollAndNothingElse) {
    Fresh("", 12 * 360000);
    pc::ClockTime t = pc::TimeOfDay();
    EXPECT_EQ(t.hours, 12);
    EXPECT_EQ(t.hundredths, 0);
    pc::TimeOfDay();
    pc::TimedWaitStarts();
    // Neither asking for the time nor starting a wait moves the clock; a program that watches the
    // time without polling would wait for ever.
    EXPECT_EQ(vpc::ClockHundredths(), 12u * 360000);
    uint8_t key[2];
    for (int i = 0; i < 150; ++i) pc::KeyRead(key);
    t = pc::TimeOfDay();
    // 150 polls are 1.50 seconds.
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.hundredths, 50);
}

TEST(Clock, WrapsAtMidnight) {
    uint32_t start = 0;
    ASSERT_TRUE(vpc::ParseClock("23:59:59", start));
    Fresh("", start);
    uint8_t key[2];
    // One second is left before midnight, so 100 polls bring the clock to exactly 0 and not to
    // 24:00:00.
    for (int i = 0; i < 100; ++i) pc::KeyRead(key);
    EXPECT_EQ(vpc::ClockHundredths(), 0u);
    pc::KeyRead(key);
    pc::ClockTime t = pc::TimeOfDay();
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.hundredths, 1);
}

TEST(Clock, ParsesOnlyWellFormedTimes) {
    uint32_t t = 0;
    EXPECT_TRUE(vpc::ParseClock("00:00:00", t));
    EXPECT_EQ(t, 0u);
    EXPECT_TRUE(vpc::ParseClock("07:08:09", t));
    EXPECT_EQ(t, ((7u * 60 + 8) * 60 + 9) * 100);
    for (const char* bad :
         {"24:00:00", "12:60:00", "12:00:60", "1:00:00", "12:00", "12-00-00", "ab:cd:ef", "12:00:00 "})
        EXPECT_FALSE(vpc::ParseClock(bad, t)) << bad;
}

TEST(NoKeyCanCome, AWaitOfSixtySecondsAfterTheScriptEndsExitsWith125) {
    vpc::Options options;
    options.keys = "a,50s,b";
    auto threeWaits = [] {
        uint8_t key[2];
        for (int wait = 0; wait < 3; ++wait) {
            pc::TimedWaitStarts();
            // The third wait has no key to end it, so the way out is from inside KeyRead, which
            // ends the program with EXIT_NO_KEYS.
            while (!pc::KeyRead(key)) {}
        }
    };
    EXPECT_EQ(RunFakeProgram(vpc::DefaultCard(), options, threeWaits), vpc::EXIT_NO_KEYS);
    // a at once, b after 50 s, then one full minute of the third wait.
    EXPECT_EQ(vpc::ClockHundredths(), 12u * 360000 + 5000 + 6000);
}

TEST(NoKeyCanCome, WaitsShorterThanAMinuteGoOnForEver) {
    auto shortWaits = [] {
        uint8_t key[2];
        for (int wait = 0; wait < 100; ++wait) {
            pc::TimedWaitStarts();
            // 3000 polls are 30 seconds, and the hundred waits make 50 minutes without a key. The
            // program still reaches its own exit because each TimedWaitStarts begins the count of
            // sixty seconds anew.
            for (int poll = 0; poll < 3000; ++poll) pc::KeyRead(key);
        }
        pc::ExitProgram(0);
    };
    EXPECT_EQ(RunFakeProgram(vpc::DefaultCard(), {}, shortWaits), 0);
}

}  // namespace

namespace {

TEST(Clock, ARealClockReplacesThePollCount) {
    uint32_t now = 0;
    int polls = 0;
    vpc::Options options;
    options.keys = "a,2s,b";
    // The lambda refers to now, so the test moves time by assigning to it.
    options.realClock = [&now] { return now; };
    options.pollHook = [&polls] { ++polls; };
    vpc::Reset(vpc::DefaultCard(), options);
    uint8_t key[2];
    EXPECT_EQ(pc::KeyRead(key), 1);
    // Counting polls, b would have come within 200 of these; with the real clock standing still,
    // none brings it.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(pc::KeyRead(key), 0);
    now = 199;
    EXPECT_EQ(pc::TimeOfDay().hundredths, 99);
    EXPECT_EQ(pc::KeyRead(key), 0);
    now = 200;
    EXPECT_EQ(pc::KeyRead(key), 1);
    EXPECT_EQ(key[0], 'b');
    // The hook runs once for each KeyRead: 1 + 500 + 1 + 1 = 503. The TimeOfDay call in between
    // does not count.
    EXPECT_EQ(polls, 503);
    now = 100000;  // far past the script: a window's user may still type
    EXPECT_EQ(pc::KeyRead(key), 0);
}

}  // namespace
