// Screenshots at the start of timed waits: numbering, old files, indexed pixels and palette.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

// Checks the PNG files written when a timed wait starts, and the screen image that VisibleScreen
// gives. The tests set a mode, write pixels and palette entries as a program would, start a wait
// and decode the numbered file with libpng. Decode turns both kinds of PNG into plain RGB but
// notes first whether the file had a palette, so colours and file format can be checked
// separately. The fixture offers tiny modes, which keeps pixel offsets easy to work out by hand.
struct Decoded {
    bool ok = false, colourMapped = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Decoded Decode(const fs::path& path) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A missing or broken file returns here with ok still false, so a test can tell it from a
    // black picture.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    // This has to come before the next line, which replaces the file's own format with the one
    // wanted for the output.
    d.colourMapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Asking for RGB makes libpng look up the palette, so indexed and direct shots give three
    // bytes a pixel alike.
    image.format = PNG_FORMAT_RGB;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
    return d;
}

void SetMode(uint16_t vbeMode) {
    pc::Regs r{};
    r.ax = 0x4F02;
    r.bx = vbeMode;
    pc::Int10(r, nullptr, 0);
}

class PngShots : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pixmora-vpc-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* old : {"001.png", "017.png", "notes.png", "01.png", "1234.png"})
            std::ofstream(dir / old) << "old";
        vpc::Options options;
        options.shotsDir = dir.string();
        // The old files have to be there before this reset, because it is the reset that clears
        // the numbered ones.
        vpc::Reset(vpc::CardFromModes({{0x101, 64, 48, 8}, {0x112, 8, 4, 24}}), options);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngShots, OldNumberedShotsGoOthersStay) {
    EXPECT_FALSE(fs::exists(dir / "001.png"));
    EXPECT_FALSE(fs::exists(dir / "017.png"));
    // Names with four digits count as shots too, while 01.png with only two is left alone.
    EXPECT_FALSE(fs::exists(dir / "1234.png"));
    EXPECT_TRUE(fs::exists(dir / "notes.png"));
    EXPECT_TRUE(fs::exists(dir / "01.png"));
}

TEST_F(PngShots, OnlyGraphicsModesAreShotAndNumbersCountUp) {
    pc::TimedWaitStarts();  // text mode: no shot
    EXPECT_EQ(vpc::ShotCount(), 0);
    SetMode(0x101);
    pc::TimedWaitStarts();
    // Nothing changed on the screen since the last wait, yet it is shot again. The wait in text
    // mode used up no number, so the first file is 001.png.
    pc::TimedWaitStarts();
    EXPECT_EQ(vpc::ShotCount(), 2);
    EXPECT_TRUE(Decode(dir / "001.png").ok);
    EXPECT_TRUE(Decode(dir / "002.png").ok);
    EXPECT_FALSE(fs::exists(dir / "003.png"));
}

TEST_F(PngShots, EightBitShotIsIndexedThroughTheDac) {
    SetMode(0x101);
    // Port 3C8h selects the palette entry, and three writes to 3C9h then give its red, green and
    // blue, each from 0 to 63.
    pc::PortOut(0x3C8, 200);
    for (uint8_t v : {10, 30, 63}) pc::PortOut(0x3C9, v);
    const uint8_t pixels[2] = {200, 4};
    // Row 47, columns 62 and 63 are the last two pixels of the 64 by 48 screen, so a wrong row
    // length or a lost last row would show.
    pc::FarWrite(0xA000, 47 * 64 + 62, pixels, 2);
    pc::TimedWaitStarts();
    Decoded d = Decode(dir / "001.png");
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.colourMapped);
    ASSERT_EQ(d.width, 64);
    ASSERT_EQ(d.height, 48);
    const uint8_t* p = &d.rgb[(47 * 64 + 62) * 3];
    // Six-bit values are stretched to eight bits, about v * 255 / 63: 10 gives 40, 30 gives 121,
    // 63 gives 255 and 42 gives 170.
    EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{40, 121, 255, 170, 0, 0}));  // 4 is red (42, 0, 0)
    EXPECT_EQ(d.rgb[0], 0);
}

TEST_F(PngShots, DirectColourShotIsRgb) {
    SetMode(0x112);
    const uint8_t pixel[3] = {0x30, 0x20, 0x10};  // blue, green, red bytes
    // A row is 8 pixels of 3 bytes, 24 in all, so this is offset 72 + 21 = 93, the last pixel of
    // the screen.
    pc::FarWrite(0xA000, 3 * 24 + 7 * 3, pixel, 3);
    pc::TimedWaitStarts();
    Decoded d = Decode(dir / "001.png");
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.colourMapped);
    const uint8_t* p = &d.rgb[(3 * 8 + 7) * 3];
    // Video memory holds blue first and the PNG red first, so the three bytes come out reversed.
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{0x10, 0x20, 0x30}));
}

TEST(VisibleScreen, SixteenBitPixelsScaleToEightBitComponents) {
    vpc::Reset(vpc::CardFromModes({{0x111, 4, 2, 16}}), {});
    SetMode(0x111);
    const uint8_t pixel[2] = {0xFF, 0xFF};  // white
    // The low byte comes first, so this is 07E0h: the six green bits all set, red and blue clear.
    // A full field has to become 255 whether it has five bits or six.
    const uint8_t green[2] = {0xE0, 0x07};  // 6 bits of green
    pc::FarWrite(0xA000, 0, pixel, 2);
    pc::FarWrite(0xA000, 2, green, 2);
    vpc::Screen s = vpc::VisibleScreen();
    ASSERT_EQ(s.width, 4);
    EXPECT_FALSE(s.indexed);
    EXPECT_EQ(s.rgb[0], 0xFFFFFFu);
    EXPECT_EQ(s.rgb[1], 0x00FF00u);
    // A pixel never written stays black after the mode is set.
    EXPECT_EQ(s.rgb[2], 0u);
}

}  // namespace
