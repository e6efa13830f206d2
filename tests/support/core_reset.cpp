// A fresh core on a fresh virtual PC for each test, and small screen readouts.
#include "tests/support/core_reset.h"

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main_loop.h"
#include "app/settings.h"
#include "decor/font_table.h"
#include "kit/font_file.h"
#include "kit/mode_set.h"
#include "kit/screen_window.h"
#include "kit/vbe_modes.h"

namespace testing_support {

namespace {

// Each owner's own start-up state.
void ResetCoreState() {
    ResetModeSet();
    ResetScreenWindow();
    ResetFontFile();
    ResetVbeModes();
    FillFontTable();
    ResetSettings();
}

}  // namespace

// The machine is reset before the core, so the core's reset code runs with the new card already in
// place. options is a copy, so turning echoText off does not reach the caller.
void FreshMachine(const vpc::Card& card, vpc::Options options) {
    options.echoText = false;
    vpc::Reset(card, options);
    ResetCoreState();
}

// Unlike FreshMachine, this makes no vpc::Reset call: card and options go straight to RunProgram
// along with the program's entry point. The core must be reset first, because RunProgram does not
// return until the run is over.
int RunFreshProgram(const vpc::Card& card, vpc::Options options) {
    options.echoText = false;
    ResetCoreState();
    return vpc::RunProgram(card, options, RunPixmora);
}

vpc::Card TinyCard(uint16_t width, uint16_t height, uint16_t granularityKb) {
    return vpc::CardFromModes({{0x101, width, height, 8, 4, 0, granularityKb, 0, 0}});
}

void TinyScreen(uint16_t width, uint16_t height) {
    FreshMachine(TinyCard(width, height));
    SetModeNumber(0x101);
}

// The row offset comes from the pitch of the current mode, so a mode must be set first and x and y
// must lie on the screen. With a pitch of 640, pixel (5, 200) is byte 128005, which no longer fits
// in 16 bits; hence the cast.
uint8_t PixelAt(uint16_t x, uint16_t y) { return vpc::VideoMemory()[uint32_t(y) * BytesPerLine() + x]; }

std::string Picture(uint16_t width, uint16_t height) {
    std::string out;
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t x = 0; x < width; ++x) {
            uint8_t p = PixelAt(x, y);
            // Only the values 0 and 1 get their own signs. Others show their low four bits, so 17
            // prints as '1' and 10 and 26 both print as 'a'.
            out += p == 0 ? '.' : p == 1 ? '#' : "0123456789abcdef"[p & 15];
        }
        out += '\n';
    }
    return out;
}

namespace {

// Tests take rights away from folders (a read-only directory, a blocked
// fonts folder); they come back before the folder can be removed.
void RemoveWithAnyRights(const std::filesystem::path& dir) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is removed as a link and the
    // folder it points to keeps its contents and rights.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec))) {
        std::filesystem::remove(dir, ec);
        return;
    }
    // The owner needs read and search rights to list the folder and write rights to delete its
    // entries, so this comes before the loop. The folder itself goes last, since remove takes only
    // an empty one.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) RemoveWithAnyRights(entry.path());
    std::filesystem::remove(dir, ec);
}

// The scratch folders of this process, removed when it ends.
struct ScratchFolders {
    std::vector<std::filesystem::path> made;
    ~ScratchFolders() {
        for (const auto& dir : made) RemoveWithAnyRights(dir);
    }
};

ScratchFolders& Scratch() {
    // Built at the first call and destroyed at normal process exit, which is what triggers the
    // removal.
    static ScratchFolders folders;
    return folders;
}

}  // namespace

std::string ScratchDir() {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter separates
    // calls within one process.
    auto dir = std::filesystem::temp_directory_path() /
               ("pixmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Scratch().made.push_back(dir);
    return dir.string();
}

}  // namespace testing_support

