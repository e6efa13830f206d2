// The VBE functions beyond the mode set and the window: 4F04h, 4F06h-4F0Ah, the linear frame
// buffer, the window function, on the working cards and on the faulty ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/vpc/int10_call.h"

namespace {

constexpr int ANY = -1;

std::vector<uint8_t> ModeBlock(uint16_t mode) {
    std::vector<uint8_t> block(256);
    Call(0x4F01, 0, mode, 0, block.data(), 256);
    return block;
}

uint32_t PhysBase(uint16_t mode) { return ReadLe32(ModeBlock(mode).data() + 0x28); }

// One call on a card with mode 101h (640 x 480 x 8) set, 4101h on the linear cards.
struct RegisterCase {
    const char* card;
    uint16_t ax, bx, cx, dx;
    int outAx, outBx, outCx, outDx;
};

// clang-format off
constexpr RegisterCase REGISTER_CASES[] = {
//   card             ax      bx      cx      dx      -> ax      bx      cx     dx
    // 4F06h: get, set in pixels and bytes (to the next whole pixel), maximum, too long or short.
    {"default",       0x4F06, 0x0001, 0,      0,         0x004F, 640,    640,   6553},
    {"default",       0x4F06, 0x0000, 1000,   0,         0x004F, 1000,   1000,  4194},
    {"default",       0x4F06, 0x0002, 1024,   0,         0x004F, 1024,   1024,  4096},
    {"default",       0x4F06, 0x0003, 0,      0,         0x004F, 8738,   8738,  ANY},
    {"default",       0x4F06, 0x0000, 9000,   0,         0x014F, ANY,   ANY,  ANY},
    {"default",       0x4F06, 0x0000, 639,    0,         0x014F, ANY,   ANY,  ANY},
    {"default",       0x4F06, 0x0004, 0,      0,         0x014F, ANY,   ANY,  ANY},
    {"pitch-ignored", 0x4F06, 0x0000, 1000,   0,         0x004F, 1000,   1000,  ANY},
    // 4F07h: set and get; a start that would show past the memory's end; VBE 3.0 flip.
    {"default",       0x4F07, 0x0000, 8,      480,       0x004F, ANY,   ANY,  ANY},
    {"default",       0x4F07, 0x0000, 0,      6074,      0x014F, ANY,   ANY,  ANY},
    {"default",       0x4F07, 0x0001, 0,      0,         0x004F, 0,      0,     0},
    {"default",       0x4F07, 0x0002, 0,      0,         0x014F, ANY,   ANY,  ANY},
    {"vbe3",          0x4F07, 0x0004, 0,      0,         0x004F, ANY,   0,     ANY},
    {"vbe3",          0x4F07, 0x0003, 0,      0,         0x014F, ANY,   ANY,  ANY},
    // 4F08h: a fixed DAC refuses; one that switches takes 8, and 6 below 8; dac8=no stays at 6.
    {"default",       0x4F08, 0x0800, 0,      0,         0x014F, 0x0600, ANY,  ANY},
    {"default",       0x4F08, 0x0001, 0,      0,         0x004F, 0x0600, ANY,  ANY},
    {"vbe3",          0x4F08, 0x0800, 0,      0,         0x004F, 0x0800, ANY,  ANY},
    {"vbe3",          0x4F08, 0x0700, 0,      0,         0x004F, 0x0600, ANY,  ANY},
    {"dac-broken",    0x4F08, 0x0800, 0,      0,         0x004F, 0x0600, ANY,  ANY},
    // 4F09h without a table to read, and on a VBE 1.2 card; the secondary palette.
    {"vbe12",         0x4F09, 0x0001, 1,      0,         0x014F, ANY,   ANY,  ANY},
    {"default",       0x4F09, 0x0002, 1,      0,         0x014F, ANY,   ANY,  ANY},
    // 4F0Ah: the table's length; none on VBE 1.2.
    {"default",       0x4F0A, 0x0000, 0,      0,         0x004F, ANY,   19,    ANY},
    {"vbe12",         0x4F0A, 0x0000, 0,      0,         0x014F, ANY,   ANY,  ANY},
    // 4F04h: sizes in 64-byte blocks; no states, unknown states.
    {"default",       0x4F04, 0,      0x000F, 0x0000,    0x004F, 14,     ANY,  ANY},
    {"default",       0x4F04, 0,      0x0004, 0x0000,    0x004F, 13,     ANY,  ANY},
    {"default",       0x4F04, 0,      0x0001, 0x0000,    0x004F, 1,      ANY,  ANY},
    {"default",       0x4F04, 0,      0x0000, 0x0000,    0x014F, ANY,   ANY,  ANY},
    {"default",       0x4F04, 0,      0x0010, 0x0000,    0x014F, ANY,   ANY,  ANY},
    // 4F02h with bit 14: only where the block has a linear frame buffer.
    {"default",       0x4F02, 0x4101, 0,      0,         0x014F, ANY,   ANY,  ANY},
    {"vbe3",          0x4F02, 0x4102, 0,      0,         0x014F, ANY,   ANY,  ANY},
    {"vbe3",          0x4F02, 0x4112, 0,      0,         0x004F, ANY,   ANY,  ANY},
    {"lfb-broken",    0x4F02, 0x4112, 0,      0,         0x004F, ANY,   ANY,  ANY},
};
// clang-format on

TEST(VbeFunctions, AnswerAtTheRegisterLevel) {
    for (const RegisterCase& c : REGISTER_CASES) {
        SCOPED_TRACE(std::string(c.card) + " AX=" + std::to_string(c.ax) + " BX=" + std::to_string(c.bx) +
                     " CX=" + std::to_string(c.cx));
        vpc::Card card = vpc::LoadCard(c.card);
        vpc::Reset(card, {});
        ASSERT_EQ(Call(0x4F02, 0x0101).ax, 0x004F);
        pc::Regs r = Call(c.ax, c.bx, c.cx, c.dx);
        EXPECT_EQ(r.ax, c.outAx);
        if (c.outBx != ANY) {
            EXPECT_EQ(r.bx, c.outBx);
        }
        if (c.outCx != ANY) {
            EXPECT_EQ(r.cx, c.outCx);
        }
        if (c.outDx != ANY) {
            EXPECT_EQ(r.dx, c.outDx);
        }
    }
}

TEST(VbeFunctions, FailInTextModes) {
    vpc::Reset(vpc::DefaultCard(), {});
    EXPECT_EQ(Call(0x4F06, 0x0001).ax, 0x034F);
    EXPECT_EQ(Call(0x4F07, 0x0000).ax, 0x034F);
}

// A pixel put at row 1 of the longer line, and the scrolled start, are what the display shows.
TEST(VbeScanOut, TheDisplayFollowsPitchAndStart) {
    vpc::Reset(vpc::DefaultCard(), {});
    Call(0x4F02, 0x0101);
    ASSERT_EQ(Call(0x4F06, 0x0000, 1024).ax, 0x004F);
    vpc::VideoMemory()[1024 + 5] = 7;
    EXPECT_EQ(vpc::VisibleScreen().indices[640 + 5], 7);
    EXPECT_EQ(Call(0x4F06, 0x0001).bx, 1024);
    ASSERT_EQ(Call(0x4F07, 0x0000, 4, 1).ax, 0x004F);
    EXPECT_EQ(vpc::VisibleScreen().indices[1], 7);
    pc::Regs get = Call(0x4F07, 0x0001);
    EXPECT_EQ(get.cx, 4);
    EXPECT_EQ(get.dx, 1);
    // A mode set puts both back.
    Call(0x4F02, 0x0101);
    EXPECT_EQ(Call(0x4F06, 0x0001).bx, 640);
    EXPECT_EQ(Call(0x4F07, 0x0001).dx, 0);
}

TEST(VbeScanOut, IgnoringCardsAcceptAndChangeNothing) {
    for (const char* name : {"pitch-ignored", "start-ignored"}) {
        SCOPED_TRACE(name);
        vpc::Reset(vpc::LoadCard(name), {});
        Call(0x4F02, 0x0101);
        vpc::VideoMemory()[640 + 5] = 7;
        EXPECT_EQ(Call(0x4F06, 0x0000, 1024).ax, 0x004F);
        EXPECT_EQ(Call(0x4F07, 0x0000, 0, 1).ax, 0x004F);
        bool pitchKept = std::string(name) == "pitch-ignored";
        EXPECT_EQ(Call(0x4F06, 0x0001).bx, pitchKept ? 640 : 1024);
        EXPECT_EQ(Call(0x4F07, 0x0001).dx, pitchKept ? 1 : 0);
    }
}

// VBE 3.0: a flip to page 1 (307200 bytes in, past what CX holds) shows it and reports it done.
TEST(VbeScanOut, ScheduledFlipTakesTheWholeEcx) {
    vpc::Reset(vpc::CardVbe3(), {});
    Call(0x4F02, 0x0101);
    EXPECT_EQ(Call(0x4F07, 0x0004).cx, 0);
    vpc::VideoMemory()[307200] = 9;
    pc::Regs r{};
    r.ax = 0x4F07;
    r.bx = 0x0002;
    r.cx = static_cast<uint16_t>(307200);
    r.cxHigh = 307200 >> 16;
    pc::Int10(r, nullptr, 0);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(vpc::VisibleScreen().indices[0], 9);
    EXPECT_EQ(Call(0x4F07, 0x0004).cx, 1);
    EXPECT_EQ(Call(0x4F07, 0x0001).dx, 480);
}

// Written through the frame buffer, read through the window at the same offset, and back.
TEST(LinearFrameBuffer, AgreesWithTheBankedWindow) {
    vpc::Reset(vpc::CardVbe3(), {});
    ASSERT_EQ(Call(0x4F02, 0x4112).ax, 0x004F);
    uint32_t base = PhysBase(0x112);
    EXPECT_EQ(base, 0xE0000000u);
    const uint8_t pattern[4] = {1, 2, 3, 4};
    ASSERT_EQ(pc::ExtendedWrite(base + 0x10000 - 2, pattern, 4), 0);
    uint8_t seen[2];
    pc::FarRead(0xA000, 0xFFFE, seen, 2);
    EXPECT_EQ(seen[0], 1);
    Call(0x4F05, 0, 0, 1);
    pc::FarRead(0xA000, 0, seen, 2);
    EXPECT_EQ(seen[1], 4);
    pc::FarWrite(0xA000, 0x10, pattern, 4);
    uint8_t back[4] = {};
    ASSERT_EQ(pc::ExtendedRead(base + 0x10010, back, 4), 0);
    EXPECT_EQ(std::memcmp(back, pattern, 4), 0);
    pc::FillFlat(base + 0x20000, 0x5A, 3);
    EXPECT_EQ(vpc::VideoMemory()[0x20002], 0x5A);
    EXPECT_EQ(vpc::VideoMemory()[0x20003], 0);
    EXPECT_EQ(pc::ExtendedRead(base, back, 3), 1) << "an odd byte count is refused";
}

// Video memory the window never covered, written through the frame buffer, is
// cleared by the next mode set like everything else.
TEST(LinearFrameBuffer, AModeSetClearsWhatItWrote) {
    vpc::Reset(vpc::CardVbe3(), {});
    ASSERT_EQ(Call(0x4F02, 0x4112).ax, 0x004F);
    uint32_t base = PhysBase(0x112);
    const uint8_t pattern[2] = {7, 8};
    ASSERT_EQ(pc::ExtendedWrite(base + 0x30000, pattern, 2), 0);
    pc::FillFlat(base + 0x50000, 0x5A, 2);
    ASSERT_EQ(Call(0x4F02, 0x4112).ax, 0x004F);
    uint8_t back[2] = {1, 1};
    ASSERT_EQ(pc::ExtendedRead(base + 0x30000, back, 2), 0);
    EXPECT_EQ(back[0] | back[1], 0);
    ASSERT_EQ(pc::ExtendedRead(base + 0x50000, back, 2), 0);
    EXPECT_EQ(back[0] | back[1], 0);
}

TEST(LinearFrameBuffer, FaultsShowAsTheyWould) {
    struct Case {
        const char* faults;
        uint16_t setAx;
        int readback;  // what a byte written at PhysBasePtr + 0 reads back as; -1: not set
        int window;    // the video memory byte it landed in; -1: none
    };
    const Case cases[] = {
        {"", 0x004F, 0x11, 0},
        {"lfb=refused", 0x014F, -1, -1},
        {"lfb=broken", 0x004F, 0xFF, -1},
        {"lfb=shifted", 0x004F, 0x11, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        std::string profile =
            std::string("pixmora-card 1\nversion 3.0\nlfb E0000000\nmode 101 640 480 8\nfaults ") + c.faults + "\n";
        std::string path = ::testing::TempDir() + "lfb.card";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs(profile.c_str(), f);
        std::fclose(f);
        vpc::Card card = vpc::LoadCard(path);
        std::remove(path.c_str());
        vpc::Reset(card, {});
        EXPECT_EQ(Call(0x4F02, 0x4101).ax, c.setAx);
        if (c.readback < 0) continue;
        const uint8_t two[2] = {0x11, 0x22};
        pc::ExtendedWrite(0xE0000000, two, 2);
        uint8_t back[2] = {};
        pc::ExtendedRead(0xE0000000, back, 2);
        EXPECT_EQ(back[0], c.readback);
        for (uint32_t at : {0u, 0x10000u}) EXPECT_EQ(vpc::VideoMemory()[at] == 0x11, int(at) == c.window) << at;
    }
}

// Without bit 14 nothing answers at PhysBasePtr; the first megabyte is reached as real mode sees it.
TEST(LinearFrameBuffer, OnlyASetWithBit14MapsIt) {
    vpc::Reset(vpc::CardVbe3(), {});
    Call(0x4F02, 0x0112);
    uint8_t back[2] = {};
    EXPECT_EQ(pc::ExtendedRead(0xE0000000, back, 2), 0);
    EXPECT_EQ(back[0], 0xFF);
    const uint8_t two[2] = {0x33, 0x44};
    pc::ExtendedWrite(0x7000, two, 2);
    EXPECT_EQ(vpc::RealMemory()[0x7001], 0x44);
}

pc::Regs WindowFunction(const std::vector<uint8_t>& block, uint16_t dx) {
    pc::Regs r{};
    r.ax = 0x1234;
    r.dx = dx;
    pc::FarCallAt(ReadLe16(&block[0x0E]), ReadLe16(&block[0x0C]), r);
    return r;
}

TEST(WindowFunction, MovesTheWindowAs4F05hDoes) {
    vpc::Reset(vpc::DefaultCard(), {});
    Call(0x4F02, 0x0101);
    std::vector<uint8_t> block = ModeBlock(0x101);
    EXPECT_EQ(ReadLe16(&block[0x0E]), 0xC000);
    uint8_t code[8];
    pc::FarRead(ReadLe16(&block[0x0E]), ReadLe16(&block[0x0C]), code, sizeof code);
    const uint8_t expected[8] = {0x50, 0xB8, 0x05, 0x4F, 0xCD, 0x10, 0x58, 0xCB};
    EXPECT_EQ(std::memcmp(code, expected, 8), 0) << "push ax, mov ax 4F05h, int 10h, pop ax, retf";
    EXPECT_EQ(WindowFunction(block, 2).ax, 0x1234);
    EXPECT_EQ(vpc::WindowOffset(), 0x20000u);
}

// A captured BIOS's own window function (Bochs: C000:86B4h) moves the window too.
TEST(WindowFunction, ACapturedPointerIsTheBiossOwn) {
    vpc::Reset(vpc::LoadCard("bochs-vbe"), {});
    Call(0x4F02, 0x0101);
    std::vector<uint8_t> block = ModeBlock(0x101);
    Call(0x4F05, 0, 0, 3);
    uint32_t by4F05 = vpc::WindowOffset();
    Call(0x4F05, 0, 0, 0);
    WindowFunction(block, 3);
    EXPECT_NE(by4F05, 0u);
    EXPECT_EQ(vpc::WindowOffset(), by4F05);
}

TEST(WindowFunction, FaultyCards) {
    vpc::Reset(vpc::LoadCard("winfunc-null"), {});
    EXPECT_EQ(ReadLe32(ModeBlock(0x101).data() + 0x0C), 0u);
    vpc::Card inert = vpc::CardVbe3();
    inert.faults.winFunc = vpc::CardFaults::WinFunc::INERT;
    vpc::Reset(inert, {});
    Call(0x4F02, 0x0101);
    pc::Regs r{};
    r.dx = 1;
    pc::FarCallAt(0xC000, 0x0020, r);
    EXPECT_EQ(vpc::WindowOffset(), 0u);
}

TEST(DacWidth, EightBitsReachThePortsThePaletteAndTheScreen) {
    vpc::Reset(vpc::CardVbe3(), {});
    Call(0x4F02, 0x0101);
    ASSERT_EQ(Call(0x4F08, 0x0800).bx, 0x0800);
    pc::PortOut(0x3C8, 1);
    for (uint8_t v : {0xC8, 0x81, 0xFF}) pc::PortOut(0x3C9, v);
    pc::PortOut(0x3C7, 1);
    EXPECT_EQ(pc::PortIn(0x3C9), 0xC8);
    EXPECT_EQ(vpc::VisibleScreen().palette[3], 0xC8);
    uint8_t entry[4] = {};
    ASSERT_EQ(Call(0x4F09, 0x0001, 1, 1, entry, 4).ax, 0x004F);
    EXPECT_EQ(entry[0], 0xFF);  // blue, green, red
    EXPECT_EQ(entry[2], 0xC8);
    // A mode set puts the DAC back to 6 bits.
    Call(0x4F02, 0x0101);
    EXPECT_EQ(Call(0x4F08, 0x0001).bx, 0x0600);
}

TEST(PaletteData, SetsAndGetsEntriesAsThePortsSeeThem) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        vpc::Reset(vpc::LoadCard(ignored ? "dac-broken" : "default"), {});
        Call(0x4F02, 0x0101);
        uint8_t table[8] = {10, 20, 30, 0, 0x41, 0x42, 0x7F, 0};  // 7Fh keeps its 6 low bits
        EXPECT_EQ(Call(0x4F09, 0x0000, 2, 254, table, 8).ax, 0x004F);
        EXPECT_EQ(vpc::DacComponent(254, 0), ignored ? 0 : 30);
        EXPECT_EQ(vpc::DacComponent(255, 0), ignored ? 0 : 0x3F);
        EXPECT_EQ(Call(0x4F09, 0x0000, 3, 254, table, 12).ax, 0x014F) << "past entry 255";
        EXPECT_EQ(Call(0x4F09, 0x0000, 3, 0, table, 8).ax, 0x014F) << "past the caller's block";
    }
}

