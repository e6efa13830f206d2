// A fresh core on a fresh virtual PC for each test, and small screen readouts.
#include "tests/support/core_reset.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/settings.h"
#include "kit/font.h"
#include "kit/vesa.h"
#include "kit/video_state.h"

extern uint8_t vbeInfoBlock[512];

namespace testing_support {

namespace {

void ResetCoreState() {
    videoState = VideoState{};
    videoState.targetSegment = 0xA000;
    videoState.bytesPerPixel = 1;
    std::memset(vbeInfoBlock, 0, sizeof vbeInfoBlock);
    std::memcpy(vbeInfoBlock, "ASEV", 4);
    std::memset(FontBuffer, 0, sizeof FontBuffer);
    SelectPixelDepth(8);
    FillFontTable();
    autoRun = 1;
    keyTimeout = 1500;
}

}  // namespace

void FreshMachine(const vpc::Card& card, vpc::Options options) {
    options.echoText = false;
    vpc::reset(card, options);
    ResetCoreState();
}

int RunFreshProgram(const vpc::Card& card, vpc::Options options) {
    options.echoText = false;
    ResetCoreState();
    return vpc::runProgram(card, options);
}

vpc::Card TinyCard(uint16_t width, uint16_t height, uint16_t granularityKb) {
    return vpc::cardFromModes({{0x101, width, height, 8, 4, 0, granularityKb, 0, 0}});
}

void TinyScreen(uint16_t width, uint16_t height) {
    FreshMachine(TinyCard(width, height));
    SetModeNumber(0x101);
}

uint8_t PixelAt(uint16_t x, uint16_t y) {
    return vpc::videoMemory()[uint32_t(y) * BytesPerLine() + x];
}

std::string Picture(uint16_t width, uint16_t height) {
    std::string out;
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t x = 0; x < width; ++x) {
            uint8_t p = PixelAt(x, y);
            out += p == 0 ? '.' : p == 1 ? '#' : "0123456789abcdef"[p & 15];
        }
        out += '\n';
    }
    return out;
}

std::string ScratchDir() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("pixmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace testing_support
