// The VBE BIOS: controller and mode information, mode set, current mode, window control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/little_endian.h"
#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/vpc/int10_call.h"

namespace {

// Exercises the VBE calls of the virtual BIOS through int 10h. Each test resets the machine to a
// card profile, issues functions with Call (AX, BX, CX, DX, then an optional caller block) and
// checks the returned registers, the block and the machine's own state. Because Reset comes first,
// no test depends on another. The two helpers follow far pointers that the controller block stores
// as offset then segment; the last tests read card tables directly, without any BIOS call.
std::string FarString(const uint8_t* pointer) {
    char text[64] = {};
    pc::FarRead(ReadLe16(pointer + 2), ReadLe16(pointer), text, sizeof text - 1);
    return text;
}

// Walks the far list word by word until the FFFFh terminator. The size check bounds a list that
// lacks one: reading stops once 201 modes are stored.
std::vector<uint16_t> FarModeList(const uint8_t* pointer) {
    std::vector<uint16_t> modes;
    uint16_t seg = ReadLe16(pointer + 2), off = ReadLe16(pointer);
    for (;; off = static_cast<uint16_t>(off + 2)) {
        uint8_t word[2];
        pc::FarRead(seg, off, word, 2);
        if (ReadLe16(word) == 0xFFFF || modes.size() > 200) break;
        modes.push_back(ReadLe16(word));
    }
    return modes;
}

TEST(VbeControllerInfo, AnswersWithSignatureMemoryAndPointersIntoBiosMemory) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint8_t block[512];
    // The AAh fill makes untouched bytes recognisable and also ensures the block carries no "VBE2"
    // preset.
    std::memset(block, 0xAA, sizeof block);
    pc::Regs r = Call(0x4F00, 0, 0, 0, block, sizeof block);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "VESA");
    EXPECT_EQ(ReadLe16(block + 0x04), 0x0200);
    EXPECT_EQ(ReadLe16(block + 0x12), 64);  // 4 MB in 64 KB units
    EXPECT_EQ(FarString(block + 0x06), "Pixmora Virtual SVGA");
    EXPECT_NE(ReadLe16(block + 0x08), 0) << "the OEM string lies in BIOS memory, not in the caller's block";
    std::vector<uint16_t> modes = FarModeList(block + 0x0E);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), 0x100);
    EXPECT_EQ(modes.back(), 0x123);
}

TEST(VbeControllerInfo, WritesNoMoreThanTheCallerOffers) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint8_t block[64];
    std::memset(block, 0xAA, sizeof block);
    // Twenty bytes end exactly after the TotalMemory word at 12h. Its value 64 is 0040h, so the
    // high byte at offset 19 must turn from AAh to 0, while offset 20 keeps the fill.
    Call(0x4F00, 0, 0, 0, block, 20);
    EXPECT_EQ(block[19], 0);  // TotalMemory high byte
    EXPECT_EQ(block[20], 0xAA);
}

TEST(VbeControllerInfo, AVbe12CardFillsOnlyTheOldBlock) {
    vpc::Reset(vpc::CardVbe12(), {});
    uint8_t block[512];
    std::memset(block, 0xAA, sizeof block);
    Call(0x4F00, 0, 0, 0, block, sizeof block);
    // Version 1.2 is coded as 0102h, and 16 units of 64 KB make 1 MB. Bytes 255 and 256 then mark
    // the edge between what was written and what was left alone.
    EXPECT_EQ(ReadLe16(block + 0x04), 0x0102);
    EXPECT_EQ(ReadLe16(block + 0x12), 16);
    EXPECT_EQ(block[255], 0);
    EXPECT_EQ(block[256], 0xAA);
}

