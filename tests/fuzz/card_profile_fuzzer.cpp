// Fuzz target: any bytes as a card profile file (text or capture); a card that loads gets its
// report and VBEDUMP's mode test, and runs the program's start-up, the mode list and its photo.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/card_report_text.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t LARGEST_INPUT = 64 * 1024;
// The menu, G for the mode list, Esc ends its pause, the photo, Esc ends the
// notice, Esc at the menu ends the program.
constexpr const char* KEYS = "G,Esc,Esc,Esc";
constexpr uintmax_t PHOTO_BYTES = 54 + 1024 + 640 * 480;

struct Scratch {
    std::string profile, dos;
};

// The profile file sits beside the DOS directory, which holds the code fonts.
const Scratch& ScratchFiles() {
    static const Scratch SCRATCH = [] {
        fs::path dir = testing_support::ScratchDir();
        Scratch s{(dir / "card.profile").string(), (dir / "dos").string()};
        fs::create_directories(s.dos);
        testing_support::WriteCodeFonts(s.dos);
        return s;
    }();
    return SCRATCH;
}

// The photo's name matched regardless of case, as DOS matches it.
fs::path PhotoIn(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "schirm.bmp") return e.path();
    }
    return dir / "schirm.bmp";
}

[[noreturn]] void Fail(const char* what, int status) {
    std::fprintf(stderr, "card profile fuzz: %s (exit status %d, text \"%s\")\n", what, status,
                 vpc::TextOutput().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > LARGEST_INPUT) return -1;
    const Scratch& scratch = ScratchFiles();
    std::ofstream(scratch.profile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    vpc::Card card;
    try {
        card = vpc::LoadCard(scratch.profile);
    } catch (const vpc::CardError& e) {
        if (e.message.find(scratch.profile) == std::string::npos) Fail("the card error does not name the file", -1);
        return 0;
    }
    std::string report = vpc::CardReport(card);
    if (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0)
        Fail("the report does not end its last line", -1);
    int tested = -1;
    vpc::ModeTestTextOf(card, vpc::Options{}, &tested);
    if (vpc::TextColumns() != 80) Fail("the mode test ended outside text mode", tested);
    fs::remove(PhotoIn(scratch.dos));
    vpc::Options options;
    options.keys = KEYS;
    options.dosDir = scratch.dos;
    int status = testing_support::RunFreshProgram(card, options);
    if (vpc::TextColumns() != 80) Fail("the program ended outside text mode", status);
    if (status == 2) {
        if (vpc::TextOutput() != "VESA: Mode not found\r\n") Fail("no mode, but not the message", status);
        return 0;
    }
    if (status != 0) Fail("a card that loads ends neither normally nor for want of its mode", status);
    std::error_code ec;
    if (fs::file_size(PhotoIn(scratch.dos), ec) != PHOTO_BYTES)
        Fail("the photo of 640 x 480 x 8 is missing or of the wrong size", status);
    return 0;
}
