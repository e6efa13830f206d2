// VBEDUMP.BIN's controller block and entries, and VBETEST.TXT's tally line, read with bounds.
#include "boot/vbedump_result.h"

#include "boot/fat12.h"
#include "platform/vbe_blocks.h"

namespace {

constexpr uint16_t MOST_ENTRIES = 1024;      // VBEDUMP asks at most 769 numbers and the list's
constexpr uint16_t END_OF_ENTRIES = 0xFFFF;  // the trailing block's mark
uint8_t block[vbe::CONTROLLER_SIZE];

uint16_t WordAt(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

bool ReadWhole(uint16_t file, uint8_t* to, uint16_t len) {
    uint16_t done = 0;
    return fat::Read(file, to, len, done) == 0 && done == len;
}

// The decimal number that ends just before text[end) and the index where it starts.
bool NumberBefore(const uint8_t* text, uint16_t end, uint16_t& value, uint16_t& start) {
    start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    if (start == end || end - start > 4) return false;
    value = 0;
    for (uint16_t i = start; i < end; ++i) value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return true;
}

// Finds " word" in text[0, len) and the number before it.
bool CountBefore(const uint8_t* text, uint16_t len, const char* word, uint16_t& value) {
    uint16_t n = 0;
    while (word[n]) ++n;
    for (uint16_t at = 1; at + n + 1 <= len; ++at) {
        bool same = text[at] == ' ';
        for (uint16_t i = 0; same && i < n; ++i) same = text[at + 1 + i] == word[i];
        uint16_t start;
        if (same) return NumberBefore(text, at, value, start);
    }
    return false;
}

}  // namespace

bool ReadCardFacts(CardFacts& facts) {
    uint16_t file;
    if (fat::Open("VBEDUMP.BIN", 0, file)) return false;
    bool whole = ReadWhole(file, block, vbe::CONTROLLER_SIZE);
    facts = {WordAt(block + vbe::VERSION), uint32_t{WordAt(block + vbe::TOTAL_MEMORY)} * 64, 0};
    uint8_t number[2];
    while (whole && facts.modes < MOST_ENTRIES && ReadWhole(file, number, sizeof number) &&
           WordAt(number) != END_OF_ENTRIES && ReadWhole(file, block, vbe::MODE_INFO_SIZE))
        ++facts.modes;
    fat::Close(file);
    return whole;
}

bool ReadTestCounts(TestCounts& counts) {
    uint16_t file;
    if (fat::Open("VBETEST.TXT", 0, file)) return false;
    uint16_t len = 0;
    fat::Read(file, block, 160, len);
    fat::Close(file);
    // The tally is the second line.
    uint16_t from = 0;
    while (from < len && block[from] != '\n') ++from;
    uint16_t to = static_cast<uint16_t>(from + 1);
    while (to < len && block[to] != '\r') ++to;
    if (to >= len) return false;
    const uint8_t* line = block + from + 1;
    uint16_t lineLen = static_cast<uint16_t>(to - from - 1);
    return CountBefore(line, lineLen, "passed,", counts.passed) &&
           CountBefore(line, lineLen, "failed,", counts.failed) &&
           CountBefore(line, lineLen, "skipped", counts.skipped);
}
