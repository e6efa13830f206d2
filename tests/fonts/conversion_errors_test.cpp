// Unreadable and unsupported input: a FontError naming the file, and a non-zero exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "fixture_fonts.h"
#include "fontconv/convert.h"

using namespace fontconv;

namespace {

std::string bdfWith(const std::string& from, const std::string& to) {
  std::string text = kUnicodeBdf;
  return text.replace(text.find(from), from.size(), to);
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(ConversionErrors, BrokenInputIsRefusedWithTheFileNamed) {
  std::vector<uint8_t> psf1 = psf1WithTable();
  struct Case { const char* name; std::vector<uint8_t> bytes; const char* reason; } cases[] = {
      {"empty.bdf", {}, "unsupported font format"},
      {"words.txt", bytesOf("hello, world\n"), "unsupported font format"},
      {"packed.psf.gz", {0x1F, 0x8B, 0x08, 0x00}, "gzip"},
      {"noglyphs.bdf", bytesOf("STARTFONT 2.1\nENDFONT\n"), "no glyphs"},
      {"dec.bdf", bytesOf(bdfWith("\"ISO10646\"", "\"DEC\"")), "unsupported charset 'DEC-1'"},
      {"rows.bdf", bytesOf(bdfWith("F0\n90\nENDCHAR", "F0\nENDCHAR")), "bitmap has 2 rows"},
      {"hex.bdf", bytesOf(bdfWith("F0\n90\nENDCHAR", "F0\nZZ\nENDCHAR")), "bad bitmap row"},
      {"bbx.bdf", bytesOf(bdfWith("BBX 4 3 0 0", "BBX 4")), "bad BBX"},
      {"cut.bdf", bytesOf(std::string(kUnicodeBdf).substr(0, std::string(kUnicodeBdf).find("A0\n00") + 3)), "ends inside a glyph"},
      {"short.psf", std::vector<uint8_t>(psf1.begin(), psf1.begin() + 300), "truncated inside the glyphs"},
      {"table.psf", std::vector<uint8_t>(psf1.begin(), psf1.end() - 3), "Unicode table is truncated"},
      {"huge.psfu", [] { auto b = kPsf2; b[28] = 200; return b; }(), "implausible sizes"},
      {"fake.ttf", bytesOf("not really a font"), "not a font FreeType can read"},
  };
  for (const Case& c : cases) {
    TempFile file(c.name, c.bytes);
    try {
      convertFont(file.path, ConvertOptions{});
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const FontError& e) {
      std::string message = e.what();
      EXPECT_EQ(message.rfind(file.path, 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

TEST(ConversionErrors, MissingFileAndBadCellSize) {
  EXPECT_THROW(convertFont(testing::TempDir() + "nosuch.bdf", ConvertOptions{}), FontError);
  TempFile bdf("tall.bdf", std::string(kUnicodeBdf));
  ConvertOptions o;
  o.cellHeight = 17;
  EXPECT_THROW(convertFont(bdf.path, o), FontError);
  EXPECT_THROW(parseCodeList("B0-DX"), FontError);
  EXPECT_THROW(parseCodeList("20-100"), FontError);
}

TEST(ConversionErrors, ToolExitsNonZeroAndNamesTheFile) {
  std::string out = testing::TempDir() + "out.fnt";
  std::string command = std::string(FONTCONV_BINARY) + " /nonexistent/font.bdf -o " + out + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(std::string(buffer, n), "pixmora-fontconv: /nonexistent/font.bdf: cannot open\n");
}
