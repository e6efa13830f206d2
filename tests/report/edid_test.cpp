// The monitor's EDID: decoded from real-shaped base blocks, read by VBEDUMP /EDID, shown in the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"
#include "vbedump/edid.h"
#include "vbedump/vbedump_run.h"

namespace {

namespace fs = std::filesystem;

// An EDID 1.3 flat panel: 1280 x 1024 preferred at 108 MHz, 34 x 27 cm,
// range limits, name and serial descriptors.
const std::string PANEL("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00\x04\x6D\x1C\x5A\x04\x03\x02\x01"
                        "\x0C\x0E\x01\x03\x80\x22\x1B\x78\xEA\xEE\x91\xA3\x54\x4C\x99\x26"
                        "\x0F\x50\x54\x21\x08\x80\x81\x80\x71\x4F\x01\x01\x01\x01\x01\x01"
                        "\x01\x01\x01\x01\x01\x01\x30\x2A\x00\x98\x51\x00\x2A\x40\x30\x70"
                        "\x13\x00\x52\x0E\x11\x00\x00\x1E\x00\x00\x00\xFD\x00\x38\x4C\x1E"
                        "\x52\x0E\x00\x0A\x20\x20\x20\x20\x20\x20\x00\x00\x00\xFC\x00\x41"
                        "\x43\x4D\x45\x20\x31\x37\x4C\x43\x44\x0A\x20\x20\x00\x00\x00\xFF"
                        "\x00\x41\x34\x34\x31\x30\x31\x32\x33\x0A\x20\x20\x20\x20\x00\x96",
                        128);
// An EDID 1.4 wide screen with one extension block: 1920 x 1080 at 148.5 MHz,
// a name of 9 characters, 53 x 30 cm.
const std::string WIDE("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00\x46\x74\x22\x0B\x00\x00\x00\x00"
                       "\x28\x19\x01\x04\xA5\x35\x1E\x78\x3A\xEE\x91\xA3\x54\x4C\x99\x26"
                       "\x0F\x50\x54\x00\x00\x00\xD1\xC0\x81\x80\x01\x01\x01\x01\x01\x01"
                       "\x01\x01\x01\x01\x01\x01\x02\x3A\x80\x18\x71\x38\x2D\x40\x58\x2C"
                       "\x45\x00\x0F\x28\x21\x00\x00\x1A\x00\x00\x00\xFD\x00\x30\x4B\x1E"
                       "\x54\x11\x00\x0A\x20\x20\x20\x20\x20\x20\x00\x00\x00\xFC\x00\x51"
                       "\x20\x32\x34\x20\x57\x49\x44\x45\x0A\x20\x20\x20\x00\x00\x00\xFF"
                       "\x00\x51\x58\x30\x42\x32\x32\x0A\x20\x20\x20\x20\x20\x20\x01\xA4",
                       128);
// An EDID 1.1 analog monitor of its time: 800 x 600 at 40 MHz, no size, no
// name descriptor, one descriptor slot left empty.
const std::string OLD_CRT("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00\x3D\x84\x17\x03\x4D\x00\x00\x00"
                          "\x01\x07\x01\x01\x0E\x00\x00\x78\x0A\xEE\x91\xA3\x54\x4C\x99\x26"
                          "\x0F\x50\x54\xAF\xCF\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
                          "\x01\x01\x01\x01\x01\x01\xA0\x0F\x20\x00\x31\x58\x1C\x20\x28\x80"
                          "\x14\x00\x00\x00\x00\x00\x00\x18\x00\x00\x00\xFD\x00\x32\x5A\x1E"
                          "\x36\x05\x00\x0A\x20\x20\x20\x20\x20\x20\x00\x00\x00\xFE\x00\x43"
                          "\x52\x54\x0A\x20\x20\x20\x20\x20\x20\x20\x20\x20\x00\x00\x00\x00"
                          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x5D",
                          128);

// The pointer is into the string's own storage, so it is good only while that string lives and
// stays unchanged.
const uint8_t* Bytes(const std::string& block) { return reinterpret_cast<const uint8_t*>(block.data()); }

TEST(Edid, DecodesRealShapedBlocks) {
    // The rows point to the blocks instead of copying them; the blocks are constants of the file
    // and outlive the table.
    struct Case {
        const std::string* block;
        const char* maker;
        uint16_t product;
        uint16_t year;
        uint8_t version, revision, widthCm, heightCm;
        uint16_t width, height, clock10kHz;
        const char* name;
    };
    // A fact the monitor does not give has a fixed form: 0 for both sizes and an empty name, as in
    // the last row. The clock is in units of 10 kHz, so 10800 is 108.00 MHz and 14850 is 148.50
    // MHz.
    const Case cases[] = {
        {&PANEL, "ACM", 0x5A1C, 2004, 1, 3, 34, 27, 1280, 1024, 10800, "ACME 17LCD"},
        {&WIDE, "QST", 0x0B22, 2015, 1, 4, 53, 30, 1920, 1080, 14850, "Q 24 WIDE"},
        {&OLD_CRT, "OLD", 0x0317, 1997, 1, 1, 0, 0, 800, 600, 4000, ""},
    };
    for (const Case& c : cases) {
        EdidFacts f = DecodeEdid(Bytes(*c.block));
        EXPECT_TRUE(f.usable) << c.maker;
        // The maker is compared by a fixed length of three, so it needs no terminating zero. The
        // name below is compared as a C string and must have one, even when it is empty.
        EXPECT_EQ(std::string(f.maker, 3), c.maker);
        EXPECT_EQ(f.product, c.product) << c.maker;
        EXPECT_EQ(f.year, c.year) << c.maker;
        EXPECT_EQ(f.version, c.version) << c.maker;
        EXPECT_EQ(f.revision, c.revision) << c.maker;
        EXPECT_EQ(f.widthCm, c.widthCm) << c.maker;
        EXPECT_EQ(f.heightCm, c.heightCm) << c.maker;
        EXPECT_EQ(f.preferredWidth, c.width) << c.maker;
        EXPECT_EQ(f.preferredHeight, c.height) << c.maker;
        EXPECT_EQ(f.clock10kHz, c.clock10kHz) << c.maker;
        EXPECT_STREQ(f.name, c.name) << c.maker;
    }
}

// What one run leaves behind: exit status, screen text and the two files. edidFile is kept apart
// from edidBin because Slurp gives an empty string for a missing file as well as for an empty one.
struct EdidRun {
    int status;
    std::string text, report, edidBin;
    bool edidFile;
};

// Reads in binary so that CR LF and zero bytes arrive unchanged. A file that cannot be opened
// gives an empty string and no error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the whole program once on the dosbox-s3 card with the given block as its monitor. An empty
// string leaves the card without EDID data, which the program reports as no DDC.
EdidRun DumpEdid(const std::string& edid) {
    vpc::Card card = vpc::LoadCard("dosbox-s3");
    card.edid.assign(edid.begin(), edid.end());
    vpc::Options options;
    options.dosDir = testing_support::ScratchDir();
    // The leading blank belongs to the tail: DOS hands over what follows the program name, blank
    // included.
    options.commandTail = " /EDID";
    // The machine has to be set up with the card and the options before the program runs; the text
    // and the files are collected only after it has ended.
    testing_support::FreshMachine(card, options);
    EdidRun run;
    run.status = testing_support::ExitStatusOf([] { RunVbeDump(); });
    run.text = vpc::TextOutput();
    fs::path dir(options.dosDir);
    run.report = Slurp(dir / "VBEINFO.TXT");
    run.edidFile = fs::exists(dir / "EDID.BIN");
    run.edidBin = Slurp(dir / "EDID.BIN");
    return run;
}

// Cuts the EDID section out of the report. The end is found at the CR LF CR LF before "Warnings",
// and the + 2 keeps the first CR LF, which belongs to the section's last line, but drops the blank
// line. The result is empty if the EDID heading is missing or the warnings come before it.
std::string Section(const std::string& report) {
    size_t from = report.find("EDID (VBE/DDC 4F15h)\r\n");
    size_t to = report.find("\r\n\r\nWarnings\r\n");
    return from == std::string::npos || to < from ? "" : report.substr(from, to + 2 - from);
}

// The block goes to EDID.BIN as read; the report decodes it and lists the
// modes larger than the preferred timing.
TEST(Edid, VbedumpReadsStoresAndReportsIt) {
    EdidRun run = DumpEdid(PANEL);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, "EDID: ACM 5A1Ch, preferred 1280x1024\r\nVBE 2.0, 2048 KB, 42 modes, 640x480x8: 101h\r\n");
    EXPECT_EQ(run.edidBin, PANEL);
    // The serial number is printed in decimal: 16909060 is 01020304h. The product number is
    // printed in hexadecimal.
    EXPECT_EQ(Section(run.report), "EDID (VBE/DDC 4F15h)\r\n"
                                   "Manufacturer     ACM\r\n"
                                   "Product          5A1Ch, serial 16909060, week 12 of 2004, EDID 1.3\r\n"
                                   "Monitor name     ACME 17LCD\r\n"
                                   "Screen size      34 x 27 cm\r\n"
                                   "Preferred timing 1280x1024, pixel clock 108.00 MHz\r\n"
                                   "Beyond preferred none\r\n");
    EXPECT_NE(run.report.find("Warnings\r\n  none\r\n"), std::string::npos);

