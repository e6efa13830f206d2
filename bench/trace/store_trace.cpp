// pixmora-store-trace DIR: draws each screen once on the virtual PC and writes the screen stores it made, as the DOS floors replay them.
//
// Each DIR/<SCREEN>.TRC is a run of 6-byte records (little-endian): window
// offset u16, byte count u16, value u8, 64 KB bank u8. Neighbouring stores
// of one value into one bank are one record: the cheapest way the machine
// can make the same bytes.
//
// DIR/CALLS.TXT has a line for each screen: its trace file, then the 4F05h
// (window) and 4F01h (mode information) calls it made.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "decor/font_table.h"
#include "decor/grid_background.h"
#include "kit/font_file.h"
#include "kit/text_render.h"
#include "kit/vbe_modes.h"
#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "screens/screens.h"
#include "tests/support/core_reset.h"

namespace {

struct Span {
    uint16_t offset;
    uint32_t count;
    uint8_t value, bank;
};
std::vector<Span> trace;

void Record(uint16_t off, uint8_t value, uint32_t len) {
    uint32_t window = vpc::WindowOffset();
    if (window & 0xFFFF) {
        std::fprintf(stderr, "window at %u: not a 64 KB bank\n", window);
        std::exit(1);
    }
    uint8_t bank = static_cast<uint8_t>(window >> 16);
    if (!trace.empty()) {
        Span& last = trace.back();
        if (last.bank == bank && last.value == value && last.offset + last.count == off && last.count + len <= 0xFFFF) {
            last.count += len;
            return;
        }
    }
    trace.push_back({off, len, value, bank});
}

void Store(uint16_t off, uint8_t value, uint32_t len) {
    uint32_t at = vpc::WindowOffset() + off;
    uint32_t size = vpc::VideoMemorySize();
    if (at < size) std::memset(vpc::VideoMemory() + at, value, std::min(len, size - at));
}

struct Screen {
    const char* file;
    void (*draw)();
};
constexpr Screen SCREENS[] = {
    {"BG.TRC", DrawBackground},     {"MENU.TRC", DrawMainMenu}, {"MODES.TRC", ShowModeList},
    {"PAL.TRC", ShowPalette},       {"FONTS.TRC", ShowFonts},   {"ABOUT1.TRC", ShowAboutPage1},
    {"ABOUT2.TRC", ShowAboutPage2},
};

}  // namespace

namespace pc {

void WindowPut(uint16_t off, uint8_t value) {
    Record(off, value, 1);
    Store(off, value, 1);
}

void WindowFill(uint16_t off, uint8_t value, uint16_t len) {
    if (len == 0) return;
    Record(off, value, len);
    Store(off, value, len);
}

void WindowPutBits(uint16_t off, uint8_t bits, uint8_t value) {
    for (uint16_t k = 0; bits != 0; ++k, bits = static_cast<uint8_t>(bits << 1))
        if (bits & 0x80) WindowPut(static_cast<uint16_t>(off + k), value);
}

}  // namespace pc

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pixmora-store-trace FONTS_PARENT_DIR OUT_DIR\n");
        return 64;
    }
    std::string out = argv[2];
    std::filesystem::create_directories(out);
    vpc::Options options;
    options.dosDir = argv[1];
    // The card DOSBox's svga_s3 machine shows PXBENCH.COM, so that the mode list is the same.
    testing_support::FreshMachine(vpc::LoadCard("dosbox-s3"), options);
    int16_t bpp = 8;
    SetMode640x480(bpp);
    FillFontTable();
    std::string calls;
    for (const Screen& s : SCREENS) {
        trace.clear();
        int bankCalls = vpc::BankCallCount(), modeInfoCalls = vpc::ModeInfoCallCount();
        s.draw();
        calls += std::string(s.file) + " " + std::to_string(vpc::BankCallCount() - bankCalls) + " " +
                 std::to_string(vpc::ModeInfoCallCount() - modeInfoCalls) + "\n";
        std::vector<uint8_t> bytes;
        uint64_t stored = 0;
        for (const Span& span : trace) {
            uint8_t record[6] = {uint8_t(span.offset), uint8_t(span.offset >> 8),
                                 uint8_t(span.count),  uint8_t(span.count >> 8),
                                 span.value,           span.bank};
            bytes.insert(bytes.end(), record, record + 6);
            stored += span.count;
        }
        FILE* f = std::fopen((std::filesystem::path(out) / s.file).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "%s: cannot write\n", s.file);
            return 1;
        }
        std::printf("%s %zu spans %llu bytes\n", s.file, trace.size(), static_cast<unsigned long long>(stored));
    }
    FILE* f = std::fopen((std::filesystem::path(out) / "CALLS.TXT").c_str(), "w");
    if (!f || std::fputs(calls.c_str(), f) < 0 || std::fclose(f) != 0) {
        std::fprintf(stderr, "CALLS.TXT: cannot write\n");
        return 1;
    }
    return 0;
}
