// Card profile files: the text format, the binary capture, and the errors of broken files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/capture/capture_trailer.h"
#include "platform/little_endian.h"
#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

// Checks that vpc::LoadCard turns built-in names, text profiles and binary captures into the right
// card, and that it refuses broken files with a useful message. Each test writes its file through
// the fixture's Write and passes the returned path to LoadCard. The helpers below build captures
// byte by byte, so a test can spoil one detail of an otherwise good file. Results are read either
// from the raw VBE blocks by offset, or as a program would see them, with vpc::Reset followed by
// pc::Int10 and pc::FarRead. SetUp and TearDown surround each test, so no file carries over to the
// next.
class CardFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("pixmora-vpc-cards-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = (dir / name).string();
        // Binary mode keeps line ends and zero bytes as given. The temporary stream is closed at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path dir;
};

// A capture: controller block, then (number, ModeInfoBlock) entries.
std::string Capture(const vpc::Card& card, std::vector<uint16_t> numbers = {}) {
    // The explicit length matters: the block holds zero bytes, at which a plain C string would
    // end.
    std::string bytes(reinterpret_cast<const char*>(card.controller.data()), 512);
    for (size_t i = 0; i < card.modes.size(); ++i) {
        uint16_t n = i < numbers.size() ? numbers[i] : card.modes[i].number;
        // Low byte first, so 0x101 is written as 01 01 and 0x100 as 00 01.
        bytes += static_cast<char>(n & 0xFF);
        bytes += static_cast<char>(n >> 8);
        bytes.append(reinterpret_cast<const char*>(card.modes[i].info.data()), 256);
    }
    return bytes;
}

// The numbers ascend, as LoadCard demands of a capture; the tests that break this rule pass other
// numbers to Capture.
vpc::Card TwoModes() { return vpc::CardFromModes({{0x100, 640, 400, 8}, {0x101, 640, 480, 8}}); }

// A trailing block with these flags and one verdict (a pass) for each mode number.
std::string Trailer(uint8_t flags, std::vector<uint16_t> verdictModes, uint8_t edidState = EDID_NOT_ASKED) {
    CaptureTrailer t{};
    t.flags = flags;
    t.edidState = edidState;
    // The count is taken from the list, so the head always agrees with the verdicts that follow. A
    // mismatch made by a test is therefore one with the capture, not within the trailer.
    t.count = static_cast<uint16_t>(verdictModes.size());
    uint8_t block[TRAILER_HEAD_SIZE];
    PutTrailerHead(t, block);
    std::string bytes(reinterpret_cast<const char*>(block), TRAILER_HEAD_SIZE);
    for (uint16_t mode : verdictModes) {
        ModeVerdict v{};
        v.mode = mode;
        // The head's buffer is used again here, so VERDICT_SIZE must not exceed TRAILER_HEAD_SIZE.
        PutVerdict(v, block);
        bytes.append(reinterpret_cast<const char*>(block), VERDICT_SIZE);
    }
    return bytes;
}

TEST_F(CardFiles, BuiltInNames) {
    EXPECT_EQ(vpc::LoadCard("default").modes.size(), vpc::DefaultCard().modes.size());
    EXPECT_FALSE(vpc::LoadCard("novbe").hasVbe);
    // The major version is in the high byte, so 1.2 reads as 0x0102.
    EXPECT_EQ(vpc::LoadCard("vbe12").Version(), 0x0102);
}

