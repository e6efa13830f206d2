// Broken card profile files given to the host program: each ends with status 65 and names the file.
// Elsewhere: every parse error of both formats in tests/vpc/card_files_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vpc/virtual_pc.h"
#include "tests/support/core_reset.h"

namespace fs = std::filesystem;

namespace {

// Lays a card out as a capture file: 512 bytes of controller block, then 258 for each mode, made
// of its number with the low byte first and 256 bytes of mode information.
std::string Capture(const vpc::Card& card) {
    std::string bytes(reinterpret_cast<const char*>(card.controller.data()), 512);
    for (const vpc::CardMode& m : card.modes) {
        bytes += char(m.number & 0xFF);
        bytes += char(m.number >> 8);
        bytes.append(reinterpret_cast<const char*>(m.info.data()), 256);
    }
    return bytes;
}

// The status is the exit code, or -1 when the program did not exit by itself, for instance after a
// signal.
struct ProgramEnd {
    int status;
    std::string err;
};

// The paths stand in single quotes because the case names, which become file names, contain
// spaces. A quote inside a path or case name would end the quoting early.
ProgramEnd RunPixmora(const std::string& dir, const std::string& card) {
    std::string err = dir + "/stderr";
    std::string command = std::string("'") + PIXMORA_PROGRAM + "' --headless --keys Esc --dir '" + dir + "' --card '" +
                          card + "' >/dev/null 2>'" + err + "'";
    int raw = std::system(command.c_str());
    std::ifstream in(err);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

}  // namespace

TEST(ProfileFaults, EachEndsWithStatus65NamingTheFile) {
    const std::string capture = Capture(vpc::DefaultCard());
    const std::string header = "pixmora-card 1\n";
    struct Case {
        const char* name;
        std::string content;
        // A part of the expected message. In the last case a row of 65535 pixels of 4 bytes has
        // 262140 bytes, and the expected 17179607040 is 65535 rows of 262144.
        const char* problem;
    } cases[] = {
        {"empty", "", "size 0 bytes"},
        {"a capture cut inside a mode", capture.substr(0, capture.size() - 100), "is not 512 + 258 k"},
        {"a capture cut inside the controller block", capture.substr(0, 300), "size 300 bytes"},
        {"a text profile cut inside a mode line", header + "mode 101 640",
         "line 2: mode 101h needs a width and height"},
        {"huge: more than any capture can be", std::string(5 << 20, 'V'), "far too large"},
        {"a mode larger than 4 GB does not fit in 4 GB",
         header + "memory 4194240\nmode 101 640 480 8\nmode 150 65535 65535 32 model=3\n",
         "line 4: mode 150h needs 17179607040 bytes"},
    };
    std::string dir = testing_support::ScratchDir();
    fs::create_directories(fs::path(dir) / "fonts");
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name + ".card";
        // The stream is closed at the end of this statement, so the child process finds the whole
        // file.
        std::ofstream(path, std::ios::binary) << c.content;
        ProgramEnd run = RunPixmora(dir, path);
        EXPECT_EQ(run.status, vpc::EXIT_CARD) << c.name;
        EXPECT_NE(run.err.find(path), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(fs::path(dir) / "SCHIRM.BMP")) << c.name;
    }
}
