// The loader's INT 21h functions as a program sees them: registers in, registers and carry out,
// on an mtools floppy behind the FAT12 code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "boot/dos_calls.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"
#include "tests/boot/fake_machine.h"
#include "tests/boot/floppy.h"

using fake_disk::Data;
using fake_disk::Floppy;
using fake_disk::Pattern;

namespace {

// Calls the loader's INT 21h handler the way a DOS program would and checks registers, carry flag,
// screen and disk. Call fills the shared dosFrame, runs DosCall and returns the carry and AX; the
// small helpers first put names or data into the program's segment, because the functions take far
// pointers. The fixture mounts a new floppy and resets the session before each test. Several tests
// finish by examining the disk image from outside, once their files are closed.
constexpr uint16_t PROGRAM = 0x1800;  // DS and ES of the calling program
// The offsets lie far enough apart that a name of up to 255 characters and its NUL fit below the
// next area. Every Read and Write helper call reuses BUFFER, so its old contents are lost.
constexpr uint16_t NAME = 0x8000, OTHER_NAME = 0x8100, BUFFER = 0x9000;

// With the carry set, ax is the DOS error code; otherwise it is the function's answer, such as a
// handle or a byte count.
struct Result {
    bool carry;
    uint16_t ax;
};

// One INT 21h with AX, BX, CX, DX (DS:DX and ES:DI in the program's segment); the upper
// halves of the registers carry a mark that must survive.
Result Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0) {
    // Clearing the whole frame keeps registers of the previous call from leaking into this one.
    dosFrame = DosFrame{};
    dosFrame.eax = 0xA5A50000u | ax;
    dosFrame.ebx = 0xA5A50000u | bx;
    dosFrame.ecx = 0xA5A50000u | cx;
    dosFrame.edx = 0xA5A50000u | dx;
    dosFrame.edi = 0xA5A50000u | di;
    dosFrame.ds = dosFrame.es = PROGRAM;
    dosFrame.flags = 0x0202 | FLAG_CARRY;  // a stale carry is cleared on success
    DosCall();
    EXPECT_EQ(dosFrame.eax >> 16, 0xA5A5u);
    EXPECT_EQ(dosFrame.ecx >> 16, 0xA5A5u);
    EXPECT_EQ(dosFrame.edx >> 16, 0xA5A5u);
    return {(dosFrame.flags & FLAG_CARRY) != 0, static_cast<uint16_t>(dosFrame.eax)};
}

void PutName(uint16_t at, const char* name) {
    // The + 1 copies the terminating NUL, which ends a DOS path name.
    pc::FarWrite(PROGRAM, at, name, static_cast<uint16_t>(std::strlen(name) + 1));
}

Result Open(const char* name, uint8_t access) {
    PutName(NAME, name);
    // The function number 3Dh goes in AH and the access mode in AL: 0 reads, 1 writes, 2 does
    // both.
    return Call(static_cast<uint16_t>(0x3D00 | access), 0, 0, NAME);
}
Result Create(const char* name) {
    PutName(NAME, name);
    return Call(0x3C00, 0, 0, NAME);
}
Result Write(uint16_t handle, const Data& d) {
    pc::FarWrite(PROGRAM, BUFFER, d.data(), static_cast<uint16_t>(d.size()));
    return Call(0x4000, handle, static_cast<uint16_t>(d.size()), BUFFER);
}
Data Read(uint16_t handle, uint16_t len, Result& r) {
    r = Call(0x3F00, handle, len, BUFFER);
    // AX is a byte count only on success. After an error it holds a code, which must not become
    // the length of the data.
    Data d(r.carry ? 0 : r.ax);
    if (!d.empty()) pc::FarRead(PROGRAM, BUFFER, d.data(), static_cast<uint16_t>(d.size()));
    return d;
}

class DosCalls : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = floppy.Source("child.fnt", 4100, 1);
        ASSERT_NO_FATAL_FAILURE(floppy.Make("mmd -i $IMG ::fonts && mcopy -i $IMG child.fnt ::fonts"));
        ASSERT_NO_FATAL_FAILURE(floppy.Mount());
        // The tests count on this: the first file must get handle 5 again, and the list of written
        // files must start empty.
        ResetDosSession();
        fake_machine::Reset();
    }
    Floppy floppy{"dos-calls-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()), 40};
    Data fonts;
};

