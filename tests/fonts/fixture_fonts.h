// Tiny font files built in memory for the converter tests.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

// A file in the test's temporary folder that is removed again at the end of the test. ctest runs
// each test in a process of its own, side by side: the process id keeps their files apart.
struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
        : path(testing::TempDir() + std::to_string(::getpid()) + "-" + name) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempFile(const std::string& name, const std::string& text)
        : TempFile(name, std::vector<uint8_t>(text.begin(), text.end())) {}
    ~TempFile() { std::remove(path.c_str()); }
};

// A Unicode BDF: 'H' (5x3 box on the baseline), ü (U+00FC) with a descent of 1, and U+2554.
inline const char UNICODE_BDF[] = "STARTFONT 2.1\n"
                                  "FONT -test-Tiny-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
                                  "STARTPROPERTIES 3\n"
                                  "CHARSET_REGISTRY \"ISO10646\"\n"
                                  "CHARSET_ENCODING \"1\"\n"
                                  "FONT_ASCENT 6\n"
                                  "ENDPROPERTIES\n"
                                  "CHARS 3\n"
                                  "STARTCHAR H\nENCODING 72\nBBX 4 3 0 0\nBITMAP\n90\nF0\n90\nENDCHAR\n"
                                  "STARTCHAR udieresis\nENCODING 252\nBBX 3 4 2 -1\nBITMAP\nA0\n00\nA0\nE0\nENDCHAR\n"
                                  "STARTCHAR box\nENCODING 9556\nBBX 8 2 0 0\nBITMAP\nFF\n80\nENDCHAR\n"
                                  "ENDFONT\n";

// PSF1, 256 glyphs of 2 rows: glyph i has rows {i, 0xFF}; the table maps glyph 5 to ä
// (after a skipped sequence) and glyph 7 to U+263A.
inline std::vector<uint8_t> Psf1WithTable() {
    std::vector<uint8_t> b = {0x36, 0x04, 0x02, 0x02};
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), 0xFF});
    for (int i = 0; i < 256; ++i) {
        if (i == 5) b.insert(b.end(), {0xE4, 0x00, 0xFE, 0xFF, 0x61, 0x00, 0x08, 0x03});
        if (i == 7) b.insert(b.end(), {0x3A, 0x26});
        b.insert(b.end(), {0xFF, 0xFF});
    }
    return b;
}

// PSF2 with two glyphs of 6x3 and a UTF-8 table: glyph 0 is ß, glyph 1 is ╔ (plus a sequence).
inline const std::vector<uint8_t> PSF2 = {
    0x72, 0xB5, 0x4A, 0x86, 0,    0,    0,    0,    32, 0, 0, 0, 1, 0, 0, 0,  // magic, version, header size, flags
    2,    0,    0,    0,    3,    0,    0,    0,    3,  0, 0, 0, 6, 0, 0, 0,  // glyphs, bytes per glyph, height, width
    0xFC, 0x84, 0xF8,                                                         // glyph 0
    0xFC, 0x80, 0x80,                                                         // glyph 1
    0xC3, 0x9F, 0xFF,                                                         // ß
    0xE2, 0x95, 0x94, 0xFE, 0x41, 0xCC, 0x88, 0xFF,                           // ╔, then the sequence A + diaeresis
};
