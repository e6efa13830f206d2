// The card report's lines and warnings on small cards with one odd fact each.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/card_report_text.h"
#include "platform/little_endian.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"

namespace {

using vpc::Card;

// Splits at CR LF only, so a lone LF stays inside its line. When the loop ends, "at" stands just
// past the last CR LF. It equals text.size() only if nothing follows, which is how the check below
// finds a last line without its ending. Such a tail fails the test and is left out of the result.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return lines;
}

// Returns the first line that has the prefix at column 0; rfind with position 0 looks nowhere
// else. A miss gives a placeholder text, not an empty string, so a failed comparison names the
// prefix, and a test can expect the placeholder to prove that a line is absent. The placeholder is
// shorter than 88 characters, so substr(88) on it throws.
std::string LineStarting(const std::string& report, const std::string& prefix) {
    for (const std::string& line : Lines(report))
        if (line.rfind(prefix, 0) == 0) return line;
    return "(no line starting " + prefix + ")";
}

// Takes all lines after the exact heading "Warnings" to the end of the report, so that section
// must stay the last one. The push comes before the test for the heading, which keeps the heading
// itself out. Without a heading the result is empty, which differs from the one line "  none" of a
// report with nothing to warn about.
std::vector<std::string> Warnings(const std::string& report) {
    std::vector<std::string> lines = Lines(report), warnings;
    bool in = false;
    for (const std::string& line : lines) {
        if (in) warnings.push_back(line);
        if (line == "Warnings") in = true;
    }
    return warnings;
}

// The list in the reserved area from 22h, as the built-in cards keep it.
void SetList(Card& card, const std::vector<uint16_t>& modes) {
    // For {101h, 112h} this writes 0101h at 22h, 0112h at 24h, and the end mark FFFFh goes to 26h.
    // The list pointer at 0Eh is not touched, so the card must already point to 22h. At most 238
    // modes fit with their end mark in the 512 bytes.
    for (size_t i = 0; i < modes.size(); ++i) WriteLe16(&card.controller[0x22 + 2 * i], modes[i]);
    WriteLe16(&card.controller[0x22 + 2 * modes.size()], 0xFFFF);
}

// The Listed column starts at character 88 and Probed at 95. The tests below cut lines with
// substr(88) to get these two columns, so a change of any column width must change that number
// too.
const char HEADER[] =
    "Mode  Resolution     Model     Pitch Pages  Attributes            WinA WinB Gran  Size  Listed Probed";

TEST(CardReport, OneLinePerModeUnderItsColumns) {
    // The page counts follow from the 1024 KB: 1048576 / (640 x 480) is 3.4, so 3 pages, and at
    // two bytes per pixel 1.7, so 1 page.
    std::string report = vpc::CardReport(vpc::CardFromModes({{0x101, 640, 480, 8}, {0x111, 640, 480, 16}}, 1024));
    EXPECT_EQ(LineStarting(report, "Mode  "), HEADER);
    EXPECT_EQ(LineStarting(report, "101h"),
              "101h  640x480x8      packed      640     3  sup col gfx bank ---  erw  ---   64K   64K  yes    no");
    EXPECT_EQ(LineStarting(report, "111h"),
              "111h  640x480x16     direct     1280     1  sup col gfx bank ---  erw  ---   64K   64K  yes    no");
    EXPECT_EQ(LineStarting(report, "VBE version"), "VBE version      2.0");
    EXPECT_EQ(LineStarting(report, "Vendor"), "Vendor           Pixmora");
    EXPECT_EQ(LineStarting(report, "Total memory"), "Total memory     1024 KB");
    EXPECT_EQ(LineStarting(report, "Mode list"), "Mode list        2 modes, inside the information block");
    // This is the line that maps a resolution to its mode number. The 101h line also holds
    // "640x480x8", but not at column 0, so it cannot match here.
    EXPECT_EQ(LineStarting(report, "640x480x8"), "640x480x8        101h");
    EXPECT_EQ(Warnings(report), std::vector<std::string>{"  none"});
}