    EdidRun crt = DumpEdid(OLD_CRT);
    // Size 0 becomes "not given" and an empty name "(none)". The list of larger modes breaks after
    // twelve numbers: 17 characters of label and 12 x 5 - 1 of numbers make 76, and a thirteenth
    // would reach 81. The next line is indented by the width of the label.
    EXPECT_EQ(Section(crt.report), "EDID (VBE/DDC 4F15h)\r\n"
                                   "Manufacturer     OLD\r\n"
                                   "Product          317h, serial 77, week 1 of 1997, EDID 1.1\r\n"
                                   "Monitor name     (none)\r\n"
                                   "Screen size      not given\r\n"
                                   "Preferred timing 800x600, pixel clock 40.00 MHz\r\n"
                                   "Beyond preferred 104h 105h 106h 107h 116h 117h 207h 209h 20Ah 222h 223h 224h\r\n"
                                   "                 225h\r\n");
}

// A wrong checksum or header is said so; nothing of the block is decoded.
TEST(Edid, BrokenBlocksAreReportedNeverTrusted) {
    // The damage is done to copies, because the other test uses the same constants.
    std::string flipped = PANEL;
    // The width was 34 cm, so the byte grows by 30. The sum of the block, 0 before, becomes 1Eh,
    // the figure the report must show. The header stays intact, so only the checksum can be the
    // reason.
    flipped[0x15] = 0x40;  // 64 cm wide
    std::string headless = WIDE;
    headless[0] = 0x01;
    // Lowering the last byte by 1 makes up for the 1 added to the first. The checksum still holds
    // and only the missing header can be reported.
    headless[127] = static_cast<char>(headless[127] - 1);
    // Each fault must show in three places: the screen text, the report's EDID section and its
    // warnings.
    struct Case {
        const std::string* block;
        const char* summary;
        const char* section;
        const char* warning;
    };
    const Case cases[] = {
        {&flipped, "EDID: checksum wrong\r\n",
         "EDID (VBE/DDC 4F15h)\r\nMonitor          checksum wrong (the bytes sum to 1Eh, not 0): not decoded\r\n",
         "  EDID: checksum wrong, so nothing in it is trusted\r\n"},
        {&headless, "EDID: no EDID header\r\n",
         "EDID (VBE/DDC 4F15h)\r\n"
         "Monitor          not an EDID block (no 00 FF FF FF FF FF FF 00 header): not decoded\r\n",
         "  EDID: block 0 has no EDID header, so nothing in it is trusted\r\n"},
    };
    for (const Case& c : cases) {
        EdidRun run = DumpEdid(*c.block);
        // A block that cannot be decoded does not make the program fail; it still ends with status
        // 0 and writes its report.
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.text.find(c.summary), std::string::npos) << run.text;
        EXPECT_EQ(Section(run.report), c.section);
        EXPECT_NE(run.report.find(c.warning), std::string::npos) << run.report;
        // EDID.BIN gets the bytes even when the decoder rejects them, so a bad block can be looked
        // at later.
        EXPECT_EQ(run.edidBin, *c.block) << "kept as read";
    }
    EdidRun none = DumpEdid("");
    EXPECT_NE(none.text.find("EDID: no DDC\r\n"), std::string::npos) << none.text;
    // The runs above wrote an EDID.BIN, so this also needs a directory in which no earlier file is
    // left over.
    EXPECT_FALSE(none.edidFile);
    EXPECT_EQ(Section(none.report),
              "EDID (VBE/DDC 4F15h)\r\nMonitor          no DDC: 4F15h BL=00h does not answer\r\n");
}

}  // namespace
