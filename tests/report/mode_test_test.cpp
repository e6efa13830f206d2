// VBEDUMP's mode test on the virtual PC's cards: the verdict of every mode, the warnings, Esc, text mode after.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "host/card_report_text.h"
#include "platform/vpc/vbe_layout.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"
#include "vbedump/edid.h"

namespace {

// The lines as `cut -d'|' -f1` leaves them, without CR and trailing blanks.
std::string Verdicts(const std::string& text) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "no CR LF: " << line;
        line = line.substr(0, line.find('|'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string TestModes(const vpc::Card& card, const std::string& keys = "") {
    vpc::Options options;
    options.keys = keys;
    int status = -1;
    std::string text = vpc::ModeTestTextOf(card, options, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vpc::CurrentMode(), 0x03) << "the test ends in text mode";
    return Verdicts(text);
}

// The part after the header: the verdict lines and the warnings.
std::string Body(const std::string& verdicts) { return verdicts.substr(verdicts.find("\n\n") + 2); }

vpc::Card WithWindows(vpc::Card card, uint8_t a, uint8_t b) {
    for (vpc::CardMode& mode : card.modes) {
        mode.info[vpc::vbe::WIN_A_ATTRIBUTES] = a;
        mode.info[vpc::vbe::WIN_B_ATTRIBUTES] = b;
        if (b) mode.info[vpc::vbe::WIN_B_SEGMENT + 1] = 0xA0;
    }
    return card;
}

vpc::Card WithVersion(vpc::Card card, uint16_t version) {
    card.controller[vpc::vbe::VERSION] = static_cast<uint8_t>(version);
    card.controller[vpc::vbe::VERSION + 1] = static_cast<uint8_t>(version >> 8);
    return card;
}

TEST(ModeTest, VerdictsOfTheHostCards) {
    struct Case {
        const char* name;
        vpc::Card card;
        const char* expected;
    };
    const Case cases[] = {
        {"liar", vpc::LoadCard("liar"),
         "100h  640x400x8      set ok, readback differs at bank 3, shown; no lfb\n"
         "101h  640x480x8      set ok, window ok, shown; winfunc ok, no lfb\n"
         "103h  800x600x8      set fails: 4F02h answers AX=014Fh\n"
         "105h  1024x768x8     set ok, window ok, shown; winfunc ok, no lfb\n"
         // Tried though its block needs more than the memory figure (as bochs-display,
         // 32 KB short, sets such modes): the verdict says what happened, the figure warns.
         "107h  1280x1024x8    set ok, 4F05h refuses bank 19; no lfb\n"
         "111h  640x480x16     set ok, window ok, shown; winfunc ok, no lfb\n"
         "\n"
         "Warnings\n"
         "  100h: banked window: readback differs at bank 3\n"
         "  103h: listed as supported, but set fails: 4F02h answers AX=014Fh\n"
         "  107h: banked window: 4F05h refuses bank 19\n"
         "  107h: needs 1280 KB, the card reports 1024 KB\n"},
        {"split-windows", vpc::LoadCard("split-windows"),
         "100h  640x400x8      set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
         "101h  640x480x8      set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
         "103h  800x600x8      set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
         "105h  1024x768x8     set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
         "111h  640x480x16     set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
         "\n"
         "Warnings\n"
         "  none\n"},
        // Fine granularity and a padded pitch are legal: the test must follow them.
        {"odd granularity",
         vpc::CardFromModes({{0x101, 640, 480, 8, 0, 0, 4},
                             {0x103, 800, 600, 8, 0, 0, 16, 64, 832},
                             {0x111, 640, 480, 16, 0, 0, 8, 32}},
                            1024),
         "101h  640x480x8      set ok, window ok, shown; winfunc ok, no lfb\n"
         "103h  800x600x8      set ok, window ok, shown; winfunc ok, no lfb\n"
         "111h  640x480x16     set ok, window ok, shown; winfunc ok, no lfb\n"
         "\n"
         "Warnings\n"
         "  none\n"},
        {"write-only window", WithWindows(vpc::CardFromModes({{0x101, 640, 480, 8}}), 0x05, 0),
         "101h  640x480x8      set ok, window not readable, shown; no lfb\n"
         "\n"
         "Warnings\n"
         "  101h: banked window: window not readable\n"},
        {"read-only window A, B writes", WithWindows(vpc::CardFromModes({{0x101, 640, 480, 8}}), 0x03, 0x05),
         "101h  640x480x8      set ok, window ok, written through B, shown; winfunc ok, no lfb\n"
         "\n"
         "Warnings\n"
         "  none\n"},
        // VBE 2.0 and later: bit 0 clear is one window that does not move (the ATI
        // SeaVGABIOS), tried where the page fits it; VBE 1.2: no window at all.
        {"window that does not move",
         WithVersion(WithWindows(vpc::CardFromModes({{0x10D, 320, 200, 8}, {0x101, 640, 480, 8}}), 0x06, 0), 0x0300),
         "101h  640x480x8      skipped: the window does not move and the page is larger\n"
         "10Dh  320x200x8      set ok, window ok, not relocatable, shown; winfunc one bank, no lfb\n"
         "\n"
         "Warnings\n"
         "  none\n"},
        {"VBE 1.2 window without bit 0",
         WithVersion(WithWindows(vpc::CardFromModes({{0x101, 640, 480, 8}}), 0x06, 0), 0x0102),
         "101h  640x480x8      skipped: no banked window\n"
         "\n"
         "Warnings\n"
         "  none\n"},
        {"skips",
         vpc::CardFromModes({{0x100, 640, 400, 8, 0, 0x1A},
                             {0x101, 640, 480, 8, 0, 0x5B},
                             {0x103, 800, 600, 8},
                             {0x303, 800, 600, 8}}),
         "100h  640x400x8      skipped: not supported (attribute bit 0 clear)\n"
         "101h  640x480x8      skipped: no banked window\n"
         "103h  800x600x8      set ok, window ok, shown; winfunc ok, no lfb\n"
         "303h  800x600x8      skipped: same answer as 103h\n"
         "\n"
         "Warnings\n"
         "  none\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(TestModes(c.card)), c.expected) << c.name;
}

// A profile file says the same faults in words.
TEST(ModeTest, ProfileFileTellsTheTruth) {
    std::string path = testing_support::ScratchDir() + "/faulty.card";
    std::ofstream(path) << "pixmora-card 1\n"
                           "memory 1024\n"
                           "mode 100 640 400 8 granularity=16 banks=64\n"
                           "mode 101 640 480 8 winA=w winB=r\n"
                           "mode 103 800 600 8 set=no\n"
                           "mode 105 1024 768 8 winA=w\n"
                           "monitor PXM 1701 1024 768 Pixmora 17\n";
    vpc::Card card = vpc::LoadCard(path);
    EXPECT_EQ(Body(TestModes(card)),
              "100h  640x400x8      set ok, readback differs at bank 3, shown; no lfb\n"
              "101h  640x480x8      set ok, window ok, read through B, shown; winfunc ok, no lfb\n"
              "103h  800x600x8      set fails: 4F02h answers AX=014Fh\n"
              "105h  1024x768x8     set ok, window not readable, shown; no lfb\n"
              "\n"
              "Warnings\n"
              "  100h: banked window: readback differs at bank 3\n"
              "  103h: listed as supported, but set fails: 4F02h answers AX=014Fh\n"
              "  105h: banked window: window not readable\n");
    ASSERT_EQ(card.edid.size(), 128u);
    EdidFacts monitor = DecodeEdid(card.edid.data());
    EXPECT_TRUE(monitor.usable);
    EXPECT_EQ(std::string(monitor.maker, 3), "PXM");
    EXPECT_EQ(monitor.preferredWidth, 1024);
    EXPECT_STREQ(monitor.name, "Pixmora 17");
}

TEST(ModeTest, EveryModeOfTheGoodCardsPasses) {
    for (const char* name : {"default", "vbe12", "dosbox-s3", "dosbox-nolfb", "dosbox-oldvbe"}) {
        std::string verdicts = TestModes(vpc::LoadCard(name));
        EXPECT_NE(verdicts.find(" 0 failed, 0 skipped\n"), std::string::npos) << name << "\n" << verdicts;
        EXPECT_NE(verdicts.find("Warnings\n  none\n"), std::string::npos) << name;
    }
}

// The captured SeaVGABIOS cards answer for their VGA modes: the std BIOS with 64 KB
// granularity, the Cirrus one with 16 KB and a window that 4F05h does not move there,
// so the VGA modes whose page passes 16 KB work only unmoved, as they do in QEMU.
TEST(ModeTest, CapturedVgaModesBankAsTheirBios) {
    std::string standard = TestModes(vpc::LoadCard("qemu-std"));
    EXPECT_NE(standard.find("013h  320x200x8      set ok, window ok, shown;"), std::string::npos) << standard;
    EXPECT_NE(standard.find("Warnings\n  none\n"), std::string::npos);
    std::string cirrus = TestModes(vpc::LoadCard("qemu-cirrus"));
    EXPECT_NE(cirrus.find("00Eh  640x200x4      set ok, window ok, shown; winfunc one bank, no lfb\n"),
              std::string::npos)
        << cirrus;
    EXPECT_NE(cirrus.find("101h  640x480x8      set ok, window ok, shown;"), std::string::npos);
    EXPECT_EQ(cirrus.substr(cirrus.find("Warnings\n")),
              "Warnings\n"
              "  010h: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)\n"
              "  012h: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)\n"
              "  013h: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)\n"
              "  06Ah: banked window: 4F05h answers, but the window does not move (the page fits it unmoved)\n");
    EXPECT_NE(
        cirrus.find(
            "013h  320x200x8      set ok, window ok unmoved, 4F05h does not move it, shown; no lfb for a VGA number\n"),
        std::string::npos)
        << cirrus;
    EXPECT_NE(cirrus.find(" 0 failed, "), std::string::npos) << "a warning, not a failure";
}

// The window function and the frame buffer of each way a card breaks them: WinFuncPtr must
// move the window as 4F05h does; the frame buffer is written at PhysBasePtr and read back
// there, then through the banked window and back. Each failure fails the mode and warns.
TEST(ModeTest, WindowFunctionAndFrameBufferFaultsFailTheMode) {
    struct Case {
        const char* faults;
        const char* checks;
        const char* warning;
    };
    const Case cases[] = {
        {"", "winfunc ok, lfb ok", nullptr},
        {"winfunc=null", "winfunc null, lfb ok", nullptr},
        {"winfunc=inert", "winfunc differs from 4F05h, lfb ok", "window function: winfunc differs from 4F05h"},
        {"lfb=refused", "winfunc ok, lfb set refused (14Fh)", "linear frame buffer: lfb set refused (14Fh)"},
        {"lfb=broken", "winfunc ok, lfb readback differs at 0h", "linear frame buffer: lfb readback differs at 0h"},
        {"lfb=shifted", "winfunc ok, lfb and window disagree at 0h",
         "linear frame buffer: lfb and window disagree at 0h"},
    };
    for (const Case& c : cases) {
        std::string path = testing_support::ScratchDir() + "/faulty.card";
        std::ofstream(path) << "pixmora-card 1\nmemory 1024\nmode 101 640 480 8\nlfb E0000000\n"
                            << (*c.faults ? std::string("faults ") + c.faults + "\n" : "");
        std::string body = Body(TestModes(vpc::LoadCard(path)));
        EXPECT_EQ(body.substr(0, body.find('\n')),
                  std::string("101h  640x480x8      set ok, window ok, shown; ") + c.checks)
            << c.faults;
        std::string warnings = c.warning ? std::string("  101h: ") + c.warning + "\n" : "  none\n";
        EXPECT_EQ(body.substr(body.find("Warnings\n") + 9), warnings) << c.faults;
    }
    // The planar modes of the faulty card have no frame buffer; the other 24 fail.
    EXPECT_NE(TestModes(vpc::LoadCard("lfb-broken")).find(" 27 modes: 3 passed, 24 failed, "), std::string::npos);
}

// Esc while the first mode is shown ends the test at once; the rest are listed as skipped.
TEST(ModeTest, EscEndsTheTestAtOnce) {
    std::string body = Body(TestModes(vpc::CardFromModes({{0x101, 640, 480, 8}, {0x103, 800, 600, 8}}), "500ms,Esc"));
    EXPECT_EQ(body, "101h  640x480x8      set ok, window ok, Esc; winfunc ok\n"
                    "103h  800x600x8      skipped: Esc ended the test\n"
                    "\n"
                    "Warnings\n"
                    "  none\n");
}

// What stays on screen for its second: a white frame (colour 15 of the
// default palette) and the mode's label in the ROM font, on black.
TEST(ModeTest, ShownPatternIsAFrameAndTheLabel) {
    auto pixel = [](int x, int y) { return vpc::VideoMemory()[y * 640 + x]; };
    std::string shown;
    vpc::Options options;
    options.pollHook = [&shown, &pixel] {
        if (vpc::CurrentMode() != 0x101 || !shown.empty()) return;
        for (uint16_t y = 0; y < 40; ++y) {
            for (uint16_t x = 0; x < 130; ++x) shown += pixel(x, y) == 15 ? '#' : '.';
            shown += '\n';
        }
        for (auto [x, y] : {std::pair{639, 0}, {0, 479}, {639, 479}, {1, 478}, {638, 1}, {320, 240}})
            shown += std::to_string(pixel(x, y)) + ' ';
    };
    int status = -1;
    vpc::ModeTestTextOf(vpc::CardFromModes({{0x101, 640, 480, 8}}), options, &status);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), "15 15 15 0 0 0 ") << "corners white, inside black";
    EXPECT_EQ(shown.substr(0, 131), std::string(130, '#') + "\n") << "the top row";
    size_t labelRows = 0, white = 0;
    for (size_t row = 16; row < 32; ++row) {
        std::string line = shown.substr(row * 131, 130);
        EXPECT_EQ(line[0], '#') << "the left edge, row " << row;
        EXPECT_EQ(line.find_first_of('#', 1) >= 16, true) << "the label starts at x 16, row " << row;
        size_t n = std::count(line.begin() + 1, line.end(), '#');
        white += n;
        labelRows += n > 0;
    }
    EXPECT_GE(labelRows, 10u) << "glyph rows of the 8 x 16 font";
    EXPECT_GT(white, 150u) << "\"640x480x8 101h\": thirteen glyphs\n" << shown;
}

TEST(ModeTest, HeaderCountsTheVerdicts) {
    std::string verdicts = TestModes(vpc::LoadCard("liar"));
    EXPECT_EQ(verdicts.substr(0, verdicts.find("\n\n")),
              "Pixmora mode test (VBEDUMP /TEST)\n"
              "VBE 2.0, 1024 KB, 6 modes: 3 passed, 3 failed, 0 skipped\n"
              "Measured, after each verdict: time of the mode set, write speed through\n"
              "the banks (rep stosd, MB/s of 1,000,000 bytes), one 4F05h bank switch;\n"
              "after ';' the window function's and the linear frame buffer's checks: one\n"
              "WinFuncPtr call, the write speed (flat stores in real mode, else by INT 15h\n"
              "AH=87h) over the page's first megabyte");
}

}  // namespace