TEST(CardReport, GranularityOtherThan64OrNotAPowerOfTwo) {
    Card card = vpc::CardFromModes(
        {{0x101, 640, 480, 8, 0, 0, 4}, {0x103, 800, 600, 8, 0, 0, 3}, {0x105, 1024, 768, 8, 0, 0, 0}});
    // A 0 in the initializer means the default of 64 KB, so a real zero has to be written into the
    // finished block. Clearing the low byte is enough, as 64 leaves the high byte zero.
    card.modes[2].info[4] = 0;  // granularity 0, which no sound rule divides by
    // 4 KB is a legal step and only earns advice on counting banks, while 3 and 0 break the power
    // of two rule and get the other text.
    EXPECT_EQ(Warnings(vpc::CardReport(card)),
              (std::vector<std::string>{"  101h: window granularity 4 KB, not 64 KB: bank numbers count in 4 KB steps",
                                        "  103h: window granularity 3 KB is not a power of two from 1 to 64",
                                        "  105h: window granularity 0 KB is not a power of two from 1 to 64"}));
}

TEST(CardReport, PitchWiderThanTheRow) {
    // The ninth value is the pitch. With 832 bytes for 800 pixels, each row ends in 32 unused
    // bytes, and row y starts at y x 832.
    std::string report = vpc::CardReport(vpc::CardFromModes({{0x103, 800, 600, 8, 0, 0, 0, 0, 832}}));
    EXPECT_EQ(
        Warnings(report),
        std::vector<std::string>{"  103h: pitch 832 bytes, not 800 (width x bytes per pixel): step rows by the pitch"});
}

TEST(CardReport, ProbedOnlyModesAndListedModesThatDoNotAnswer) {
    Card card = vpc::CardFromModes({{0x101, 640, 480, 8}, {0x150, 320, 200, 8}});
    // The two sets overlap only in 101h: 150h answers but is not listed, and 112h is listed but
    // has no block on the card.
    SetList(card, {0x101, 0x112});
    std::string report = vpc::CardReport(card);
    // "Probed" is yes only for a mode found outside the list; the listed 101h, which answers as
    // well, shows no.
    EXPECT_EQ(LineStarting(report, "150h").substr(88), "no     yes");
    EXPECT_EQ(LineStarting(report, "101h").substr(88), "yes    no");
    EXPECT_EQ(Warnings(report),
              std::vector<std::string>{"  112h: in the controller's list but function 01h does not answer"});
}

TEST(CardReport, ListedButUnsupportedAndWithoutBankedAccess) {
    // 1Ah is 00011010b, with bit 0 clear. 5Bh is 01011011b, with bit 0 set and bit 6 set too, so
    // each mode trips exactly one of the two warnings.
    Card card = vpc::CardFromModes({{0x101, 640, 480, 8, 0, 0x1A}, {0x103, 800, 600, 8, 0, 0x5B}});
    EXPECT_EQ(Warnings(vpc::CardReport(card)),
              (std::vector<std::string>{
                  "  101h: in the controller's list but not supported by the hardware (attribute bit 0 clear)",
                  "  103h: no banked access (attribute bit 6 set)"}));
}