TEST_F(CardFiles, TextProfile) {
    std::string path =
        Write("small.card", "pixmora-card 1\n"
                            "# a card with two modes\n"
                            "version 1.2\r\n"
                            "memory 4096\n"
                            "oem Tiny Card 512\n"
                            "\n"
                            "mode 100 640 400 8   # packed\n"
                            "mode 101h 640 480 8 model=3 attributes=1B granularity=4 window=32 pitch=700\n");
    vpc::Card card = vpc::LoadCard(path);
    EXPECT_EQ(card.Version(), 0x0102);
    // The memory line counts in KB, so 4096 means 4194304 bytes.
    EXPECT_EQ(card.MemoryBytes(), 4096u * 1024);
    ASSERT_EQ(card.modes.size(), 2u);
    const uint8_t* b = card.Find(0x101)->info.data();
    EXPECT_EQ(b[0x1B], 3);
    // attributes is read as hex, while the pitch of 700 below is decimal.
    EXPECT_EQ(ReadLe16(b + 0x00), 0x1B);
    EXPECT_EQ(ReadLe16(b + 0x04), 4);
    EXPECT_EQ(ReadLe16(b + 0x06), 32);
    EXPECT_EQ(ReadLe16(b + 0x10), 700);
    // This mode names no pitch, so it gets its width: 640 pixels of one byte each.
    EXPECT_EQ(ReadLe16(card.Find(0x100)->info.data() + 0x10), 640);

    // The string is fetched the way a program does it: function 4F00h fills the block, whose far
    // pointer at offset 6 holds the offset first and the segment second. FarRead takes them the
    // other way round.
    vpc::Reset(card, {});
    uint8_t block[512] = {};
    pc::Regs r{};
    r.ax = 0x4F00;
    pc::Int10(r, block, sizeof block);
    char oem[32] = {};
    // Reading one byte less than the array leaves its last zero in place, so the comparison below
    // always finds an end.
    pc::FarRead(ReadLe16(block + 8), ReadLe16(block + 6), oem, sizeof oem - 1);
    EXPECT_STREQ(oem, "Tiny Card 512");
}

// The linear frame buffer goes to the packed and direct modes only; the DAC
// line sets capabilities bit 0; faults in the blocks are written into them.
TEST_F(CardFiles, TextProfileHardwareAndFaults) {
    std::string path = Write("linear.card", "pixmora-card 1\n"
                                            "version 3.0\n"
                                            "lfb F0000000\n"
                                            "dac 8\n"
                                            "faults winfunc=null pages=wrong\n"
                                            "faults pitch=ignored\n"
                                            "mode 101 640 480 8\n"
                                            "mode 102 800 600 4\n");
    vpc::Card card = vpc::LoadCard(path);
    EXPECT_EQ(ReadLe32(card.controller.data() + 0x0A), 1u);
    const uint8_t* packed = card.Find(0x101)->info.data();
    const uint8_t* planar = card.Find(0x102)->info.data();
    // 0x9B is 0x1B with bit 7 added, the mark of a linear frame buffer. The 4-bit mode keeps 0x1B
    // and a zero address.
    EXPECT_EQ(ReadLe16(packed), 0x9B);
    EXPECT_EQ(ReadLe32(packed + 0x28), 0xF0000000u);
    EXPECT_EQ(ReadLe16(planar), 0x1B);
    EXPECT_EQ(ReadLe32(planar + 0x28), 0u);
    // Cleared by winfunc=null.
    EXPECT_EQ(ReadLe32(packed + 0x0C), 0u);
    // 13 pages take 3993600 of the 4194304 bytes, and a 14th would not fit.
    EXPECT_EQ(packed[0x1D], 13) << "4 MB hold 13 pages of 307200 bytes: 12 after the first, and the fault";
    // This fault stands on a second faults line, so the lines must add up rather than replace each
    // other. It is kept as a flag on the card, and lfb, which neither line names, stays at WORKS.
    EXPECT_TRUE(card.faults.pitchIgnored);
    EXPECT_EQ(card.faults.lfb, vpc::CardFaults::Lfb::WORKS);
}

TEST_F(CardFiles, CaptureRoundTripResolvesPointersIntoItsBlock) {
    vpc::Card original = TwoModes();
    std::string path = Write("real.vbe", Capture(original));
    vpc::Card card = vpc::LoadCard(path);
    ASSERT_EQ(card.modes.size(), 2u);
    EXPECT_EQ(card.modes[1].info, original.modes[1].info);

    vpc::Reset(card, {});
    uint8_t block[512] = {};
    pc::Regs r{};
    r.ax = 0x4F00;
    pc::Int10(r, block, sizeof block);
    // Room for the two mode numbers and the 0xFFFF that ends the list. It is read through the
    // pointer in the returned block, so the test fails if loading left that pointer aimed at the
    // wrong place.
    uint8_t list[6] = {};
    pc::FarRead(ReadLe16(block + 0x10), ReadLe16(block + 0x0E), list, sizeof list);
    EXPECT_EQ(ReadLe16(list), 0x100);
    EXPECT_EQ(ReadLe16(list + 2), 0x101);
    EXPECT_EQ(ReadLe16(list + 4), 0xFFFF);
}

