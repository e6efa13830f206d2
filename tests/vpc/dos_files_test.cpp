// DOS files on the host directory: case-blind lookup, error codes, full disk, truncation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

// Runs the pc:: file calls against a real temporary directory and checks the returned DOS error
// codes as well as the names and bytes that end up on the host. Each test starts from a machine
// reset onto a fresh directory holding one font. It then works from two sides: through pc:: with
// DOS paths in mixed case, and through std::filesystem to prepare, change or inspect the same
// files. The vpc:: switches for a full disk, a read-only directory and a failing close belong to
// the machine, so they are set after the reset in SetUp.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pixmora-vpc-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "fonts");
        Put("fonts/hylasmk.fnt", "HYLAS");
        vpc::Options options;
        options.dosDir = dir.string();
        vpc::Reset(vpc::DefaultCard(), options);
    }
    void TearDown() override {
        vpc::Reset(vpc::DefaultCard(), {});  // closes what a test left open
        // Deleting entries needs write and search permission on the directory that holds them, so
        // the owner's bits are put back before the removal.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    void Put(const std::string& name, const std::string& content) { std::ofstream(dir / name) << content; }
    // Reads the host file directly, by its exact spelling. A missing file also gives an empty
    // string, so an empty result alone does not prove that the file exists.
    std::string Content(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir;
};

TEST_F(DosFiles, EveryPathComponentMatchesRegardlessOfCase) {
    for (const char* path :
         {"fonts\\HylasMK.fnt", "FONTS\\HYLASMK.FNT", "Fonts/hylasmk.fnt", ".\\fonts\\..\\fonts\\hylasMK.fnt"}) {
        // Both slashes separate components, and the last path goes through . and .. on its way to
        // the file.
        uint16_t handle = 0;
        ASSERT_EQ(pc::FileOpen(path, pc::OPEN_READ, handle), 0) << path;
        char text[8] = {};
        // Starts at 1 so that the check for 0 proves that a successful read sets it.
        uint16_t error = 1;
        // Eight bytes are asked for and the file has five: a read that meets the end of the file
        // is short, not an error. The zeros left in text end the string for the comparison below.
        EXPECT_EQ(pc::FileRead(handle, text, sizeof text, error), 5) << path;
        EXPECT_EQ(error, 0);
        EXPECT_STREQ(text, "HYLAS");
        pc::FileClose(handle);
    }
}

// As on DOS, a new file's name is upper case on the disk.
TEST_F(DosFiles, CreateNamesANewFileInUpperCaseAndReplacesAnOldFileOfAnyCase) {
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileCreate("FONTS\\Child.fnt", handle), 0);
    pc::FileClose(handle);
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "fonts"))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order. In byte order capitals sort before small letters,
    // so CHILD.FNT comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CHILD.FNT", "hylasmk.fnt"}));
    // The existing file is emptied and keeps its lower-case name; a second file in capitals beside
    // it would make later lookups ambiguous.
    ASSERT_EQ(pc::FileCreate("fonts\\HYLASMK.FNT", handle), 0);
    pc::FileClose(handle);
    EXPECT_EQ(Content("fonts/hylasmk.fnt"), "");
    EXPECT_FALSE(fs::exists(dir / "fonts" / "HYLASMK.FNT"));
}

// Only regular files open: a FIFO or a device would wait or read for ever.
TEST_F(DosFiles, ErrorCodes) {
    fs::create_directories(dir / "sub");
    Put("plain", "x");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // The link is judged by what it points to, a character device, so it is refused with 5 just as
    // the pipe is.
    fs::create_symlink("/dev/zero", dir / "zero");
    // The expected DOS codes: 2 is file not found, 3 path not found, 5 access denied and 0
    // success. A missing last component gives 2, while a missing or unusable folder before it
    // gives 3.
    struct Case {
        const char* path;
        uint16_t openError, deleteError, createError;
    };
    const Case cases[] = {
        {"fonts\\missing.fnt", 2, 2, 0},
        {"nodir\\child.fnt", 3, 3, 3},
        {"plain\\child.fnt", 3, 3, 3},  // a file where a directory should be
        {"fonts\\", 3, 3, 3},
        {"fonts", 5, 5, 5},  // the name is a directory
        {"SUB", 5, 5, 5},
        {"pipe", 5, 5, 5},
        {"zero", 5, 5, 5},
    };
    for (const Case& c : cases) {
        uint16_t handle = 0;
        EXPECT_EQ(pc::FileOpen(c.path, pc::OPEN_READ, handle), c.openError) << c.path;
        EXPECT_EQ(pc::FileOpen(c.path, pc::OPEN_READ_WRITE, handle), c.openError) << c.path;
        EXPECT_EQ(pc::FileDelete(c.path), c.deleteError) << c.path;
        // Creating comes last because it succeeds for fonts\missing.fnt; done earlier, it would
        // make the file that open and delete must report as missing.
        uint16_t created = pc::FileCreate(c.path, handle);
        EXPECT_EQ(created, c.createError) << c.path;
        if (created == 0) pc::FileClose(handle);
    }
    // The refused delete and create must have left the pipe itself in place.
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
}