TEST_F(DosCalls, ErrorCodesComeWithTheCarryFlag) {
    struct Case {
        const char* name;
        Result result;
    };
    const Case cases[] = {
        {"fonts\\child.fnt", {false, 5}},  // the first file handle after the five devices
        {"FONTS\\MISSING.FNT", {true, 2}},
        {"nodir\\child.fnt", {true, 3}},
        {"fonts", {true, 5}},
    };
    for (const Case& c : cases) {
        Result r = Open(c.name, 0);
        EXPECT_EQ(r.carry, c.result.carry) << c.name;
        EXPECT_EQ(r.ax, c.result.ax) << c.name;
        if (!r.carry) {
            // The handle has to be given back, or the eight opens below would run out of handles
            // one too early.
            EXPECT_FALSE(Call(0x3E00, r.ax).carry);
        }
    }
    EXPECT_EQ(Open("fonts\\child.fnt", 3).ax, 12) << "no such access mode";
    // Eight files fit at the same time, so the ninth open reports error 4, too many open files.
    for (int i = 0; i < 8; ++i) ASSERT_FALSE(Open("fonts\\child.fnt", 0).carry);
    Result tooMany = Open("fonts\\child.fnt", 0);
    EXPECT_TRUE(tooMany.carry);
    EXPECT_EQ(tooMany.ax, 4);
    EXPECT_EQ(Call(0x3E00, 99).ax, 6) << "no such handle";
    // Function 39h makes a directory in DOS; this handler does not offer it and answers with error
    // 1, invalid function.
    Result unknown = Call(0x3900);
    EXPECT_TRUE(unknown.carry);
    EXPECT_EQ(unknown.ax, 1);
}

// Each open gets a handle of its own, also when another file is open already.
TEST_F(DosCalls, AFileWrittenIsReadBackThroughItsOwnHandle) {
    // The report stays open until the end, so the capture is written, closed and read again beside
    // another open file.
    Result report = Create("vbeinfo.txt");
    ASSERT_FALSE(report.carry);
    Data capture = Pattern(3000, 2);
    Result capturing = Create("VBEDUMP.BIN");
    ASSERT_FALSE(capturing.carry);
    EXPECT_NE(capturing.ax, report.ax);
    Result w = Write(capturing.ax, capture);
    ASSERT_FALSE(w.carry);
    EXPECT_EQ(w.ax, capture.size());
    ASSERT_FALSE(Call(0x3E00, capturing.ax).carry);

    Result in = Open("vbedump.bin", 0);
    ASSERT_FALSE(in.carry);
    EXPECT_NE(in.ax, report.ax);
    Result r;
    EXPECT_EQ(Read(in.ax, 2000, r), Data(capture.begin(), capture.begin() + 2000));
    // Only 1000 of the 3000 bytes are left, so a request for 2000 comes back short without being
    // an error.
    EXPECT_EQ(Read(in.ax, 2000, r), Data(capture.begin() + 2000, capture.end()));
    EXPECT_EQ(Read(in.ax, 2000, r), Data{}) << "the end of the file is a count of 0";
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(Write(in.ax, {1}).ax, 5) << "opened for reading only";
    ASSERT_FALSE(Call(0x3E00, in.ax).carry);
    ASSERT_FALSE(Call(0x3E00, report.ax).carry);
    floppy.CheckDisk();
    EXPECT_EQ(floppy.Mcopy("VBEDUMP.BIN"), capture);
}

TEST_F(DosCalls, WriteWithNoBytesEndsTheFileThere) {
    Result h = Create("cut.bin");
    ASSERT_FALSE(Write(h.ax, Pattern(5000, 3)).carry);
    ASSERT_FALSE(Call(0x3E00, h.ax).carry);
    h = Open("cut.bin", 2);
    Result r;
    // The data does not matter here. The read moves the file position to 1000, which is where the
    // empty write then cuts the 5000 bytes.
    Read(h.ax, 1000, r);
    Result cut = Call(0x4000, h.ax, 0, BUFFER);
    EXPECT_FALSE(cut.carry);
    EXPECT_EQ(cut.ax, 0);
    ASSERT_FALSE(Call(0x3E00, h.ax).carry);
    floppy.CheckDisk();
    Data expected = Pattern(5000, 3);
    expected.resize(1000);
    EXPECT_EQ(floppy.Mcopy("CUT.BIN"), expected);
}

