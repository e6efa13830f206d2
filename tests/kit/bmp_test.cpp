// The BMP screen export: header, DAC palette, bottom-up rows, rewrite in place, write failures.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/bmp_export.h"
#include "kit/draw.h"
#include "kit/font_file.h"
#include "kit/mode_set.h"
#include "kit/screen_window.h"
#include "kit/text_render.h"
#include "platform/little_endian.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;
using testing_support::ExitStatusOf;

namespace {

// A fresh machine in the given mode, with a scratch folder as its DOS directory. The folder is a
// member with an initialiser, so it exists before the constructor body hands it to the options.
// Save runs the export and returns the bytes of the file it wrote.
struct BmpScreen {
    std::string dir = testing_support::ScratchDir();

    BmpScreen(const vpc::Card& card, uint16_t mode, int16_t bpp) {
        vpc::Options options;
        options.dosDir = dir;
        testing_support::FreshMachine(card, options);
        SelectPixelDepth(bpp);
        SetModeNumber(mode);
    }
    // Without a match this returns the plain path, which does not exist: Read then gives an empty
    // vector, and a test can check that no file was made.
    fs::path DosFile(const std::string& name) const {
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path();
        return fs::path(dir) / name;
    }
    std::vector<uint8_t> Save(const std::string& name = "schirm.bmp") {
        BmpFileName file;
        file.Put(Bytes(reinterpret_cast<const uint8_t*>(name.data()), uint16_t(name.size())));
        SaveScreenBmp(file);
        // Reads back under the name left in the buffer, because SaveScreenBmp may change it, for
        // instance by adding an extension.
        return Read(std::string(reinterpret_cast<const char*>(file.data), file.len));
    }
    // The file as DOS finds it: its name matched regardless of case.
    std::vector<uint8_t> Read(const std::string& name) {
        std::ifstream in(DosFile(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

uint32_t U32(const std::vector<uint8_t>& f, size_t at) { return ReadLe32(f.data() + at); }
uint16_t U16(const std::vector<uint8_t>& f, size_t at) { return ReadLe16(f.data() + at); }

}  // namespace

TEST(SaveScreenBmp, TheProgramsScreenIsAFixedFile) {
    BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
    // Blue 32 is stored as 32 * 4.05 = 129.6, rounded to 130.
    SetPaletteEntry(7, 63, 0, 32);
    SetPaletteEntry(8, 10, 30, 50);
    PutPixel(0, 479, 7);  // bottom-left: the first pixel in the file
    PutPixel(639, 0, 8);  // top-right: the last
    std::vector<uint8_t> f = screen.Save();
    // 54 bytes of headers, 256 palette entries of 4 bytes and 640 * 480 pixels: 54 + 1024 +
    // 307200. The pixels therefore start at 1078, the value expected at offset 10.
    ASSERT_EQ(f.size(), 308278u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    struct Field {
        size_t at;
        uint32_t value;
    } fields[] = {{2, 308278}, {6, 0},       {10, 1078}, {14, 40}, {18, 640}, {22, 480},
                  {30, 0},     {34, 307200}, {38, 0},    {42, 0},  {46, 0},   {50, 0}};
    for (const Field& field : fields) EXPECT_EQ(U32(f, field.at), field.value) << "offset " << field.at;
    EXPECT_EQ(U16(f, 26), 1);
    EXPECT_EQ(U16(f, 28), 8);
    const uint8_t entry7[4] = {130, 0, 255, 0};   // blue, green, red, 0
    const uint8_t entry8[4] = {203, 122, 41, 0};  // 4.05 per step, to the nearest byte
    EXPECT_EQ(0, std::memcmp(&f[54 + 4 * 7], entry7, 4));
    EXPECT_EQ(0, std::memcmp(&f[54 + 4 * 8], entry8, 4));
    // Rows are stored from the bottom up, so the bottom-left pixel comes first and the top-right
    // one is the last byte of the file.
    EXPECT_EQ(f[1078], 7);
    EXPECT_EQ(f[308277], 8);
}

TEST(SaveScreenBmp, ScalesEveryDacStepToTheNearestByte) {
    BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
    // The factor is 4.05 with halves rounded up: 10 gives 40.5 and is stored as 41. A factor of
    // 255 / 63 would give 40.48 and so 40; 30 and 50 tell the two apart in the same way.
    struct Step {
        uint8_t dac, stored;
    } steps[] = {{0, 0},    {1, 4},    {2, 8},    {9, 36},   {10, 41},  {11, 45},
                 {30, 122}, {31, 126}, {49, 198}, {50, 203}, {62, 251}, {63, 255}};
    // Just the blue component is set, because blue is the first byte of a stored entry and can be
    // read at 54 + 4 * i.
    for (size_t i = 0; i < std::size(steps); ++i) SetPaletteEntry(int16_t(i), 0, 0, steps[i].dac);
    std::vector<uint8_t> f = screen.Save();
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(f[54 + 4 * i], steps[i].stored) << "DAC value " << int(steps[i].dac);
}

TEST(SaveScreenBmp, ReplacesALongerOldFileWhole) {
    BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
    // The old file is longer than a screen, so writing over it without cutting it would leave its
    // tail and a size of 400000. The second save repeats the check on the export's own file.
    std::ofstream(fs::path(screen.dir) / "schirm.bmp", std::ios::binary) << std::string(400000, 'x');
    EXPECT_EQ(screen.Save().size(), 308278u);
    EXPECT_EQ(screen.Save().size(), 308278u);
}

TEST(SaveScreenBmp, FileNames) {
    BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
    // The trailing blanks are dropped and, as the name has no dot, the extension is added. A name
    // with its own extension, as in the next save, keeps it.
    screen.Save("photo  ");
    EXPECT_TRUE(fs::exists(fs::path(screen.dir) / "PHOTO.BMP"));
    screen.Save("bild.txt");
    EXPECT_EQ(screen.Read("bild.txt").size(), 308278u);
    BmpFileName empty;
    SaveScreenBmp(empty);
    // The empty name must write nothing, so the folder holds just the two files saved above.
    EXPECT_EQ(std::distance(fs::directory_iterator(screen.dir), fs::directory_iterator()), 2);

    BmpFileName longName;  // no dot, as long as the buffer: cut so that ".bmp" fits
    while (longName.len < sizeof longName.data) longName.Put('a');
    SaveScreenBmp(longName);
    // The length stays at the buffer's size: the extension replaces the last four letters and is
    // not written past the end.
    EXPECT_EQ(longName.len, sizeof longName.data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(longName.data) + longName.len - 4, 4), ".bmp");
}

TEST(SaveScreenBmp, RowsArePaddedToFourBytes) {
    // A width of 642 is rounded up to 644 bytes a row, which leaves two bytes of padding. The size
    // in the header counts them too.
    BmpScreen screen(vpc::CardFromModes({{0x101, 642, 3, 8, 4, 0, 0, 0, 0}}), 0x101, 8);
    // Every pixel is 9, so a padding byte that picked up pixel data would not read as 0.
    FillBox(0, 0, 641, 2, 9);
    std::vector<uint8_t> f = screen.Save();
    ASSERT_EQ(f.size(), 1078u + 644 * 3);
    EXPECT_EQ(U32(f, 2), 1078u + 644 * 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(f[1078 + 644 * row + 641], 9);
        EXPECT_EQ(f[1078 + 644 * row + 642], 0);
        EXPECT_EQ(f[1078 + 644 * row + 643], 0);
    }
}

// A 2 x 1 screen of each direct-colour depth, pixels written through the text
// renderer's colour packing and read back as the stored blue, green, red.
TEST(SaveScreenBmp, DirectColourDepths) {
    // Colours carry red, green and blue in one byte each, already cut to the bits of the depth.
    // Export shifts them up to eight bits: five-bit red 0x1F becomes 248, not 255, and six-bit
    // green 0x2A becomes 168. At 24 and 32 bits the bytes stay as they are.
    struct Case {
        uint8_t bpp;
        int32_t colour;
        uint8_t blue, green, red;
    } cases[] = {
        {15, 0x1F0A11, 0x11 * 8, 0x0A * 8, 0x1F * 8},
        {16, 0x1F2A11, 0x11 * 8, 0x2A * 4, 0x1F * 8},
        {24, 0x123456, 0x56, 0x34, 0x12},
        {32, 0x123456, 0x56, 0x34, 0x12},
    };
    for (const Case& c : cases) {
        BmpScreen screen(vpc::CardFromModes({{0x110, 2, 1, c.bpp, 6, 0, 0, 0, 0}}), 0x110, c.bpp);
        // An 8 x 1 font: a 4-byte header with width and height, then one byte for each of the 256
        // codes, so the glyph of A lies at 4 + 'A'.
        std::vector<uint8_t> font = {8, 0, 1, 0};
        font.resize(4 + 256, 0);
        font[4 + 'A'] = 0x40;  // column 1 set, column 0 clear
        fs::create_directories(fs::path(screen.dir) / "fonts");
        std::ofstream(fs::path(screen.dir) / "fonts" / "t.fnt", std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
        LoadFont("fonts\\t.fnt");
        // Paper -1 leaves clear glyph bits undrawn, so column 0 stays black. The cell is 8 wide on
        // a screen of 2, and the rest is clipped.
        PrintFontText(0, 0, "A", c.colour, -1);
        std::vector<uint8_t> f = screen.Save();
        // Two pixels of 3 bytes make 6, padded to 8. There is no palette, so the row follows the
        // 54 bytes of headers directly.
        ASSERT_EQ(f.size(), 54u + 8) << int(c.bpp);
        EXPECT_EQ(U32(f, 10), 54u);
        EXPECT_EQ(U16(f, 28), 24);
        const uint8_t row[8] = {0, 0, 0, c.blue, c.green, c.red, 0, 0};
        EXPECT_EQ(0, std::memcmp(&f[54], row, 8)) << int(c.bpp) << " bits";
    }
}

TEST(SaveScreenBmp, AFullDiskIsAFatalReportNotASilentShortFile) {
    // The disk fills up within the headers, within the palette, among the pixel rows, and one byte
    // before the end of the file.
    for (long room : {10L, 500L, 50000L, 308277L}) {
        BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
        vpc::SetDiskFullAfter(room);
        EXPECT_EQ(ExitStatusOf([&] { screen.Save(); }), 3) << "room " << room;
        EXPECT_EQ(vpc::TextOutput(), "Datentraeger voll: schirm.bmp\r\n");
        // The export must be back in 80-column text mode when it ends, or the message would not be
        // readable.
        EXPECT_EQ(vpc::TextColumns(), 80);
    }
}

TEST(SaveScreenBmp, AReadOnlyDirectoryIsAFatalReport) {
    BmpScreen screen(vpc::DefaultCard(), 0x101, 8);
    vpc::SetReadOnlyDirectory(true);
    EXPECT_EQ(ExitStatusOf([&] { screen.Save(); }), 3);
    EXPECT_EQ(vpc::TextOutput(), "Zugriff nicht gestattet: schirm.bmp\r\n");
    // The refusal must come before anything is created, so no empty file stays behind.
    EXPECT_FALSE(fs::exists(screen.DosFile("schirm.bmp")));
}