// A VBE 2.0 BIOS writes its 512-byte block only for a caller that presets
// "VBE2"; any other caller gets the 256 bytes of VBE 1.x.
TEST(VbeControllerInfo, OnlyAVbe2PresetGetsTheWholeBlock) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint8_t block[512];
    std::memset(block, 0xAA, sizeof block);
    Call(0x4F00, 0, 0, 0, block, sizeof block);
    EXPECT_EQ(block[255], 0);
    EXPECT_EQ(block[256], 0xAA);
    // The first call left "VESA" in these four bytes, so the preset has to be written again before
    // each call that wants the long block.
    std::memcpy(block, "VBE2", 4);
    Call(0x4F00, 0, 0, 0, block, sizeof block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "VESA");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 256)), "Pixmora Virtual SVGA") << "the OEM data area";
}

TEST(VbeWithoutBios, EveryFunctionLeavesRegistersAndBlockAlone) {
    vpc::Reset(vpc::CardNoVbe(), {});
    uint8_t block[512];
    // The marker differs from "VESA", so an answer would show. Only these four bytes are set, and
    // only they are compared later.
    std::memcpy(block, "ASEV", 4);
    for (uint16_t ax : {0x4F00, 0x4F01, 0x4F02, 0x4F03, 0x4F05}) {
        // Mode 101h goes into both BX and CX because the mode set takes its number from BX and the
        // mode query from CX.
        pc::Regs r = Call(ax, 0x101, 0x101, 0, block, sizeof block);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x101);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "ASEV");
    // Still the text mode the machine had after Reset, so 4F02h did not switch anything.
    EXPECT_EQ(vpc::CurrentMode(), 3);
}

TEST(VbeModeInfo, KnownModeFillsTheBlock) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint8_t block[256] = {};
    pc::Regs r = Call(0x4F01, 0, 0x101, 0, block, sizeof block);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(ReadLe16(block + 0x12), 640);
    EXPECT_EQ(ReadLe16(block + 0x14), 480);
    EXPECT_EQ(block[0x19], 8);
    EXPECT_EQ(block[0x1B], 4);
    // Bytes per scan line: 640 pixels at 8 bits each give 640 bytes, with no padding.
    EXPECT_EQ(ReadLe16(block + 0x10), 640);
    EXPECT_EQ(ReadLe16(block + 0x04), 64);
    EXPECT_EQ(ReadLe16(block + 0x08), 0xA000);
}

TEST(VbeModeInfo, UnknownModeLeavesTheBlockUntouched) {
    vpc::Reset(vpc::DefaultCard(), {});
    // 108h and 11Ch fall into gaps of the default card's mode list, 124h comes just after its last
    // entry, and 400h lies far beyond it.
    for (uint16_t mode : {0x108, 0x11C, 0x124, 0x400}) {
        uint8_t block[256];
        std::memset(block, 0x5A, sizeof block);
        pc::Regs r = Call(0x4F01, 0, mode, 0, block, sizeof block);
        EXPECT_NE(r.ax, 0x004F) << std::hex << mode;
        for (uint8_t b : block) ASSERT_EQ(b, 0x5A) << std::hex << mode;
    }
}

TEST(VbeSetMode, ClearsVideoMemoryUnlessAskedNotTo) {
    vpc::Reset(vpc::DefaultCard(), {});
    uint8_t* video = vpc::VideoMemory();
    video[0] = 7;
    // Marking the first and the last byte shows that the clear spans the whole memory, not just
    // the visible screen or one window.
    video[vpc::VideoMemorySize() - 1] = 7;
    EXPECT_EQ(Call(0x4F02, 0x101).ax, 0x004F);
    EXPECT_EQ(video[0], 0);
    EXPECT_EQ(video[vpc::VideoMemorySize() - 1], 0);
    EXPECT_EQ(vpc::TextColumns(), 0);
    video[5] = 9;
    // Bit 15 asks the BIOS to keep video memory; the mode is still 103h, and the read-back below
    // comes without the flag.
    Call(0x4F02, 0x8103);
    EXPECT_EQ(video[5], 9);
    EXPECT_EQ(Call(0x4F03).bx, 0x103);
}