TEST(CardReport, Vbe12BlockWithEmptyOptionalFields) {
    // 101h is a standard number, so its size can be inferred when the fields are empty; 155h is
    // not, so its size stays unknown.
    Card card = vpc::CardFromModes({{0x101, 640, 480, 8}, {0x155, 800, 600, 8}});
    WriteLe16(&card.controller[4], 0x0102);
    for (vpc::CardMode& mode : card.modes) {
        mode.info[0] &= ~0x02;  // no optional information
        // Offsets 12h to 19h hold width, height, character cell, planes and bits per pixel. The
        // loop stops before 1Ah, so the bank count and the memory model after it keep their
        // values.
        for (int at = 0x12; at < 0x1A; ++at) mode.info[at] = 0;
    }
    std::string report = vpc::CardReport(card);
    EXPECT_EQ(LineStarting(report, "VBE version"), "VBE version      1.2");
    EXPECT_EQ(LineStarting(report, "Vendor"), "(no line starting Vendor)")
        << "VBE 2.0 fields are not read in a 1.2 block";
    // The first 21 characters are the Mode and Resolution columns; the star marks a size that was
    // inferred, not read.
    EXPECT_EQ(LineStarting(report, "101h").substr(0, 21), "101h  640x480x8*     ");
    EXPECT_EQ(LineStarting(report, "155h").substr(0, 21), "155h  unknown        ");
    EXPECT_EQ(
        Warnings(report),
        (std::vector<std::string>{
            "  101h: optional VBE 1.x fields empty: width, height and bits inferred from the standard mode number",
            "  155h: optional VBE 1.x fields empty and not a standard mode number: size unknown"}));
}

// A raw capture, as a BIOS answered without VBEDUMP's copies, still loads.
TEST(CardReport, PointersOutsideTheBlockMakeStringsAndListUnknown) {
    Card card = vpc::CardFromModes({{0x101, 640, 480, 8}});
    // Each field is a far pointer with the offset first, so +2 changes only the segment. C000h
    // lies outside the captured block, and what it points to cannot be known.
    for (int field : {0x06, 0x0E, 0x16}) WriteLe16(&card.controller[field + 2], 0xC000);
    // Both halves of the product name pointer become zero. A null pointer reads as "(none)",
    // unlike a pointer that leads outside the capture, which reads as unknown.
    WriteLe16(&card.controller[0x1A], 0);
    WriteLe16(&card.controller[0x1C], 0);
    std::string path = testing_support::ScratchDir() + "/RAW.BIN";
    {
        // Binary mode keeps a 0Ah byte from being expanded on hosts that translate line ends. The
        // inner block closes the stream, so the file is complete before LoadCard reads it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(card.controller.data()), 512);
        for (const vpc::CardMode& mode : card.modes) {
            // The mode number goes out low byte first, ahead of its 256 bytes. With one mode the
            // file is 512 + 258 = 770 bytes.
            const char number[2] = {static_cast<char>(mode.number), static_cast<char>(mode.number >> 8)};
            out.write(number, 2);
            out.write(reinterpret_cast<const char*>(mode.info.data()), 256);
        }
    }
    std::string report = vpc::CardReport(vpc::LoadCard(path));
    EXPECT_EQ(LineStarting(report, "OEM string"), "OEM string       (unknown: outside the capture)");
    EXPECT_EQ(LineStarting(report, "Product"), "Product          (none)");
    EXPECT_EQ(LineStarting(report, "Mode list"), "Mode list        unknown: outside the capture");
    // Without the list nobody can say whether a mode was listed or only found by probing, so both
    // columns show a question mark.
    EXPECT_EQ(LineStarting(report, "101h").substr(88), "?      ?");
    EXPECT_EQ(
        Warnings(report),
        std::vector<std::string>{"  the OEM strings and the controller's mode list lie outside the capture: unknown"});
}

TEST(CardReport, ControllerListThatIsEmptyOrRunsToTheEndOfTheBlock) {
    Card card = vpc::CardFromModes({{0x101, 640, 480, 8}});
    SetList(card, {});
    EXPECT_EQ(
        Warnings(vpc::CardReport(card)),
        (std::vector<std::string>{"  the controller's mode list is empty: probe 100h to 3FFFh with function 01h"}));
    // Fills every word from 22h to 1FEh, (512 - 34) / 2 = 239 entries, and so overwrites the FFFFh
    // that SetList left. The same number 239 times brings no warning about duplicates.
    for (int at = 0x22; at < 512; at += 2) WriteLe16(&card.controller[at], 0x101);
    std::string report = vpc::CardReport(card);
    EXPECT_EQ(LineStarting(report, "Mode list"), "Mode list        239 modes, inside the information block");
    EXPECT_EQ(Warnings(report), std::vector<std::string>{
                                    "  the controller's mode list has no FFFFh end inside the block: bound the walk"});
}

