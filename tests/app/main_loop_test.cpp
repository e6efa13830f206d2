// The main loop driven headless: key dispatch, the automatic run and every time-out on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/core_reset.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole program against scripted keys and checks its exit status, the moment each timed
// wait began and the time of the end. RunWith gives every run a scratch directory and a fresh
// machine and collects the results in a ProgramRun. Times count from the program's start, so the
// gap between two neighbouring waits is how long the first one took. Some checks read the virtual
// machine directly, which still holds the state the last run left.
struct ProgramRun {
    int status;
    std::vector<uint32_t> waits;  // hundredths since start at which each timed wait began
    uint32_t end;                 // hundredths since start when the program ended
    std::string dir;
};

ProgramRun RunWith(const vpc::Card& card, const std::string& keys, bool fontsDir = true) {
    ProgramRun run;
    run.dir = testing_support::ScratchDir();
    // The directory alone is enough: it gets no font files here, and runs still end with status 0.
    // Without it the first font load ends the program with status 3.
    if (fontsDir) fs::create_directories(fs::path(run.dir) / "fonts");
    vpc::Options options;
    options.keys = keys;
    options.dosDir = run.dir;
    options.echoText = false;
    run.status = testing_support::RunFreshProgram(card, options);
    run.waits = vpc::TimedWaitStartTimes();
    // Adding a day before the modulo keeps the difference positive when the run passes midnight.
    run.end = (vpc::ClockHundredths() + 8640000 - options.clockStart) % 8640000;
    return run;
}

}  // namespace

TEST(MainLoop, KeysAndTimeOuts) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<uint32_t> waits;
        uint32_t end;
    } cases[] = {
        {"no key: menu 15 s, then mode list 20, photo 10, About 30 and 20", "", {0, 1500, 3500, 4500, 7500}, 9500},
        {"G: the menu waits 10 s afterwards", "G", {0, 1, 2001, 3001, 4001, 6001, 7001, 10001}, 12001},
        {"keys that are no menu keys start the menu's wait afresh",
         "1,Left,F12",
         {0, 1, 2, 3, 1503, 3503, 4503, 7503},
         9503},
        {"a key in the automatic run only shortens that pause", "16s,x", {0, 1500, 1600, 2600, 5600}, 7600},
        {"Esc inside a screen ends the pause, not the program", "F,Esc", {0, 1, 2, 1502, 3502, 4502, 7502}, 9502},
        {"pauses after screens by key use the time-out in force",
         "G,1s,x,1s,y,1s,S",
         {0, 1, 100, 200, 300, 1300, 2300, 4300, 5300, 8300},
         10300},
        {"A shows two pages, each with its pause", "a", {0, 1, 1501, 3001, 4501, 6501, 7501, 10501}, 12501},
        {"Z twice: the automatic run is on again", "Z,Z", {0, 1, 2, 1502, 3502, 4502, 7502}, 9502},
        {"Esc at the menu ends the program", "Esc", {0}, 1},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunWith(vpc::DefaultCard(), c.keys);
        EXPECT_EQ(run.status, 0) << c.name;
        // For G the menu's wait starts at 0 and the key ends it at 1. Two pauses of 20 s and 10 s
        // follow, up to 2001 and 3001; the menu then waits 10 s instead of 15, and the automatic
        // run takes over at 4001.
        EXPECT_EQ(run.waits, c.waits) << c.name;
        EXPECT_EQ(run.end, c.end) << c.name;
        EXPECT_EQ(vpc::TextColumns(), 80) << c.name;
        EXPECT_EQ(vpc::MouseEventMask(), 0) << c.name;
    }
}

TEST(MainLoop, TheAutomaticRunWritesThePhoto) {
    ProgramRun run = RunWith(vpc::DefaultCard(), "");
    // 54 bytes of BMP headers, 1024 for a palette of 256 entries and 307200 for 640 x 480 pixels
    // of one byte.
    EXPECT_EQ(fs::file_size(fs::path(run.dir) / "SCHIRM.BMP"), 308278u);
}

TEST(MainLoop, ZSwitchesTheAutomaticRunOff) {
    ProgramRun run = RunWith(vpc::DefaultCard(), "Z");
    EXPECT_EQ(run.status, vpc::EXIT_NO_KEYS);  // no wait can end by itself any more
    // The second wait begins at 1, as soon as Z is taken, and is the one the host has to break
    // off.
    EXPECT_EQ(run.waits, (std::vector<uint32_t>{0, 1}));
}

TEST(MainLoop, FatalEnds) {
    struct Case {
        const char* name;
        vpc::Card card;
        bool fontsDir;
        int status;
        std::string text;
        uint32_t end;
    } cases[] = {
        {"no VBE: the message, then at most 15 s for a key", vpc::CardNoVbe(), true, 1, "VESA not supported\r\n", 1500},
        {"no 640 x 480 x 8 mode", vpc::CardFromModes({{0x100, 640, 400, 8, 4, 0, 0, 0, 0}}), true, 2,
         "VESA: Mode not found\r\n", 0},
        {"no fonts directory: the first font load ends the program", vpc::DefaultCard(), false, 3,
         "Pfad nicht gefunden: fonts\\Square.fnt\r\n", 0},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunWith(c.card, "", c.fontsDir);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(vpc::TextOutput(), c.text) << c.name;
        // An end at 0 shows that the program quit without waiting for a key; only the run without
        // VBE waits.
        EXPECT_EQ(run.end, c.end) << c.name;
        EXPECT_EQ(vpc::TextColumns(), 80) << c.name;
    }
}

TEST(MainLoop, NoVbeWaitEndsEarlyOnAKey) {
    ProgramRun run = RunWith(vpc::CardNoVbe(), "2s,x");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.end, 200u);
}