// As DOS function 56h: the new name must not exist, the old one must. A name
// removed or renamed away comes back with its old spelling, so a file
// replaced through a temporary one keeps its name; a name never seen is upper case.
TEST_F(DosFiles, RenameAndDelete) {
    Put("a.$$$", "new");
    Put("b.bmp", "old");
    // The existing b.bmp is found although the case differs, so the rename is refused rather than
    // replacing the file.
    EXPECT_EQ(pc::FileRename("A.$$$", "b.BMP"), 5);
    EXPECT_EQ(pc::FileRename("missing", "c.bmp"), 2);
    EXPECT_EQ(pc::FileRename("A.$$$", "nodir\\c.bmp"), 3);
    // Both calls below would succeed in a writable directory, so the 5 comes from the switch
    // alone. The same delete is repeated once the switch is off.
    vpc::SetReadOnlyDirectory(true);
    EXPECT_EQ(pc::FileDelete("B.BMP"), 5);
    EXPECT_EQ(pc::FileRename("A.$$$", "c.bmp"), 5);
    vpc::SetReadOnlyDirectory(false);
    EXPECT_EQ(pc::FileDelete("B.BMP"), 0);
    EXPECT_EQ(pc::FileDelete("B.BMP"), 2);
    // b.bmp was deleted just above, so the name asked for as B.BMP returns in its old lower-case
    // spelling. This is the usual way to save: write a temporary file, delete the old one, rename.
    EXPECT_EQ(pc::FileRename("A.$$$", "B.BMP"), 0);
    auto names = [this] {
        std::vector<std::string> all;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"b.bmp", "fonts"}));
    EXPECT_EQ(Content("b.bmp"), "new");
    EXPECT_EQ(pc::FileRename("B.BMP", "c.bmp"), 0);
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileCreate("B.Bmp", handle), 0);
    EXPECT_EQ(pc::FileClose(handle), 0);
    ASSERT_EQ(pc::FileCreate("a.$$$", handle), 0);
    EXPECT_EQ(pc::FileClose(handle), 0);
    // c.bmp never existed on the disk, so it became C.BMP. The names b.bmp and a.$$$ had been
    // renamed away, so creating them again brings back their small letters, whatever case the call
    // used.
    EXPECT_EQ(names(), (std::vector<std::string>{"C.BMP", "a.$$$", "b.bmp", "fonts"}));
}

// A close reports the DOS error: 6 for a handle that is not open, and the
// injected write fault at the chosen close for writing of that file.
TEST_F(DosFiles, CloseReportsItsError) {
    // The fault is set before the file exists and under a lower-case name, yet it applies to the
    // file opened below as PHOTO.$$$.
    vpc::SetCloseFails("photo.$$$", 2);
    auto writeAndClose = [](const char* text) {
        uint16_t handle = 0, error = 0;
        // Opening for reading and writing does not cut the file and starts at its beginning, so
        // each call overwrites the same three bytes.
        EXPECT_EQ(pc::FileOpen("PHOTO.$$$", pc::OPEN_READ_WRITE, handle), 0);
        EXPECT_EQ(pc::FileWrite(handle, text, 3, error), 3);
        return pc::FileClose(handle);
    };
    Put("photo.$$$", "");
    EXPECT_EQ(writeAndClose("abc"), 0);
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileOpen("photo.$$$", pc::OPEN_READ, handle), 0);
    EXPECT_EQ(pc::FileClose(handle), 0) << "a close for reading is not counted";
    // The handle was closed on the line before, so it is refused like 999, which was never given
    // out.
    EXPECT_EQ(pc::FileClose(handle), 6);
    EXPECT_EQ(pc::FileClose(999), 6);
    // This is the second close for writing: the one after abc was the first, and neither the close
    // for reading nor the two refused ones count. Code 29 is the DOS write fault.
    EXPECT_EQ(writeAndClose("def"), 29);
    EXPECT_EQ(Content("photo.$$$"), "def") << "the file stays as far as it was written";
    EXPECT_EQ(writeAndClose("ghi"), 0) << "only that one close fails";
}