namespace testing_support {

// Column 7 of a cell is left clear, as neighbouring field boxes cover it.
void WriteCodeFonts(const std::string& dir) {
    FillFontTable();
    std::filesystem::create_directories(std::filesystem::path(dir) / "fonts");
    for (uint8_t n = 0; n < FONT_COUNT; ++n) {
        // Four header bytes, then eight rows of one byte for each of 256 codes: 2052 bytes in all.
        std::vector<uint8_t> font = {8, 0, 8, 0};
        font.resize(4 + 256 * 8, 0);
        for (int c = 0; c < 256; ++c) {
            font[4 + c * 8] = uint8_t(c & 0xFE);
            // The + 1 keeps this row from being blank even in font 0, so ReadFontEntry can tell
            // that font from an empty cell.
            font[4 + c * 8 + 1] = uint8_t((n + 1) << 1);
            font[4 + c * 8 + 2] = uint8_t(c & 1 ? 0x80 : 0);
        }
        Bytes path = FontTableEntry(n);
        std::string name(path.data + 6, path.len - 6);  // after "fonts\"
        std::ofstream(std::filesystem::path(dir) / "fonts" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    }
}

namespace {

// Column k lands in bit 7 - k, so the leftmost pixel is 0x80 and bit 0 stays clear. Pixels off the
// screen count as not set.
uint8_t RowBits(int x, int y, uint8_t colour, const vpc::Screen& screen) {
    uint8_t bits = 0;
    for (int k = 0; k < 7; ++k) {
        int px = x + k;
        if (px < 0 || px >= screen.width || y < 0 || y >= screen.height) continue;
        if (screen.indices[size_t(y) * screen.width + px] == colour) bits |= uint8_t(0x80 >> k);
    }
    return bits;
}

// Undoes the split made by WriteCodeFonts. For 'A' (0x41) row 0 gives 0x40, and column 0 of row 2
// gives 0x80 >> 7 = 1.
uint8_t CellCode(int x, int y, uint8_t colour, const vpc::Screen& screen) {
    return uint8_t(RowBits(x, y, colour, screen) | (RowBits(x, y + 2, colour, screen) >> 7));
}

}  // namespace

std::string ReadCodes(int16_t x, int16_t y, uint8_t colour, const vpc::Screen& screen, size_t most) {
    std::string text;
    for (int cx = x; cx < screen.width && text.size() < most; cx += 8) {
        uint8_t code = CellCode(cx, y, colour, screen);
        // A space does not end the text, as its code 0x20 sets a pixel in row 0 of these fonts.
        if (code == 0) break;
        text += char(code);
    }
    return text;
}

int ReadFontEntry(int16_t x, int16_t y, uint8_t colour, const vpc::Screen& screen) {
    // Entry 2 is drawn as 6, and 6 >> 1 = 3, less 1, is 2 again. A blank row gives -1.
    return (RowBits(x, y + 1, colour, screen) >> 1) - 1;
}

std::vector<vpc::Screen> ScreensAtWaits(const vpc::Card& card, const std::string& keys, std::string* dir,
                                        std::function<void(const std::string&)> prepare, int* status) {
    std::string scratch = ScratchDir();
    FillFontTable();
    WriteCodeFonts(scratch);
    if (prepare) prepare(scratch);
    std::vector<vpc::Screen> screens;
    vpc::Options options;
    options.keys = keys;
    options.dosDir = scratch;
    size_t seen = 0;
    options.pollHook = [&] {
        // A poll counts only if a timed wait has begun since the last one. If two begin between
        // polls, they share one screen.
        if (vpc::TimedWaitStartTimes().size() == seen) return;
        seen = vpc::TimedWaitStartTimes().size();
        screens.push_back(vpc::VisibleScreen());
    };
    int exitStatus = RunFreshProgram(card, options);
    if (status) *status = exitStatus;
    // The folder outlives this call, so the caller can still look at files the program left there.
    if (dir) *dir = scratch;
    return screens;
}

}  // namespace testing_support