TEST_F(DosCalls, StandardOutputGoesToTheScreenAndItsLastLineIsKept) {
    const char text[] = "VBE 3.0, 16384 KB\r\nnext";
    pc::FarWrite(PROGRAM, BUFFER, text, sizeof text - 1);
    Result r = Call(0x4000, 1, sizeof text - 1, BUFFER);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, sizeof text - 1);
    EXPECT_EQ(fake_machine::Screen(), text);
    // The text after the last line end does not count yet, so the finished line before it is still
    // the last one.
    EXPECT_EQ(std::string(LastOutputLine().data, LastOutputLine().len), "VBE 3.0, 16384 KB");
    try {
        // AH = 4Ch ends the program with the status in AL, here 7. The fake EndProgram throws, so
        // control gets back to the test.
        Call(0x4C07);
        FAIL() << "function 4Ch returned";
    } catch (const fake_machine::ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 7);
    }
    EXPECT_EQ(std::string(LastOutputLine().data, LastOutputLine().len), "next") << "an unended line counts at the end";
}

// The photo's way onto the disk: a temporary name, the old photo deleted, the new one renamed.
TEST_F(DosCalls, DeleteAndRenameKeepTheListOfWrittenFiles) {
    for (const char* name : {"SCHIRM.BMP", "schirm.$$$"}) {
        Result h = Create(name);
        ASSERT_FALSE(Write(h.ax, Pattern(700, 4)).carry);
        ASSERT_FALSE(Call(0x3E00, h.ax).carry);
    }
    PutName(NAME, "schirm.bmp");
    EXPECT_FALSE(Call(0x4100, 0, 0, NAME).carry);
    // The second delete of the same name must miss with error 2, which proves that the first one
    // removed the entry.
    EXPECT_EQ(Call(0x4100, 0, 0, NAME).ax, 2);
    PutName(NAME, "SCHIRM.$$$");
    PutName(OTHER_NAME, "Schirm.Bmp");
    // Rename takes the old name at DS:DX and the new one at ES:DI.
    EXPECT_FALSE(Call(0x5600, 0, 0, NAME, OTHER_NAME).carry);
    // Two files were created, one was deleted and the other renamed, so one is left, listed under
    // its new name in capitals.
    ASSERT_EQ(WrittenFileCount(), 1);
    EXPECT_STREQ(WrittenFileAt(0).name, "SCHIRM.BMP");
    floppy.CheckDisk();
    EXPECT_EQ(floppy.Mcopy("SCHIRM.BMP"), Pattern(700, 4));
}

TEST_F(DosCalls, WriteProtectedDiskIsAccessDenied) {
    floppy.disk.writeProtected = true;
    Result r = Create("VBEDUMP.BIN");
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 5);
    EXPECT_EQ(WrittenFileCount(), 0);
    // The refused create must not have changed a single byte of the image.
    EXPECT_EQ(floppy.disk.image, floppy.before);
}

TEST_F(DosCalls, TimeOfDayAndVectors) {
    fake_machine::SetBiosTicks(0x000C0000);  // 786432 ticks: 11:59:55.16
    Call(0x2C00);
    // The time comes back packed: hours in CH, minutes in CL, seconds in DH and hundredths in DL.
    EXPECT_EQ(static_cast<uint16_t>(dosFrame.ecx), 11 << 8 | 59);
    EXPECT_EQ(static_cast<uint16_t>(dosFrame.edx), 55 << 8 | 16);
    Call(0x2524, 0, 0, 0x1234);
    uint16_t vector[2];
    // A vector takes four bytes from address 0 on, offset first and then segment, so number 24h
    // lies at 90h.
    pc::FarRead(0, 0x24 * 4, vector, sizeof vector);
    EXPECT_EQ(vector[0], 0x1234);
    EXPECT_EQ(vector[1], PROGRAM);
}

}  // namespace
