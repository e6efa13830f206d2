// Unreadable and unsupported input: a FontError naming the file, and a non-zero exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include "fixture_fonts.h"
#include "fontconv/convert.h"

using namespace fontconv;

namespace {

// Replaces the first occurrence only. The text in from must be in the font, otherwise replace
// throws std::out_of_range and the test ends there.
std::string BdfWith(const std::string& from, const std::string& to) {
    std::string text = UNICODE_BDF;
    return text.replace(text.find(from), from.size(), to);
}

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(ConversionErrors, BrokenInputIsRefusedWithTheFileNamed) {
    // Kept in a variable because the cut cases take a begin and an end iterator, and both must
    // belong to the same vector.
    std::vector<uint8_t> psf1 = Psf1WithTable();
    // clang-format off
  struct Case { const char* name; std::vector<uint8_t> bytes; const char* reason; } cases[] = {
      {"empty.bdf", {}, "unsupported font format"},
      {"words.txt", BytesOf("hello, world\n"), "unsupported font format"},
      {"packed.psf.gz", {0x1F, 0x8B, 0x08, 0x00}, "gzip"},
      {"noglyphs.bdf", BytesOf("STARTFONT 2.1\nENDFONT\n"), "no glyphs"},
      {"dec.bdf", BytesOf(BdfWith("\"ISO10646\"", "\"DEC\"")), "unsupported charset 'DEC-1'"},
      {"rows.bdf", BytesOf(BdfWith("F0\n90\nENDCHAR", "F0\nENDCHAR")), "bitmap has 2 rows"},
      {"hex.bdf", BytesOf(BdfWith("F0\n90\nENDCHAR", "F0\nZZ\nENDCHAR")), "bad bitmap row"},
      {"bbx.bdf", BytesOf(BdfWith("BBX 4 3 0 0", "BBX 4")), "bad BBX"},
      {"cut.bdf", BytesOf(std::string(UNICODE_BDF).substr(0, std::string(UNICODE_BDF).find("A0\n00") + 3)), "ends inside a glyph"},
      {"short.psf", std::vector<uint8_t>(psf1.begin(), psf1.begin() + 300), "truncated inside the glyphs"},
      {"table.psf", std::vector<uint8_t>(psf1.begin(), psf1.end() - 3), "Unicode table is truncated"},
      {"huge.psfu", [] { auto b = PSF2; b[28] = 200; return b; }(), "implausible sizes"},
      {"fake.ttf", BytesOf("not really a font"), "not a font FreeType can read"},
  };
    // clang-format on
    for (const Case& c : cases) {
        // The file carries the case's name, so its path differs from case to case and can be
        // looked for in the message.
        TempFile file(c.name, c.bytes);
        try {
            ConvertFont(file.path, ConvertOptions{});
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next case.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const FontError& e) {
            std::string message = e.what();
            // Searching backwards from position 0 can match at the start alone, so the message
            // must begin with the path and not just contain it.
            EXPECT_EQ(message.rfind(file.path, 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(ConversionErrors, MissingFileAndBadCellSize) {
    EXPECT_THROW(ConvertFont(testing::TempDir() + "nosuch.bdf", ConvertOptions{}), FontError);
    TempFile bdf("tall.bdf", std::string(UNICODE_BDF));
    ConvertOptions o;
    // One row more than the 16 that the tallest cell in the layout tests has.
    o.cellHeight = 17;
    EXPECT_THROW(ConvertFont(bdf.path, o), FontError);
    // X is no hexadecimal digit.
    EXPECT_THROW(ParseCodeList("B0-DX"), FontError);
    // The ends are read as hexadecimal: 100 is 256, one past the last code FF. As a decimal number
    // it would have been in range.
    EXPECT_THROW(ParseCodeList("20-100"), FontError);
}

TEST(ConversionErrors, ToolExitsNonZeroAndNamesTheFile) {
    std::string out = testing::TempDir() + "out.fnt";
    // popen reads standard output only, so the error stream is led into it.
    std::string command = std::string(FONTCONV_BINARY) + " /nonexistent/font.bdf -o " + out + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // Reads until the tool closes its end or 511 bytes are there, so a message that arrives in
    // pieces is still compared whole.
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    // Waits for the tool to end and gives a wait status, from which WEXITSTATUS takes the exit
    // code.
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Compared as a whole, so any further output on either stream fails the test as well.
    EXPECT_EQ(std::string(buffer, n), "pixmora-fontconv: /nonexistent/font.bdf: cannot open\n");
}
