// The key script of headless runs: key tokens and pauses on one time line.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vpc/virtual_pc.h"

namespace vpc {

namespace {

// Turns a comma-separated key script into key presses stamped with the hundredth at which each
// falls due, and reads hh:mm:ss clock texts. ParseKeyScript walks the tokens with a running time:
// a pause advances it, a key is recorded at its current value. Times therefore never decrease,
// which DeliverDueScriptKeys relies on, as it stops at the first key not yet due. A bad token
// throws KeyScriptError, while ParseClock reports failure by returning false.
struct NamedKey {
    const char* name;
    uint8_t ascii, scan;
};

// Extended keys arrive as NUL + scan code.
constexpr NamedKey NAMED_KEYS[] = {
    {"Esc", 27, 0x01}, {"Enter", 13, 0x1C}, {"Space", 32, 0x39}, {"Tab", 9, 0x0F},   {"Backspace", 8, 0x0E},
    {"Up", 0, 0x48},   {"Down", 0, 0x50},   {"Left", 0, 0x4B},   {"Right", 0, 0x4D}, {"Home", 0, 0x47},
    {"End", 0, 0x4F},  {"PgUp", 0, 0x49},   {"PgDn", 0, 0x51},   {"Ins", 0, 0x52},   {"Del", 0, 0x53},
    {"F1", 0, 0x3B},   {"F2", 0, 0x3C},     {"F3", 0, 0x3D},     {"F4", 0, 0x3E},    {"F5", 0, 0x3F},
    {"F6", 0, 0x40},   {"F7", 0, 0x41},     {"F8", 0, 0x42},     {"F9", 0, 0x43},    {"F10", 0, 0x44},
    {"F11", 0, 0x85},  {"F12", 0, 0x86},
};

// The longest pause one token may ask for: a day.
constexpr uint64_t LONGEST_PAUSE = 24ull * 360000;

bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() ||
            std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Rejects a longer token that merely starts with the name: "F10" matches all of "F1" but has a
    // character left over.
    return i == a.size();
}

// "3s" or "250ms" in hundredths; false when the token is no pause. Pauses
// of more than nine digits are longer than a day in either unit and count
// as just over a day.
bool ParsePause(const std::string& token, uint64_t& hundredths) {
    size_t digits = 0;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
    if (digits == 0) return false;
    std::string unit = token.substr(digits);
    bool seconds = unit == "s";
    // Milliseconds must end in 0, since the clock counts hundredths: "250ms" gives 25, "255ms" is
    // refused. The digit check above keeps digits - 1 in range.
    if (!seconds && (unit != "ms" || token[digits - 1] != '0')) return false;
    if (digits > 9) {
        // One past the limit, so the caller's length check throws; the digits are never converted.
        hundredths = LONGEST_PAUSE + 1;
        return true;
    }
    uint64_t value = std::strtoull(token.substr(0, digits).c_str(), nullptr, 10);
    hundredths = seconds ? value * 100 : value / 10;
    return true;
}

std::string Trimmed(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

}  // namespace

std::vector<ScriptKey> ParseKeyScript(const std::string& script) {
    std::vector<ScriptKey> keys;
    if (Trimmed(script).empty()) return keys;
    uint64_t now = 0;
    size_t start = 0;
    for (int number = 1;; ++number) {
        size_t comma = script.find(',', start);
        std::string token =
            Trimmed(script.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        uint64_t pause = 0;
        bool known = false;
        // Tested before pauses and names, so a lone "5" is the key 5 while "5s" is a pause. Case
        // is kept here, unlike in names.
        if (token.size() == 1 && std::isgraph(static_cast<unsigned char>(token[0]))) {
            keys.push_back({static_cast<uint32_t>(now), static_cast<uint8_t>(token[0]), 0});
            known = true;
        } else if (ParsePause(token, pause)) {
            now += pause;
            known = true;
        } else {
            for (const NamedKey& k : NAMED_KEYS) {
                if (!SameName(token, k.name)) continue;
                keys.push_back({static_cast<uint32_t>(now), k.ascii, k.scan});
                known = true;
                break;
            }
        }
        // An empty token ends here too, so "a,,b" fails at token 2 and a trailing comma is an
        // error.
        if (!known)
            throw KeyScriptError{"key script token " + std::to_string(number) + " \"" + token +
                                 "\" is neither a key nor a pause like 3s or 250ms"};
        // Checked after every token, so now stays small enough for the 32-bit casts above.
        if (now > LONGEST_PAUSE)
            throw KeyScriptError{"key script runs longer than a day at token " + std::to_string(number)};
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

// Leaves hundredths untouched on failure; "01:02:03" gives 372300.
bool ParseClock(const std::string& text, uint32_t& hundredths) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    // With digits ensured here, std::stoul below cannot throw.
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    unsigned h = std::stoul(text.substr(0, 2)), m = std::stoul(text.substr(3, 2)), s = std::stoul(text.substr(6, 2));
    if (h > 23 || m > 59 || s > 59) return false;
    hundredths = ((h * 60 + m) * 60 + s) * 100;
    return true;
}

}  // namespace vpc