TEST_F(CardFiles, CapturePointersOutsideTheBlockStayAsCaptured) {
    vpc::Card original = TwoModes();
    // Stored as in memory: offset 0x7000 first, then segment 0xC000, each low byte first. Only the
    // pointer's value is compared afterwards; the test does not read through it.
    const uint8_t far[4] = {0x00, 0x70, 0x00, 0xC0};  // C000:7000
    std::memcpy(original.controller.data() + 6, far, 4);
    vpc::Reset(vpc::LoadCard(Write("rom.vbe", Capture(original))), {});
    uint8_t block[512] = {};
    pc::Regs r{};
    r.ax = 0x4F00;
    pc::Int10(r, block, sizeof block);
    EXPECT_EQ(ReadLe16(block + 6), 0x7000);
    EXPECT_EQ(ReadLe16(block + 8), 0xC000);
}

TEST_F(CardFiles, BrokenProfilesNameTheFileAndTheProblem) {
    vpc::Card two = TwoModes();
    std::string noSignature = Capture(two);
    noSignature[0] = 'X';
    const std::string header = "pixmora-card 1\n";
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
    };
    const Case cases[] = {
        {"empty.vbe", "", "size 0 bytes"},
        {"short.vbe", std::string(511, 'V'), "size 511 bytes"},
        {"odd.vbe", Capture(two).substr(0, 512 + 258 + 100), "size 870 bytes"},
        {"nosig.vbe", noSignature, "no \"VESA\" signature"},
        {"order.vbe", Capture(two, {0x101, 0x100}), "mode 100h at offset 770 does not follow 101h"},
        {"repeat.vbe", Capture(two, {0x101, 0x101}), "does not follow 101h"},
        {"version.card", "pixmora-card 2\nmode 100 640 400 8\n", "line 1: the first line"},
        {"short.card", header + "mode 100 640\n", "line 2: mode 100h needs a width and height"},
        {"number.card", header + "mode 1G0 640 400 8\n", "line 2: mode number \"1G0\""},
        {"low.card", header + "mode 13 320 200 8\n", "mode number \"13\""},
        {"depth.card", header + "mode 100 640 400 33\n", "bits per pixel"},
        {"field.card", header + "mode 100 640 400 8 colour=4\n", "bad field \"colour=4\""},
        {"value.card", header + "mode 100 640 400 8 granularity=128\n", "bad field \"granularity=128\""},
        {"zero.card", header + "mode 100 640 400 8 granularity=0\n", "bad field \"granularity=0\""},
        {"order.card", header + "mode 101 640 480 8\nmode 100 640 400 8\n", "line 3: mode 100h does not follow 101h"},
        {"unknown.card", header + "frobnicate 3\n", "line 2: cannot understand"},
        {"memory.card", header + "memory 100\n", "line 2: cannot understand"},
        {"late.card", header + "mode 100 640 400 8\nmemory 512\n", "memory must come before"},
        {"fit.card", header + "memory 256\nmode 101 640 480 8\n", "needs 307200 bytes"},
        {"oem.card", header + "oem\n", "OEM string"},
        {"set.card", header + "mode 100 640 400 8 set=yes\n", "bad field \"set=yes\""},
        {"window.card", header + "mode 100 640 400 8 winA=x\n", "bad field \"winA=x\""},
        {"banks.card", header + "mode 100 640 400 8 banks=0\n", "bad field \"banks=0\""},
        {"monitor.card", header + "monitor pxm 1 1024 768\n", "line 2: a monitor line"},
        {"name.card", header + "monitor PXM 1 1024 768 A name far too long\n", "line 2: a monitor line"},
        {"fault.card", header + "faults lfb=gone\n", "line 2: unknown fault \"lfb=gone\""},
        {"lfb.card", header + "lfb 8000\n", "line 2: cannot understand"},
        {"top.card", header + "lfb FFFF0000\n", "passes the end of the 4 GB"},
        {"dac.card", header + "dac 7\n", "line 2: cannot understand"},
    };
    for (const Case& c : cases) {
        std::string path = Write(c.name, c.content);
        try {
            vpc::LoadCard(path);
            // Reached only if LoadCard did not throw. The failure is recorded and the loop goes
            // on, so one run shows every case that went wrong.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const vpc::CardError& e) {
            EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.problem), std::string::npos) << e.message;
        }
    }
}