// Lookups keep the listings they read; every change made outside the
// program, between two opens, still shows at the second.
TEST_F(DosFiles, ChangesBehindTheProgramsBackShowAtTheNextOpen) {
    // Gives either the content or the word error with its code, so one expected string can
    // describe both outcomes of a step.
    auto read = [](const char* path) {
        uint16_t handle = 0;
        if (uint16_t error = pc::FileOpen(path, pc::OPEN_READ, handle)) return "error " + std::to_string(error);
        char text[16] = {};
        uint16_t error = 0;
        // One byte less than the buffer is read, so the last zero always ends the string.
        pc::FileRead(handle, text, sizeof text - 1, error);
        pc::FileClose(handle);
        return std::string(text);
    };
    // The steps build on one another and cannot be reordered. After the second, hylasmk.fnt and
    // HYLASMK.FNT exist side by side and the exact spelling wins; the fourth moves the lower-case
    // one, recognised by its content HYLAS. The last gives error 3, not 2, because the folder
    // itself is gone.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* path;
        const char* expected;
    } steps[] = {
        {"a new file", [&] { Put("fonts/new.fnt", "NEW"); }, "FONTS\\NEW.FNT", "NEW"},
        {"an exact name beside a near one", [&] { Put("fonts/HYLASMK.FNT", "UPPER"); }, "fonts\\HYLASMK.FNT", "UPPER"},
        {"a removed file", [&] { fs::remove(dir / "fonts/new.fnt"); }, "fonts\\new.fnt", "error 2"},
        {"a renamed file", [&] { fs::rename(dir / "fonts/hylasmk.fnt", dir / "fonts/moved.fnt"); }, "fonts\\MOVED.FNT",
         "HYLAS"},
        {"the folder replaced",
         [&] {
             // The new folder has another spelling but holds a file of the same name. A lookup
             // still tied to the old folder would find HYLAS instead of OTHER.
             fs::rename(dir / "fonts", dir / "old");
             fs::create_directories(dir / "Fonts");
             Put("Fonts/moved.fnt", "OTHER");
         },
         "fonts\\moved.fnt", "OTHER"},
        {"the folder removed", [&] { fs::remove_all(dir / "Fonts"); }, "fonts\\moved.fnt", "error 3"},
    };
    for (const Step& step : steps) {
        read(step.path);  // the listings as they were
        step.change();
        EXPECT_EQ(read(step.path), step.expected) << step.what;
    }
}

// A linked folder can change where no watch of the DOS directory sees it:
// here its target's parent is replaced outside.
TEST_F(DosFiles, ALinkedFolderIsFollowedToWhereItPointsNow) {
    // This folder lies beside dir, not in it, so TearDown does not remove it and the test has to
    // do so at its end.
    fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside / "now");
    std::ofstream(outside / "now" / "a.fnt") << "FIRST";
    fs::create_symlink(outside / "now", dir / "linked");
    auto read = [] {
        uint16_t handle = 0;
        if (uint16_t error = pc::FileOpen("LINKED\\A.FNT", pc::OPEN_READ, handle))
            return "error " + std::to_string(error);
        char text[16] = {};
        uint16_t error = 0;
        pc::FileRead(handle, text, sizeof text - 1, error);
        pc::FileClose(handle);
        return std::string(text);
    };
    EXPECT_EQ(read(), "FIRST");
    // The link stores a path, so it dangles after this rename until outside/now exists again. The
    // new file is spelled A.FNT instead of a.fnt, so a listing kept from the first read would lead
    // to a name that is no longer there.
    fs::rename(outside, outside.string() + "-old");
    fs::create_directories(outside / "now");
    std::ofstream(outside / "now" / "A.FNT") << "SECOND";
    EXPECT_EQ(read(), "SECOND");
    fs::remove_all(outside);
    fs::remove_all(outside.string() + "-old");
}

TEST_F(DosFiles, ReadOnlyFileRefusesReadWriteButOpensForReading) {
    fs::permissions(dir / "fonts" / "hylasmk.fnt", fs::perms::owner_read | fs::perms::group_read);
    uint16_t handle = 0;
    EXPECT_EQ(pc::FileOpen("fonts\\HylasMK.fnt", pc::OPEN_READ_WRITE, handle), 5);
    // Creating over an existing file would empty it, so it needs the same write permission as
    // opening for writing.
    EXPECT_EQ(pc::FileCreate("fonts\\HylasMK.fnt", handle), 5);
    ASSERT_EQ(pc::FileOpen("fonts\\HylasMK.fnt", pc::OPEN_READ, handle), 0);
    uint16_t error = 0;
    // The handle is valid but was opened for reading, so the error is 5 and not the 6 of an
    // unknown handle.
    EXPECT_EQ(pc::FileWrite(handle, "x", 1, error), 0);
    EXPECT_EQ(error, 5);
    pc::FileClose(handle);
}

