// A whole program run under a fault: code fonts in a scratch directory, the fault, what came of it.
#include "tests/faults/fault_run.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/core_reset.h"

namespace fs = std::filesystem;

namespace faults {

// Reads the same spot on each kept screen and passes over those whose indexed flag is unset. One
// match is enough, so the answer does not depend on which wait showed the window.
bool Outcome::SawNotice() const {
    for (const vpc::Screen& s : screens)
        if (s.indexed && testing_support::ReadCodes(194 + 6, 120, 255, s) == "Systemmeldung:") return true;
    return false;
}

// The error_code keeps a directory that cannot be opened from throwing: the walk is then empty and
// the default path comes back.
std::string PhotoPath(const std::string& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        // The cast matters because tolower is undefined for a negative char, which a name with
        // bytes above 7Fh can give.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "schirm.bmp") return e.path().string();
    }
    return (fs::path(dir) / "schirm.bmp").string();
}

std::string Outcome::Photo() const {
    std::ifstream in(PhotoPath(dir), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Outcome RunUnderFault(const vpc::Card& card, const std::string& keys, std::function<void(const std::string&)> prepare,
                      std::function<void()> inject) {
    Outcome out;
    out.dir = testing_support::ScratchDir();
    testing_support::WriteCodeFonts(out.dir);
    // Runs after the fonts are written, so that it can remove or replace them.
    if (prepare) prepare(out.dir);
    vpc::Options options;
    options.keys = keys;
    options.dosDir = out.dir;
    size_t seen = 0;
    bool injected = false;
    options.pollHook = [&] {
        if (!injected && inject) inject();
        injected = true;
        // Many polls fall into one wait and see the same count. When it goes from 0 to 1 the
        // screen is kept once, and later polls at 1 return here.
        if (vpc::TimedWaitStartTimes().size() == seen) return;
        seen = vpc::TimedWaitStartTimes().size();
        out.screens.push_back(vpc::VisibleScreen());
    };
    out.status = testing_support::RunFreshProgram(card, options);
    out.text = vpc::TextOutput();
    out.textColumns = vpc::TextColumns();
    return out;
}

}  // namespace faults