TEST(ProtectedModeTable, IsWellFormedInTheRom) {
    for (const char* name : {"default", "pm-malformed"}) {
        SCOPED_TRACE(name);
        vpc::Reset(vpc::LoadCard(name), {});
        pc::Regs r = Call(0x4F0A);
        ASSERT_EQ(r.ax, 0x004F);
        std::vector<uint8_t> table(r.cx);
        pc::FarRead(r.es, r.di, table.data(), r.cx);
        bool inside = true;
        for (int i = 0; i < 4; ++i) inside = inside && ReadLe16(&table[2 * i]) < table.size();
        EXPECT_EQ(inside, std::string(name) == "default");
        EXPECT_EQ(ReadLe16(&table[11]), 0x3C8);
        EXPECT_EQ(ReadLe16(&table[17]), 0xFFFF);
    }
}

// Save, change a DAC entry and the mode, restore: both come back (state-lost: neither).
TEST(VideoState, RestoresModeDacAndDisplay) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost);
        vpc::Reset(vpc::LoadCard(lost ? "state-lost" : "vbe3"), {});
        Call(0x4F02, 0x0101);
        Call(0x4F06, 0x0000, 800);
        pc::PortOut(0x3C8, 7);
        for (uint8_t v : {1, 2, 3}) pc::PortOut(0x3C9, v);
        uint16_t blocks = Call(0x4F04, 0, 0x000F, 0x0000).bx;
        std::vector<uint8_t> state(blocks * 64);
        ASSERT_EQ(Call(0x4F04, 0, 0x000F, 0x0001, state.data(), static_cast<uint16_t>(state.size())).ax, 0x004F);
        EXPECT_EQ(Call(0x4F04, 0, 0x000F, 0x0001, state.data(), 64).ax, 0x014F) << "a block too short";
        Call(0x4F02, 0x0100);
        EXPECT_EQ(Call(0x4F04, 0, 0x000F, 0x0002, state.data(), static_cast<uint16_t>(state.size())).ax, 0x004F);
        EXPECT_EQ(vpc::CurrentMode(), lost ? 0x100 : 0x101);
        EXPECT_EQ(vpc::DacComponent(7, 2), lost ? 42 : 3) << "entry 7 is grey after a mode set";
        EXPECT_EQ(Call(0x4F06, 0x0001).bx, lost ? 640 : 800);
    }
}

TEST(ImagePages, PagesWrongClaimsOneMoreThanFits) {
    for (const char* name : {"vbe3", "pages-wrong"}) {
        SCOPED_TRACE(name);
        vpc::Reset(vpc::LoadCard(name), {});
        std::vector<uint8_t> block = ModeBlock(0x112);  // 640 x 480 x 24: 921600 bytes, 4 in 4 MB
        int extra = std::string(name) == "pages-wrong" ? 1 : 0;
        EXPECT_EQ(block[0x1D], 3 + extra);
        EXPECT_EQ(block[0x34], 3 + extra);
        EXPECT_EQ(block[0x35], 3 + extra);
        EXPECT_EQ(ReadLe16(&block[0x32]), 1920);
    }
}

}  // namespace
