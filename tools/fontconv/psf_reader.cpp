// PSF parsing: PSF1 (magic 36 04, u16 table) and PSF2 (magic 72 b5 4a 86, UTF-8 table).
#include "fontconv/psf_reader.h"

namespace fontconv {
namespace {

// Decodes both PSF versions into a SourceFont. ParsePsf first reduces either header to the same
// set of values (glyph start, size, count, table kind), then checks them against the file size,
// and only then unpacks bitmaps with GlyphAt. If there is a Unicode table, it is walked in step
// with the glyphs, one list per glyph, and each listed code point gets a copy of the bitmap.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The size test covers the whole 4-byte header, so ParsePsf can read the mode and height bytes
// without another check.
bool IsPsf1(const std::vector<uint8_t>& b) { return b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04; }
// 32 bytes hold all eight header fields; the last one ParsePsf reads, the width, is at offset 28.
bool IsPsf2(const std::vector<uint8_t>& b) {
    return b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86;
}

SourceGlyph GlyphAt(const std::vector<uint8_t>& b, size_t at, int width, int height) {
    SourceGlyph g;
    g.width = width;
    g.height = height;
    g.pixels.resize(static_cast<size_t>(width * height));
    // Rows are padded to whole bytes, leftmost pixel in the highest bit: a 12-pixel row takes 2
    // bytes, and x = 9 is bit 6 of the second.
    size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            g.pixels[static_cast<size_t>(y * width + x)] = (b[at + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    return g;
}

// Reads one UTF-8 character at p; returns the code point and advances p.
uint32_t NextUtf8(const std::vector<uint8_t>& b, size_t& p) {
    uint32_t cp = b[p++];
    // The lead byte tells how many bytes follow. E2 96 88 has two: the mask leaves 2, and adding
    // six bits from each of the others gives 2588h.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3Fu >> extra;
    // Stops at a byte that is not a continuation, so a short character does not swallow the FEh or
    // FFh mark behind it.
    for (; extra > 0 && p < b.size() && (b[p] & 0xC0) == 0x80; --extra) cp = cp << 6 | (b[p++] & 0x3F);
    return cp;
}

}  // namespace

bool LooksLikePsf(const std::vector<uint8_t>& bytes) { return IsPsf1(bytes) || IsPsf2(bytes); }

SourceFont ParsePsf(const std::vector<uint8_t>& b, const std::string& name) {
    size_t glyphStart, glyphBytes, count;
    int width, height;
    bool hasTable, wideTable;
    if (IsPsf1(b)) {
        // Bit 0 of the mode byte doubles the glyph count; either of bits 1 and 2 announces a
        // table.
        count = (b[2] & 1) ? 512 : 256;
        hasTable = (b[2] & 6) != 0;
        wideTable = false;
        width = 8;
        height = b[3];
        glyphStart = 4;
        // PSF1 glyphs are 8 pixels wide, so each row is one byte.
        glyphBytes = static_cast<size_t>(height);
    } else if (IsPsf2(b)) {
        glyphStart = Le32(b, 8);
        hasTable = (Le32(b, 12) & 1) != 0;
        wideTable = true;
        count = Le32(b, 16);
        glyphBytes = Le32(b, 20);
        height = static_cast<int>(Le32(b, 24));
        width = static_cast<int>(Le32(b, 28));
        // These limits also keep the sizes computed below small: a glyph has at most 4 * 64 = 256
        // bytes. A 12x22 glyph must state 2 * 22 = 44 bytes.
        if (width < 1 || width > 32 || height < 1 || height > 64 || count > 65536 ||
            glyphBytes != static_cast<size_t>((width + 7) / 8 * height))
            throw FontError(name + ": PSF2 header has implausible sizes");
    } else {
        throw FontError(name + ": not a PSF font (bad magic)");
    }
    if (height < 1) throw FontError(name + ": PSF glyph height is 0");
    size_t tableStart = glyphStart + count * glyphBytes;
    // GlyphAt does no bounds checks and relies on this one.
    if (b.size() < tableStart) throw FontError(name + ": PSF file is truncated inside the glyphs");

    SourceFont font;
    font.ascent = height;
    if (!hasTable) {
        font.nativeCp437 = true;
        // Only 256 codes exist in CP437, so the second half of a 512-glyph font is dropped.
        for (size_t i = 0; i < count && i < 256; ++i)
            font.glyphs[static_cast<uint32_t>(i)] = GlyphAt(b, glyphStart + i * glyphBytes, width, height);
        return font;
    }
    size_t p = tableStart;
    for (size_t i = 0; i < count; ++i) {
        SourceGlyph glyph = GlyphAt(b, glyphStart + i * glyphBytes, width, height);
        // Starts afresh for each glyph. Once a sequence mark is seen, the rest of that glyph's
        // list describes combined characters, which a map keyed by single code points cannot hold.
        bool inSequence = false;
        for (;;) {
            if (p >= b.size()) throw FontError(name + ": PSF Unicode table is truncated");
            uint32_t value;
            if (wideTable) {
                // FFh and FEh never occur in UTF-8, so they are tested before decoding: FFh ends
                // the glyph's list, FEh starts a sequence.
                if (b[p] == 0xFF) {
                    ++p;
                    break;
                }
                if (b[p] == 0xFE) {
                    ++p;
                    inSequence = true;
                    continue;
                }
                value = NextUtf8(b, p);
            } else {
                if (p + 1 >= b.size()) throw FontError(name + ": PSF Unicode table is truncated");
                value = b[p] | b[p + 1] << 8;
                p += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
            }
            // emplace keeps an existing entry, so the first glyph that lists a code point wins.
            if (!inSequence) font.glyphs.emplace(value, glyph);
        }
    }
    return font;
}

}  // namespace fontconv
