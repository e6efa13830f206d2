// VBEDUMP.COM's run on the virtual PC: files, summary line, exit status, and its report equal to the host's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "host/card_report_text.h"
#include "platform/capture/capture_layout.h"
#include "platform/vpc/named_captures.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"
#include "vbedump/vbedump_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExitStatusOf;

struct DumpResult {
    int status;
    std::string dir, text;

    std::string File(const char* name) const {
        std::ifstream in(fs::path(dir) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Has(const char* name) const { return fs::exists(fs::path(dir) / name); }
};

DumpResult DumpOn(const vpc::Card& card, const std::function<void()>& before = {}, const std::string& tail = "") {
    DumpResult run{0, testing_support::ScratchDir(), ""};
    vpc::Options options;
    options.dosDir = run.dir;
    options.commandTail = tail;
    testing_support::FreshMachine(card, options);
    if (before) before();
    run.status = ExitStatusOf([] { RunVbeDump(); });
    run.text = vpc::TextOutput();
    return run;
}

TEST(VbeDumpRun, SummaryLineAndStatusByCard) {
    struct Case {
        const char* card;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        {"default", 0, "VBE 2.0, 4096 KB, 27 modes, 640x480x8: 101h\r\n"},
        {"vbe12", 0, "VBE 1.2, 1024 KB, 15 modes, 640x480x8: 101h\r\n"},
        {"dosbox-oldvbe", 0, "VBE 1.2, 2048 KB, 19 modes, 640x480x8: 101h\r\n"},
        {"novbe", 1, "VESA not supported\r\n"},
    };
    for (const Case& c : cases) {
        DumpResult run = DumpOn(vpc::LoadCard(c.card));
        EXPECT_EQ(run.status, c.status) << c.card;
        EXPECT_EQ(run.text, c.summary) << c.card;
        EXPECT_EQ(run.Has("VBEDUMP.BIN"), c.status != 1) << c.card << ": no files without VBE";
        EXPECT_EQ(run.Has("VBEINFO.TXT"), c.status != 1) << c.card;
    }
    DumpResult without = DumpOn(vpc::CardFromModes({{0x101, 640, 480, 16}, {0x103, 800, 600, 8}}));
    EXPECT_EQ(without.status, 2);
    EXPECT_EQ(without.text, "VBE 2.0, 4096 KB, 2 modes, 640x480x8: none\r\n");
}

// The report VBEDUMP writes is the host's report of the capture it wrote.
TEST(VbeDumpRun, ReportEqualsTheHostReportOfItsCapture) {
    for (const char* name :
         {"default", "vbe12", "dosbox-s3", "dosbox-nolfb", "dosbox-oldvbe", "qemu-std", "bochs-vbe", "bochs-cirrus"}) {
        DumpResult run = DumpOn(vpc::LoadCard(name));
        std::string capture = (fs::path(run.dir) / "VBEDUMP.BIN").string();
        EXPECT_EQ(run.File("VBEINFO.TXT"), vpc::CardReport(vpc::LoadCard(capture))) << name;
    }
}

// A capture made by VBEDUMP is already self-contained: dumping it again on
// the virtual PC gives the same bytes, which also shows that the virtual
// BIOS answers every mode number as DOSBox's, QEMU's and Bochs' did. Only the
// note that the BIOS built its mode list in the caller's block stays clear:
// the virtual PC hands out the list from its ROM.
TEST(VbeDumpRun, CapturesReplayToThemselves) {
    for (const char* name : {"dosbox-s3", "dosbox-nolfb", "dosbox-oldvbe", "qemu-std", "qemu-cirrus", "qemu-vmware",
                             "qemu-qxl", "bochs-vbe", "bochs-cirrus"}) {
        DumpResult run = DumpOn(vpc::LoadCard(name));
        std::string expected = *vpc::NamedCapture(name);
        expected[capture::NOTE_FLAGS] =
            static_cast<char>(expected[capture::NOTE_FLAGS] & ~capture::NOTE_LIST_IN_CALLER_BUFFER);
        EXPECT_TRUE(run.File("VBEDUMP.BIN") == expected) << name;
    }
}

// A list outside the block is copied into it: at most 110 modes, the note
// keeping how many there were.
TEST(VbeDumpRun, LongListOutsideTheBlockIsCutAt110) {
    vpc::Card card = vpc::LoadCard("default");
    constexpr uint16_t SEGMENT = 0x9000, OFFSET = 0x0100;
    card.controller[0x0E] = OFFSET & 0xFF;
    card.controller[0x0F] = OFFSET >> 8;
    card.controller[0x10] = SEGMENT & 0xFF;
    card.controller[0x11] = SEGMENT >> 8;
    DumpResult run = DumpOn(card, [] {
        uint8_t* list = vpc::RealMemory() + (uint32_t{SEGMENT} << 4) + OFFSET;
        for (int i = 0; i < 130; ++i) {
            list[2 * i] = static_cast<uint8_t>(0x100 + i);
            list[2 * i + 1] = static_cast<uint8_t>((0x100 + i) >> 8);
        }
        list[260] = list[261] = 0xFF;
    });
    std::string bin = run.File("VBEDUMP.BIN");
    ASSERT_GE(bin.size(), 512u);
    EXPECT_EQ(bin.substr(0x0E, 4), std::string("\x22\0\0\0", 4));
    EXPECT_EQ(uint8_t(bin[0x22 + 2 * 109]), 0x6D) << "the 110th mode, 16Dh, is kept";
    EXPECT_EQ(bin.substr(0x22 + 2 * 110, 2), "\xFF\xFF");
    EXPECT_NE(run.File("VBEINFO.TXT")
                  .find("  the controller's mode list is too long: 130 modes, the capture keeps the first 110\r\n"),
              std::string::npos);
}

// /TEST writes the host's VBETEST.TXT and keeps the verdicts in the capture,
// whose report then lists them and warns of the failures.
TEST(VbeDumpRun, ModeTestGoesIntoItsFileTheCaptureAndTheReport) {
    vpc::Card liar = vpc::LoadCard("liar");
    DumpResult run = DumpOn(liar, {}, " /test");
    EXPECT_EQ(run.status, 5) << "a mode failed";
    EXPECT_EQ(vpc::CurrentMode(), 0x03);
    EXPECT_EQ(run.text, "Mode test: 3 passed, 3 failed, 0 skipped\r\nVBE 2.0, 1024 KB, 6 modes, 640x480x8: 101h\r\n");
    int status = -1;
    EXPECT_EQ(run.File("VBETEST.TXT"), vpc::ModeTestTextOf(liar, {}, &status));
    std::string capture = (fs::path(run.dir) / "VBEDUMP.BIN").string();
    std::string report = vpc::CardReport(vpc::LoadCard(capture));
    EXPECT_EQ(run.File("VBEINFO.TXT"), report);
    EXPECT_NE(report.find("\r\nMode test (VBEDUMP /TEST)\r\n100h  640x400x8      set ok, readback differs at bank 3"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\n  103h: listed as supported, but set fails: 4F02h answers AX=014Fh\r\n"),
              std::string::npos);
}

// VBETEST.TXT holds every mode however many answer; the capture's trailing
// block keeps the first 120, and the report says so.
TEST(VbeDumpRun, ModeTestFileHoldsMoreModesThanTheCaptureKeeps) {
    std::vector<vpc::ModeRow> rows = {{0x101, 640, 480, 8}};
    for (uint16_t i = 1; i < 170; ++i)
        rows.push_back({static_cast<uint16_t>(0x101 + i), static_cast<uint16_t>(320 + 8 * i), 200, 8});
    vpc::Card many = vpc::CardFromModes(rows);
    DumpResult run = DumpOn(many, {}, "/TEST");
    EXPECT_EQ(run.status, 0) << "every mode passed";
    std::string text = run.File("VBETEST.TXT");
    EXPECT_NE(text.find(", 170 modes: 170 passed, 0 failed, 0 skipped\r\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\r\n1AAh  1672x200x8     set ok, window ok, shown"), std::string::npos);
    int status = -1;
    EXPECT_EQ(text, vpc::ModeTestTextOf(many, {}, &status));
    EXPECT_FALSE(run.Has("VBETEST.$$1") || run.Has("VBETEST.$$2")) << "the pieces are removed";
    EXPECT_NE(run.File("VBEINFO.TXT").find("(more modes were tested; the capture keeps the first 120)"),
              std::string::npos);
}

TEST(VbeDumpRun, UsageAndUnknownOptions) {
    struct Case {
        const char* tail;
        int status;
        const char* first;
    };
    const Case cases[] = {
        {"/?", 0, "VBEDUMP [/TEST] [/EDID]\r\n"},
        {" /TEST /x", 4, "Unknown option: /x\r\nVBEDUMP [/TEST] [/EDID]\r\n"},
        {"/TESTING", 4, "Unknown option: /TESTING\r\n"},
    };
    for (const Case& c : cases) {
        DumpResult run = DumpOn(vpc::LoadCard("default"), {}, c.tail);
        EXPECT_EQ(run.status, c.status) << c.tail;
        EXPECT_EQ(run.text.rfind(c.first, 0), 0u) << c.tail << ": " << run.text;
        EXPECT_NE(run.text.find("ERRORLEVEL"), std::string::npos) << c.tail;
        EXPECT_FALSE(run.Has("VBEDUMP.BIN")) << c.tail << ": nothing is written";
    }
}

// The directory's entries in name order, and each file's bytes.
std::map<std::string, std::string> Entries(const std::string& dir) {
    std::map<std::string, std::string> all;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        all[e.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

const char* const FILES[] = {"VBEDUMP.BIN", "EDID.BIN", "VBETEST.TXT", "VBEINFO.TXT"};

// A failing disk at any of the four files ends the run with the German line
// naming it, and every file stays as it was before the run: the old ones
// whole, no new one, no temporary file. The four are written in this order:
// the capture's entries, EDID.BIN, VBETEST.TXT's pieces, VBETEST.TXT, the
// capture's trailing block, VBEINFO.TXT.
TEST(VbeDumpRun, AFailingDiskKeepsEveryOldFileWhole) {
    vpc::Card card = vpc::LoadCard("default");
    DumpResult clean = DumpOn(card, {}, " /test /edid");
    ASSERT_EQ(clean.status, 0);
    std::string bin = clean.File("VBEDUMP.BIN");
    long entries = long(bin.find("VBETAIL")) - 2, edid = 128, test = long(clean.File("VBETEST.TXT").size());
    long trailer = long(bin.size()) - entries;
    ASSERT_GT(entries, 512);
    // VBETEST.TXT's verdict lines go to a piece of their own first (the card warns of nothing).
    std::string text = clean.File("VBETEST.TXT");
    ASSERT_NE(text.find("\r\nWarnings\r\n  none\r\n"), std::string::npos);
    long lines = long(text.find("\r\n\r\nWarnings")) + 2 - long(text.find("\r\n\r\n") + 4);
    struct Case {
        const char* what;
        std::function<void()> inject;
        const char* text;
    };
    auto full = [](long room) { return [room] { vpc::SetDiskFullAfter(room); }; };
    auto closeFails = [](const char* name, int nth) { return [=] { vpc::SetCloseFails(name, nth); }; };
    const Case cases[] = {
        {"full in the capture's entries", full(1000), "Datentraeger voll: VBEDUMP.BIN\r\n"},
        {"full in EDID.BIN", full(entries + 10), "Datentraeger voll: EDID.BIN\r\n"},
        {"full in the verdict lines", full(entries + edid + 10), "Datentraeger voll: VBELINES.TXT\r\n"},
        {"full in VBETEST.TXT", full(entries + edid + lines + 10), "Datentraeger voll: VBETEST.TXT\r\n"},
        {"full in the trailing block", full(entries + edid + lines + test + 10), "Datentraeger voll: VBEDUMP.BIN\r\n"},
        {"full in VBEINFO.TXT", full(entries + edid + lines + test + trailer + 10),
         "Datentraeger voll: VBEINFO.TXT\r\n"},
        {"the capture's first close fails", closeFails("VBEDUMP.$$$", 1),
         "Pfad-/Datei-Zugriffsfehler: VBEDUMP.BIN\r\n"},
        {"the close after the trailing block fails", closeFails("VBEDUMP.$$$", 2),
         "Pfad-/Datei-Zugriffsfehler: VBEDUMP.BIN\r\n"},
        {"EDID.BIN's close fails", closeFails("EDID.$$$", 1), "Pfad-/Datei-Zugriffsfehler: EDID.BIN\r\n"},
        {"VBETEST.TXT's close fails", closeFails("VBETEST.$$$", 1), "Pfad-/Datei-Zugriffsfehler: VBETEST.TXT\r\n"},
        {"VBEINFO.TXT's close fails", closeFails("VBEINFO.$$$", 1), "Pfad-/Datei-Zugriffsfehler: VBEINFO.TXT\r\n"},
    };
    for (bool oldFiles : {true, false}) {
        for (const Case& c : cases) {
            DumpResult run{0, testing_support::ScratchDir(), ""};
            if (oldFiles)
                for (const char* name : FILES) std::ofstream(fs::path(run.dir) / name) << "the old " << name;
            std::map<std::string, std::string> before = Entries(run.dir);
            vpc::Options options;
            options.dosDir = run.dir;
            options.commandTail = " /test /edid";
            testing_support::FreshMachine(card, options);
            c.inject();
            EXPECT_EQ(ExitStatusOf([] { RunVbeDump(); }), 3) << c.what;
            EXPECT_EQ(vpc::TextOutput(), c.text) << c.what;
            EXPECT_EQ(vpc::CurrentMode(), 0x03) << c.what;
            EXPECT_TRUE(Entries(run.dir) == before) << c.what << (oldFiles ? ", old files" : ", no old files");
        }
    }
}

// The temporary names are taken only where no file has them; where the
// directory takes no new file, old files that can be written are rewritten.
TEST(VbeDumpRun, TemporaryNamesAndReadOnlyDirectories) {
    vpc::Card card = vpc::LoadCard("default");
    std::string expected = DumpOn(card).File("VBEDUMP.BIN");
    DumpResult run{0, testing_support::ScratchDir(), ""};
    vpc::Options options;
    options.dosDir = run.dir;
    std::ofstream(fs::path(run.dir) / "VBEDUMP.$$$") << "the user's own";
    testing_support::FreshMachine(card, options);
    EXPECT_EQ(ExitStatusOf([] { RunVbeDump(); }), 0);
    EXPECT_EQ(run.File("VBEDUMP.$$$"), "the user's own");
    EXPECT_TRUE(run.File("VBEDUMP.BIN") == expected);
    EXPECT_EQ(Entries(run.dir).size(), 3u) << "VBEDUMP.$$$, VBEDUMP.BIN, VBEINFO.TXT";

    fs::remove_all(run.dir);
    fs::create_directory(run.dir);
    testing_support::FreshMachine(card, options);
    vpc::SetReadOnlyDirectory(true);
    EXPECT_EQ(ExitStatusOf([] { RunVbeDump(); }), 3);
    EXPECT_EQ(vpc::TextOutput(), "Zugriff nicht gestattet: VBEDUMP.BIN\r\n");

    for (const char* name : {"vbedump.bin", "vbeinfo.txt"})
        std::ofstream(fs::path(run.dir) / name) << std::string(90000, 'x');
    fs::permissions(run.dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    testing_support::FreshMachine(card, options);
    EXPECT_EQ(ExitStatusOf([] { RunVbeDump(); }), 0) << vpc::TextOutput();
    fs::permissions(run.dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(run.File("vbedump.bin") == expected) << "rewritten in place and cut to its length";
    EXPECT_EQ(Entries(run.dir).size(), 2u);
}

// A card as QEMU's and Bochs' BIOSes are: VGA modes in the list that function
// 01h answers too, and failures with AX=0100h. VBEDUMP asks for the listed
// VGA modes, keeps them first in the capture and notes the failures; the
// virtual PC replays that capture to the very same bytes.
TEST(VbeDumpRun, ListedVgaModesAndOddFailuresAreCaptured) {
    vpc::Card card =
        vpc::CardFromModes({{0x012, 640, 480, 4}, {0x013, 320, 200, 8}, {0x101, 640, 480, 8}, {0x4101, 640, 480, 8}});
    const uint16_t list[] = {0x013, 0x012, 0x101, 0x4101, 0xFFFF};
    for (size_t i = 0; i < 5; ++i) {
        card.controller[0x22 + 2 * i] = static_cast<uint8_t>(list[i]);
        card.controller[0x23 + 2 * i] = static_cast<uint8_t>(list[i] >> 8);
    }
    std::copy_n("VBEDUMP", 8, &card.controller[0x1F0]);
    card.controller[0x1FB] = 1;     // one failure noted
    card.controller[0x1FE] = 0x01;  // with AX=0100h
    DumpResult run = DumpOn(card);
    EXPECT_EQ(run.status, 0);
    std::string bin = run.File("VBEDUMP.BIN");
    ASSERT_EQ(bin.size(), 512u + 4 * 258);
    const uint16_t captured[] = {0x012, 0x013, 0x101, 0x4101};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(uint8_t(bin[512 + 258 * i]) | uint8_t(bin[513 + 258 * i]) << 8, captured[i]) << "entry " << i;
    // 769 numbers from 100h to 400h, less the one answered.
    EXPECT_EQ(bin.substr(0x1FB, 4), std::string("\x00\x03\x00\x01", 4));
    EXPECT_NE(run.File("VBEINFO.TXT").find("  function 01h failed with AX=0100h, not 014Fh, for 768 mode numbers"),
              std::string::npos);
    DumpResult again = DumpOn(vpc::LoadCard((fs::path(run.dir) / "VBEDUMP.BIN").string()));
    EXPECT_TRUE(again.File("VBEDUMP.BIN") == bin);
}

}  // namespace
