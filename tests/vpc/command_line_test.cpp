// The host program's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_line.h"

namespace {

// Checks how the host program's arguments become a vpc::CommandLine, or an error text when they
// are wrong. Parse puts a program name in front of its own copy of the arguments, as main would
// receive them, and hands them to vpc::ParseCommandLine. The tests then look at the filled fields,
// or search the error for a telling part.
bool Parse(std::vector<const char*> args, vpc::CommandLine& line, std::string& error) {
    args.insert(args.begin(), "pixmora");
    return vpc::ParseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, EveryOptionInBothSpellings) {
    vpc::CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--keys", "G,1s,Esc", "--shots=out", "--clock", "23:59:00", "--card=vbe12",
                       "--dir", "dos", "--no-mouse"},
                      line, error))
        << error;
    EXPECT_TRUE(line.headless);
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.options.keys, "G,1s,Esc");
    EXPECT_EQ(line.options.shotsDir, "out");
    // The clock counts hundredths of a second: 1439 minutes of 6000 each make 8634000.
    EXPECT_EQ(line.options.clockStart, (23u * 60 + 59) * 6000);
    EXPECT_EQ(line.card, "vbe12");
    EXPECT_EQ(line.options.dosDir, "dos");
    EXPECT_FALSE(line.options.mouse);
    EXPECT_FALSE(line.report);
    ASSERT_TRUE(Parse({"--report", "--card", "dosbox-s3"}, line, error)) << error;
    EXPECT_TRUE(line.report);
    EXPECT_EQ(line.card, "dosbox-s3");
}

TEST(CommandLine, Defaults) {
    vpc::CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({}, line, error));
    EXPECT_EQ(line.card, "default");
    EXPECT_EQ(line.options.dosDir, ".");
    // Noon, at 360000 hundredths an hour.
    EXPECT_EQ(line.options.clockStart, 12u * 360000);
    EXPECT_TRUE(line.options.mouse);
    EXPECT_TRUE(line.options.shotsDir.empty());
}

TEST(CommandLine, UsageErrors) {
    // In "G," the comma opens a second, empty token, which the error counts from 1. -h is refused
    // although --help exists.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-h"}, "unrecognized option '-h'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--keys"}, "requires an argument"},
        {{"--keys", "G,"}, "token 2"},
        {{"--clock", "25:00:00"}, "HH:MM:SS"},
        {{"--card="}, "non-empty"},
        {{"--headless=yes"}, "doesn't allow an argument"},
    };
    for (const auto& [args, message] : cases) {
        // Fresh for each case, so an earlier error text cannot satisfy the search.
        vpc::CommandLine line;
        std::string error;
        EXPECT_FALSE(Parse(args, line, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(CommandLine, HelpNamesEveryOption) {
    for (const char* option :
         {"--headless", "--keys", "--shots", "--clock", "--card", "--dir", "--no-mouse", "--report", "--help"})
        EXPECT_NE(std::string(vpc::USAGE).find(option), std::string::npos) << option;
}

}  // namespace