TEST(VbeSetMode, VgaModeTwelveThroughVbeAndUnknownModesRefused) {
    vpc::Reset(vpc::DefaultCard(), {});
    EXPECT_EQ(Call(0x4F02, 0x12).ax, 0x004F);
    EXPECT_EQ(vpc::CurrentMode(), 0x12);
    EXPECT_EQ(Call(0x4F03).bx, 0x12);
    EXPECT_NE(Call(0x4F02, 0x124).ax, 0x004F);
    EXPECT_NE(Call(0x4F02, 0x4101).ax, 0x004F) << "no linear frame buffer";
    // Both refused calls must leave the earlier mode 12h in force.
    EXPECT_EQ(vpc::CurrentMode(), 0x12);
}

TEST(VbeWindow, PositionBeyondVideoMemoryIsRefusedAndKeepsTheWindow) {
    // With 1024 KB of memory and 64 KB granularity, positions 0 to 15 are valid; position 16 would
    // start at 1 MB, exactly past the end.
    vpc::Reset(vpc::CardFromModes({{0x101, 640, 480, 8, 0, 0, 64, 0, 0}}, 1024), {});
    Call(0x4F02, 0x101);
    EXPECT_EQ(Call(0x4F05, 0, 0, 15).ax, 0x004F);
    EXPECT_EQ(vpc::WindowOffset(), 15u * 65536);
    for (uint16_t position : {16, 0x7FFF, 0xFFFF}) {
        EXPECT_NE(Call(0x4F05, 0, 0, position).ax, 0x004F) << position;
        EXPECT_EQ(vpc::WindowOffset(), 15u * 65536);
    }
    EXPECT_EQ(Call(0x4F05, 0x0100).dx, 15) << "BH=1 reads the position back";
    // The count covers refused and read-only calls too: one accepted set, three refused ones and
    // one get make 5.
    EXPECT_EQ(vpc::BankCallCount(), 5);
}

// Window B answers only in a mode whose WinBAttributes say it exists.
TEST(VbeWindow, WindowBIsRefusedWhereTheModeHasNone) {
    vpc::Card card = vpc::CardFromModes({{0x101, 640, 480, 8}, {0x103, 800, 600, 8}});
    card.modes[1].info[3] = 0x07;  // 103h: window B exists, readable, writable
    vpc::Reset(card, {});
    Call(0x4F02, 0x101);
    // BL=1 selects window B, and BH chooses between set (0) and get (1). 014Fh means the function
    // exists but this call failed, so both directions are refused.
    EXPECT_EQ(Call(0x4F05, 0x0001, 0, 3).ax, 0x014F);
    EXPECT_EQ(Call(0x4F05, 0x0101).ax, 0x014F);
    EXPECT_EQ(vpc::WindowOffset(), 0u);
    Call(0x4F02, 0x103);
    EXPECT_EQ(Call(0x4F05, 0x0001, 0, 3).ax, 0x004F);
    EXPECT_EQ(vpc::WindowOffset(), 3u * 65536);
}

TEST(VbeWindow, ReadsAndWritesLandAtPositionTimesGranularity) {
    // The granularity scales only the start of the window, which stays 64 KB long. At 16 KB,
    // position 3 starts at 49152 (C000h), so the write at FFFEh lands at 1BFFEh.
    for (uint16_t granularity : {64, 16, 4}) {
        vpc::Card card = vpc::CardFromModes({{0x101, 640, 480, 8, 0, 0, granularity, 0, 0}});
        card.modes[0].info[3] = 0x07;  // window B exists, readable, writable
        vpc::Reset(card, {});
        Call(0x4F02, 0x101);
        // Both windows get the same position, so the result does not depend on which of them
        // serves a read or a write.
        Call(0x4F05, 0x0000, 0, 3);  // window A
        Call(0x4F05, 0x0001, 0, 3);  // window B maps the same
        const uint8_t bytes[] = {1, 2, 3};
        pc::FarWrite(0xA000, 0xFFFE, bytes, 2);
        pc::FarWrite(0xA000, 0x0010, bytes + 2, 1);
        uint32_t base = 3u * granularity * 1024;
        EXPECT_EQ(vpc::VideoMemory()[base + 0xFFFE], 1) << granularity;
        EXPECT_EQ(vpc::VideoMemory()[base + 0xFFFF], 2) << granularity;
        EXPECT_EQ(vpc::VideoMemory()[base + 0x10], 3) << granularity;
        uint8_t back[3] = {};
        pc::FarRead(0xA000, 0xFFFE, back, 2);
        EXPECT_EQ(back[1], 2) << granularity;
    }
}