TEST_F(DosFiles, ReadOnlyDirectoryRefusesCreateAndReadWrite) {
    // The same refusal has to come from the virtual PC's own switch and from real permissions on
    // the host folder.
    const std::function<void()> makeReadOnly[] = {
        [] { vpc::SetReadOnlyDirectory(true); },
        [this] { fs::permissions(dir / "fonts", fs::perms::owner_read | fs::perms::owner_exec); },
    };
    for (const auto& readOnly : makeReadOnly) {
        readOnly();
        uint16_t handle = 0;
        EXPECT_EQ(pc::FileCreate("fonts\\new.fnt", handle), 5);
        EXPECT_FALSE(fs::exists(dir / "fonts" / "NEW.FNT"));
        // Both ways are undone after each pass, whichever was used. Without this the host folder
        // would stay locked and TearDown could not delete the font in it.
        vpc::SetReadOnlyDirectory(false);
        fs::permissions(dir / "fonts", fs::perms::owner_all);
    }
    vpc::SetReadOnlyDirectory(true);
    uint16_t handle = 0;
    // The file's own permissions allow writing; the read-only directory alone refuses it, while
    // reading still works.
    EXPECT_EQ(pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ_WRITE, handle), 5);
    EXPECT_EQ(pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ, handle), 0);
    pc::FileClose(handle);
}

TEST_F(DosFiles, FullDiskGivesShortWritesWithoutError) {
    // Ten bytes fit: the first write takes six, the second only four of its six, the third none.
    // The error stays 0 throughout, so a program notices a full disk only by comparing the count
    // returned with the count it asked for.
    vpc::SetDiskFullAfter(10);
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileCreate("photo.bmp", handle), 0);
    uint16_t error = 1;
    EXPECT_EQ(pc::FileWrite(handle, "abcdef", 6, error), 6);
    EXPECT_EQ(pc::FileWrite(handle, "ghijkl", 6, error), 4);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(pc::FileWrite(handle, "mn", 2, error), 0);
    EXPECT_EQ(error, 0);
    pc::FileClose(handle);
    EXPECT_EQ(Content("PHOTO.BMP"), "abcdefghij");
}

TEST_F(DosFiles, ZeroLengthWriteCutsTheFileAtThePosition) {
    Put("old.bmp", "0123456789");
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileOpen("OLD.BMP", pc::OPEN_READ_WRITE, handle), 0);
    uint16_t error = 1;
    EXPECT_EQ(pc::FileWrite(handle, "ab", 2, error), 2);
    // After two bytes the position is 2, and a write of length 0 ends the file there. It is a
    // truncation, not a call without effect, so code must not issue one by accident.
    EXPECT_EQ(pc::FileWrite(handle, "", 0, error), 0);
    EXPECT_EQ(error, 0);
    pc::FileClose(handle);
    EXPECT_EQ(Content("old.bmp"), "ab");
}

TEST_F(DosFiles, FifteenFilesFillTheHandleTable) {
    std::vector<uint16_t> handles;
    uint16_t handle = 0;
    while (pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ, handle) == 0) {
        handles.push_back(handle);
        // Stops the loop should the table never fill up.
        ASSERT_LT(handles.size(), 100u);
    }
    // A DOS program has 20 handles by default, and the five standard devices take the first ones,
    // which leaves 15.
    EXPECT_EQ(handles.size(), 15u);
    EXPECT_EQ(pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ, handle), 4);
    // Creating a file needs a handle too, so it fails with the same code 4, too many open files.
    EXPECT_EQ(pc::FileCreate("another", handle), 4);
    pc::FileClose(handles.back());
    EXPECT_EQ(pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ, handle), 0);
    // The reopened file may have another number, so the list is updated for the closing loop.
    handles.back() = handle;
    for (uint16_t h : handles) pc::FileClose(h);
}

TEST_F(DosFiles, ClosedOrUnknownHandlesAreRefused) {
    uint16_t handle = 0;
    ASSERT_EQ(pc::FileOpen("fonts\\hylasmk.fnt", pc::OPEN_READ, handle), 0);
    pc::FileClose(handle);
    char byte;
    uint16_t error = 0;
    // A count of 0 also means the end of a file, so only the error tells a refused handle apart.
    EXPECT_EQ(pc::FileRead(handle, &byte, 1, error), 0);
    EXPECT_EQ(error, 6);
    EXPECT_EQ(pc::FileWrite(999, &byte, 1, error), 0);
    EXPECT_EQ(error, 6);
}

}  // namespace
