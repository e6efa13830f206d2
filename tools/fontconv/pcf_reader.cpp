// PCF input: pcf2bdf turns the (possibly gzipped) file into BDF text on a pipe.
#include <cstdio>
#include <fstream>

#include "fontconv/bdf_reader.h"

namespace fontconv {
namespace {

// Reads a PCF font by running pcf2bdf through the shell, collecting its BDF output and handing
// that text to ParseBdf. The path is put in single quotes so that the shell sees one word.
std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    // A quote cannot be escaped inside single quotes, so it closes the string, adds \' and reopens
    // it: a'b becomes 'a'\''b'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

SourceFont ReadPcf(const std::string& path) {
    // Tested first because pcf2bdf's own messages are discarded.
    if (!std::ifstream(path)) throw FontError(path + ": cannot open");
    FILE* pipe = popen(("pcf2bdf " + ShellQuoted(path) + " 2>/dev/null").c_str(), "r");
    if (!pipe) throw FontError(path + ": cannot start pcf2bdf");
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    int status = pclose(pipe);
    // popen succeeds even when pcf2bdf is not installed, since the shell itself starts; that case
    // shows up here as a non-zero status.
    if (status != 0 || text.empty())
        throw FontError(path + ": pcf2bdf could not convert it (is pcf2bdf installed and the file a PCF font?)");
    return ParseBdf(text, path);
}

}  // namespace fontconv