// A trailing block that does not belong to the capture before it: its
// verdicts and warnings would be reported as this card's.
TEST_F(CardFiles, TrailingBlockMustMatchItsCapture) {
    std::string two = Capture(TwoModes());
    // The controller block alone: a capture with no modes.
    std::string none = two.substr(0, 512);
    const uint8_t tested = TRAILER_TESTED;
    struct Case {
        const char* name;
        std::string content;
        const char* problem;  // empty: accepted
    };
    // Verdicts must match the capture's modes in number and order, and messages count them from 1.
    // Flags and contents must also agree: verdicts need the tested flag, and an EDID state needs
    // the asked flag, in both directions. For flags.vbe the message gives the whole flag byte, the
    // added 80h included.
    const Case cases[] = {
        {"tested.vbe", two + Trailer(tested, {0x100, 0x101}), ""},
        {"edid.vbe", two + Trailer(TRAILER_EDID_ASKED, {}, EDID_NO_DDC), ""},
        {"escaped.vbe", two + Trailer(tested | TRAILER_ESCAPED, {0x100, 0x101}), ""},
        {"other-card.vbe", two + Trailer(tested, {0x100, 0x103}),
         "has verdict 2 for mode 103h, but the capture's mode 2 is 101h"},
        {"order.vbe", two + Trailer(tested, {0x101, 0x100}), "has verdict 1 for mode 101h"},
        {"fewer.vbe", two + Trailer(tested, {0x100}), "has 1 verdicts for the capture's 2 modes"},
        {"more.vbe", two + Trailer(tested, {0x100, 0x101, 0x102}), "has 3 verdicts for the capture's 2 modes"},
        {"no-modes.vbe", none + Trailer(tested, {0x100}), "has 1 verdicts for the capture's 0 modes"},
        {"untested.vbe", two + Trailer(0, {0x100, 0x101}), "has mode test verdicts or flags but no mode test"},
        {"escaped-untested.vbe", two + Trailer(TRAILER_ESCAPED, {}), "but no mode test"},
        {"cut.vbe", two + Trailer(tested | TRAILER_VERDICTS_CUT, {0x100, 0x101}), "says its verdicts are cut"},
        {"flags.vbe", two + Trailer(tested | 0x80, {0x100, 0x101}), "has flags 92h that VBEDUMP does not write"},
        {"edid-unasked.vbe", two + Trailer(0, {}, EDID_READ_FAILED), "an EDID state that its flags do not ask for"},
        {"edid-missing.vbe", two + Trailer(TRAILER_EDID_ASKED, {}), "an EDID state that its flags do not ask for"},
    };
    for (const Case& c : cases) {
        std::string path = Write(c.name, c.content);
        try {
            vpc::LoadCard(path);
            // For a case that should load, problem is empty and this passes; otherwise the failure
            // prints the message that was expected.
            EXPECT_STREQ(c.problem, "") << c.name << " was accepted";
        } catch (const vpc::CardError& e) {
            EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
            // An empty string is found in any message, so without this line a good file that was
            // refused would pass the check below.
            EXPECT_NE(std::string(c.problem), "") << e.message;
            EXPECT_NE(e.message.find(c.problem), std::string::npos) << e.message;
        }
    }
}

TEST_F(CardFiles, MissingFileOrDirectoryIsACardError) {
    // The directory needs its own case, as on some systems it can be opened like a file and only
    // reading it fails.
    for (std::string path : {(dir / "none.card").string(), dir.string()}) {
        EXPECT_THROW(vpc::LoadCard(path), vpc::CardError) << path;
    }
}

}  // namespace
