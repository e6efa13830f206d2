// Screenshots of headless runs: the visible screen as numbered PNG files.
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/vpc/machine.h"
#include "platform/vpc/png_library.h"

namespace vpc {

namespace fs = std::filesystem;

namespace {

// libpng reports errors by longjmp, so nothing here owns resources beyond
// the file and the two libpng structures.
bool WritePng(const PngLibrary& lib, const char* path, const Screen& s) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib.createInfoStruct(png) : nullptr;
    // Built before setjmp, so a longjmp out of libpng does not skip its destructor.
    std::vector<uint8_t> row(size_t(s.width) * 3);
    bool ok = false;
    // setjmp gives 0 at first; an error inside libpng comes back here with another value, skips
    // the block and goes on to the cleanup.
    if (png && info && setjmp(*lib.setLongjmpFn(png, std::longjmp, sizeof(std::jmp_buf))) == 0) {
        lib.initIo(png, file);
        lib.setIhdr(png, info, s.width, s.height, 8, s.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                    PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = {s.palette[i * 3], s.palette[i * 3 + 1], s.palette[i * 3 + 2]};
        if (s.indexed) lib.setPlte(png, info, palette, 256);
        lib.writeInfo(png, info);
        for (int y = 0; y < s.height; ++y) {
            if (s.indexed) {
                // Indexed pixels are one byte each at depth 8, so a line goes out straight from
                // the screen without passing through row.
                lib.writeRow(png, s.indices.data() + size_t(y) * s.width);
                continue;
            }
            for (int x = 0; x < s.width; ++x) {
                // Red is in bits 16 to 23 and blue in the lowest: 0x123456 becomes the bytes 12h,
                // 34h, 56h.
                uint32_t c = s.rgb[size_t(y) * s.width + x];
                row[x * 3] = static_cast<uint8_t>(c >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(c);
            }
            lib.writeRow(png, row.data());
        }
        lib.writeEnd(png, nullptr);
        // Set after the last call that may jump, so after an error ok is still false.
        ok = true;
    }
    lib.destroyWriteStruct(&png, &info);
    // fclose comes first so that the file is closed even when ok is false; it also flushes, so a
    // full disk may show only here.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

void RemoveOldShots(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Three digits or more: 001.png and 1000.png go, 12.png and shot001.png stay.
    const std::regex numbered("[0-9]{3,}\\.png");
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (std::regex_match(e.path().filename().string(), numbered)) fs::remove(e.path(), ec);
}

void WriteShot() {
    Machine& m = TheMachine();
    Screen s = VisibleScreen();
    if (s.width == 0) return;
    char name[32];
    // The count rises before the name is made, so the first shot is 001.png and a failed one keeps
    // its number.
    std::snprintf(name, sizeof name, "%03d.png", ++m.shots);
    std::string path = (fs::path(m.options.shotsDir) / name).string();
    std::string why;
    const PngLibrary* png = LoadPng(why);
    if (png && WritePng(*png, path.c_str(), s)) return;
    std::error_code ec;
    // A failed write may leave part of a file; ec takes the error if there is none.
    fs::remove(path, ec);
    std::fprintf(stderr, "pixmora: cannot write screenshot %s%s%s\n", path.c_str(), why.empty() ? "" : ": ",
                 why.c_str());
    ReturnToTextMode();
    throw ProgramExit{EXIT_CANT_CREATE};
}

int ShotCount() { return TheMachine().shots; }

}  // namespace vpc
