// The Unicode character behind each code of code page 437, and the way back.
#pragma once
#include <cstdint>
#include <vector>

namespace fontconv {

// The character code page 437 shows at this code (0x00 maps to 0).
uint32_t Cp437ToUnicode(uint8_t code);

// The code point first, then look-alikes that fonts often carry instead (ß and beta, µ and mu, ...).
std::vector<uint32_t> UnicodeCandidates(uint8_t code);

// The code page 437 code of a character, or -1 when the page has none.
int UnicodeToCp437(uint32_t codePoint);

// Decodes UTF-8 into code page 437 bytes; characters outside the page become '?'.
std::vector<uint8_t> Utf8ToCp437(const char* text);

}  // namespace fontconv
