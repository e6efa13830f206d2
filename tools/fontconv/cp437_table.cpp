// Code page 437 as Unicode: the graphic symbols of 00h-1Fh and 7Fh, ASCII, and the upper half.
#include "fontconv/cp437_table.h"

#include "host/frontends/cp437_unicode.h"

namespace fontconv {
namespace {

// Maps code page 437 to Unicode and back. Cp437ToUnicode is the base: UnicodeCandidates adds
// substitutes to its answer, UnicodeToCp437 searches through it, and Utf8ToCp437 decodes text and
// passes each character to that search.
constexpr uint16_t LOW_SYMBOLS[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

struct LookAlike {
    uint32_t wanted, instead;
};

// Fonts often hold only the second character of a pair; the shapes agree closely enough.
constexpr LookAlike LOOK_ALIKES[] = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03A3, 0x2211}, {0x03A9, 0x2126}, {0x03C6, 0x03D5}, {0x03C6, 0x00F8},
    {0x03B5, 0x2208}, {0x2219, 0x00B7}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x2022, 0x25CF}, {0x00A0, 0x0020},
};

}  // namespace

uint32_t Cp437ToUnicode(uint8_t code) {
    if (code < 0x20) return LOW_SYMBOLS[code];
    if (code == 0x7F) return 0x2302;
    if (code < 0x80) return code;
    return CP437_UPPER_HALF[code - 0x80];
}

// Substitutes keep their table order, so for 0x03C6 a font is asked for 0x03D5 before 0x00F8.
std::vector<uint32_t> UnicodeCandidates(uint8_t code) {
    std::vector<uint32_t> result{Cp437ToUnicode(code)};
    for (const LookAlike& pair : LOOK_ALIKES)
        if (pair.wanted == result[0]) result.push_back(pair.instead);
    return result;
}

// 0x7F is left out of the ASCII shortcut because that code shows 0x2302; code point 0x7F itself
// gives -1.
int UnicodeToCp437(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
    for (int code = 1; code < 256; ++code)
        if (Cp437ToUnicode(static_cast<uint8_t>(code)) == codePoint) return code;
    return -1;
}

std::vector<uint8_t> Utf8ToCp437(const char* text) {
    std::vector<uint8_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp = *p;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        // Strips the length bits off the lead byte. For C3 A4 this leaves 3, and the loop makes (3
        // << 6) | 0x24 = 0xE4.
        if (extra) cp &= 0x3F >> extra;
        ++p;
        // Stops at any byte that is not a continuation, the terminating zero included, so cut-off
        // text is not read past its end.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
        int code = UnicodeToCp437(cp);
        out.push_back(code < 0 ? '?' : static_cast<uint8_t>(code));
    }
    return out;
}

}  // namespace fontconv
