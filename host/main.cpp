// The host program pixmora: options, card, frontend, exit status.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/main_loop.h"
#include "host/card_report_text.h"
#include "host/command_line.h"
#include "host/dos_directory.h"
#include "host/frontends/frontend.h"

namespace {

// stat follows symbolic links, so a link to a directory counts; a path that cannot be examined
// gives false.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A variable that is set but empty counts as no display.
bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A window where a display exists, unless --headless says otherwise.
std::unique_ptr<vpc::Frontend> ChooseFrontend(const vpc::CommandLine& line) {
#ifdef PIXMORA_WINDOW
    if (!line.headless && HaveDisplay()) {
        std::string error;
        // A failed window is not fatal: the reason goes to stderr and control falls through to the
        // headless frontend.
        if (std::unique_ptr<vpc::Frontend> window = vpc::MakeWindowFrontend(line.scale, error)) return window;
        std::fprintf(stderr, "pixmora: cannot open a window (%s); running headless\n", error.c_str());
    }
#else
    if (!line.headless && HaveDisplay())
        std::fputs("pixmora: built without SDL2, so there is no window; running headless\n", stderr);
#endif
    return vpc::MakeHeadlessFrontend();
}

}  // namespace

// The order of the checks matters: help and the card list need neither a directory nor a card, the
// report and the mode test need a loaded card but no frontend, and only a real run goes on to
// choose a directory and open a window.
int main(int argc, char** argv) {
    // Past a file-size limit a write then comes back short, which the program
    // reports as a full disk, instead of the signal ending it in graphics mode.
    std::signal(SIGXFSZ, SIG_IGN);
    vpc::CommandLine line;
    std::string error;
    if (!vpc::ParseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "pixmora: %s\nTry 'pixmora --help' for more information.\n", error.c_str());
        return vpc::EXIT_USAGE;
    }
    if (line.help) {
        std::fputs(vpc::USAGE, stdout);
        return 0;
    }
    if (line.listCards) {
        for (const std::string& name : vpc::BuiltinCards()) std::printf("%s\n", name.c_str());
        return 0;
    }
    // This comes before the card is loaded, so when both are wrong the directory is reported and
    // the status is EXIT_USAGE.
    if (!IsDirectory(line.options.dosDir)) {
        std::fprintf(stderr, "pixmora: --dir %s is not a directory\n", line.options.dosDir.c_str());
        return vpc::EXIT_USAGE;
    }
    vpc::Card card;
    try {
        card = vpc::LoadCard(line.card);
    } catch (const vpc::CardError& e) {
        std::fprintf(stderr, "pixmora: %s\n", e.message.c_str());
        return vpc::EXIT_CARD;
    }
    if (line.report) {
        std::string report = vpc::CardReport(card);
        std::fwrite(report.data(), 1, report.size(), stdout);
        return 0;
    }
    if (line.testModes) {
        // ModeTestTextOf sets this to 1 for a card without VBE and to 0 otherwise; it becomes the
        // exit status.
        int status = 0;
        std::string text = vpc::ModeTestTextOf(card, line.options, &status);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return status;
    }
    // Without a directory on the command line one is chosen here, late enough that the report and
    // the mode test never trigger the choice or its notice, and before Run receives the options.
    if (!line.dosDirGiven) {
        vpc::DosDirectory chosen = vpc::ChooseDosDirectory(vpc::ProcessPlaces());
        line.options.dosDir = chosen.dir;
        if (!chosen.notice.empty()) std::fprintf(stderr, "%s\n", chosen.notice.c_str());
    }
    // The temporary frontend lives until Run has returned, and its destructor then runs before
    // main ends.
    return ChooseFrontend(line)->Run(card, line.options, RunPixmora);
}
