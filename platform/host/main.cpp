// The host program pixmora: options, card, frontend, exit status.
#include <sys/stat.h>

#include <cstdio>

#include "platform/host/command_line.h"
#include "platform/host/frontend.h"

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The window frontend is not built yet, so every run is headless; once it
// is, a run without --headless and with DISPLAY or WAYLAND_DISPLAY set opens it.
std::unique_ptr<vpc::Frontend> chooseFrontend(const vpc::CommandLine&) { return vpc::makeHeadlessFrontend(); }

}  // namespace

int main(int argc, char** argv) {
    vpc::CommandLine line;
    std::string error;
    if (!vpc::parseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "pixmora: %s\nTry 'pixmora --help' for more information.\n", error.c_str());
        return vpc::kExitUsage;
    }
    if (line.help) {
        std::fputs(vpc::kUsage, stdout);
        return 0;
    }
    if (!isDirectory(line.options.dosDir)) {
        std::fprintf(stderr, "pixmora: --dir %s is not a directory\n", line.options.dosDir.c_str());
        return vpc::kExitUsage;
    }
    vpc::Card card;
    try {
        card = vpc::loadCard(line.card);
    } catch (const vpc::CardError& e) {
        std::fprintf(stderr, "pixmora: %s\n", e.message.c_str());
        return vpc::kExitCard;
    }
    return chooseFrontend(line)->run(card, line.options);
}