TEST(VbeWindow, WindowPastTheEndOfMemoryDropsWritesAndReadsZero) {
    // 256 KB card, 16 KB granularity: position 15 leaves 16 KB of the window inside memory.
    vpc::Reset(vpc::CardFromModes({{0x101, 320, 200, 8, 0, 0, 16, 0, 0}}, 256), {});
    // Position 15 starts at 15 * 16 KB = 3C000h, and memory ends at 40000h, so window offsets from
    // 4000h on have nothing behind them.
    Call(0x4F02, 0x101);
    ASSERT_EQ(Call(0x4F05, 0, 0, 15).ax, 0x004F);
    // The span runs from offset 3000h to the window's end, D000h bytes. Its first 1000h bytes are
    // backed by memory, the rest are not.
    std::vector<uint8_t> ones(0x10000 - 0x3000, 1);
    pc::FarFill(0xA000, 0x3000, 1, static_cast<uint16_t>(ones.size()));
    EXPECT_EQ(vpc::VideoMemory()[vpc::VideoMemorySize() - 1], 1);
    // Prefilled with 9, a value that neither the fill nor the empty area yields, so a byte the
    // read skipped would show up.
    std::vector<uint8_t> back(ones.size(), 9);
    pc::FarRead(0xA000, 0x3000, back.data(), static_cast<uint16_t>(back.size()));
    EXPECT_EQ(back[0x0FFF], 1);  // last byte of memory
    EXPECT_EQ(back[0x1000], 0);
    EXPECT_EQ(back.back(), 0);
}

TEST(DefaultCard, OffersTheStandardModesThatFitFourMegabytes) {
    vpc::Card card = vpc::DefaultCard();
    std::vector<uint16_t> numbers;
    for (const vpc::CardMode& m : card.modes) numbers.push_back(m.number);
    // The expected order matters as well, since the vectors are compared element by element. The
    // gaps 108h-10Ch and 11Ch-11Fh must stay empty.
    std::vector<uint16_t> expected = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107};
    for (uint16_t n = 0x10D; n <= 0x11B; ++n) expected.push_back(n);
    for (uint16_t n = 0x120; n <= 0x123; ++n) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    for (const vpc::CardMode& m : card.modes) {
        const uint8_t* b = m.info.data();
        // In the planar model (3) the line length covers one plane, so the size is multiplied by
        // the bits per pixel. For 1280x1024x4 that is 160 * 1024 * 4 = 655360 bytes.
        uint32_t planes = b[0x1B] == 3 ? b[0x19] : 1;
        EXPECT_LE(uint32_t{ReadLe16(b + 0x10)} * ReadLe16(b + 0x14) * planes, card.MemoryBytes())
            << std::hex << m.number;
    }
}

TEST(Vbe12Card, OffersOnlyOldModesThatFitOneMegabyte) {
    vpc::Card card = vpc::CardVbe12();
    EXPECT_EQ(card.MemoryBytes(), 1024u * 1024);
    EXPECT_NE(card.Find(0x106), nullptr);  // 1280x1024x4 planar: 640 KB
    EXPECT_EQ(card.Find(0x107), nullptr);  // 1280x1024x8: 1.25 MB
    EXPECT_NE(card.Find(0x114), nullptr);  // 800x600x16: 937.5 KB
    // 800x600 at 24 bits needs 1440000 bytes, more than the 1048576 available.
    EXPECT_EQ(card.Find(0x115), nullptr);
    EXPECT_EQ(card.Find(0x120), nullptr);
}

}  // namespace