// VBEDUMP.COM's note at 1F0h says what its copy of the list had to change.
TEST(CardReport, VbedumpNoteOnTheListItCopied) {
    struct Case {
        uint16_t listed;
        uint8_t flags;
        std::vector<std::string> warnings;
    };
    // The count and flags come from the note alone; the card's own list keeps its one mode in
    // every case. In the third row flag 2 replaces the "too long" warning, although 1024 is well
    // over 110.
    const Case cases[] = {
        {1, 0, {"  none"}},
        {130, 0, {"  the controller's mode list is too long: 130 modes, the capture keeps the first 110"}},
        {1024, 2, {"  the controller's mode list has no FFFFh end within 1024 entries: bound the walk"}},
        {1, 1, {"  the controller's mode list lies in the caller's own buffer: copy it before the next VBE call"}},
    };
    for (const Case& c : cases) {
        Card card = vpc::CardFromModes({{0x101, 640, 480, 8}});
        // Eight characters take in the terminating zero, so the signature fills 1F0h to 1F7h and
        // the count follows directly at 1F8h.
        std::copy_n("VBEDUMP", 8, &card.controller[0x1F0]);
        WriteLe16(&card.controller[0x1F8], c.listed);
        card.controller[0x1FA] = c.flags;
        EXPECT_EQ(Warnings(vpc::CardReport(card)), c.warnings) << c.listed << " modes, flags " << int(c.flags);
    }
}

// What real video BIOSes do: VGA numbers in the list, answered by function 01h
// too; numbers that answer as copies of lower ones; failures with AX=0100h.
TEST(CardReport, VgaModesCopiesAndOddFailures) {
    // 301h has the same size and depth as 101h, so both get equal mode blocks; 003h below is
    // listed without any block.
    Card card = vpc::CardFromModes({{0x013, 320, 200, 8}, {0x101, 640, 480, 8}, {0x301, 640, 480, 8}});
    SetList(card, {0x003, 0x013, 0x101});
    std::copy_n("VBEDUMP", 8, &card.controller[0x1F0]);
    WriteLe16(&card.controller[0x1F8], 3);
    // The flags take the single byte 1FAh, so the failure count and the AX value after it stand at
    // odd offsets.
    WriteLe16(&card.controller[0x1FB], 765);
    WriteLe16(&card.controller[0x1FD], 0x0100);
    std::string report = vpc::CardReport(card);
    EXPECT_EQ(LineStarting(report, "013h"),
              "013h  320x200x8      packed      320    65  sup col gfx bank ---  erw  ---   64K   64K  yes    no");
    EXPECT_EQ(LineStarting(report, "101h").substr(88), "yes    no");
    EXPECT_EQ(LineStarting(report, "301h").substr(88), "no     yes  same as 101h");
    // 003h appears twice, since being unanswered and being a VGA number are separate facts. The
    // copy 301h is counted here but named only in its own line.
    EXPECT_EQ(
        Warnings(report),
        (std::vector<std::string>{
            "  003h: in the controller's list but function 01h does not answer",
            "  function 01h failed with AX=0100h, not 014Fh, for 765 mode numbers: take any AX but 004Fh as a failure",
            "  VGA mode numbers (below 100h) in the controller's list: 003h 013h",
            "  1 mode number answers with the very bytes of a lower one (same as): one mode, two numbers"}));
    // Flag bit 2 says that failures came back with more than one AX value, which changes the
    // wording of the warning.
    card.controller[0x1FA] = 0x04;
    EXPECT_NE(vpc::CardReport(card).find("AX=0100h and other values, not 014Fh"), std::string::npos);
}

}  // namespace
