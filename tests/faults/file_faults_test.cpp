// File faults of a whole run: broken font folders, a directory that refuses writing, a full disk, a blocked photo.
// Elsewhere: no fonts folder at all in tests/app/main_loop_test.cpp (MainLoop.FatalEnds); the photo
// export alone under a full disk and a read-only directory in tests/kit/bmp_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_run.h"

namespace fs = std::filesystem;
using faults::PHOTO_BYTES;

namespace {

// The temporary stream closes at the end of the statement, so the content is in the file before
// the next step. An existing file is cut to nothing first.
void Put(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// also fails when the file is gone.
std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives back a closure instead of setting the limit now: the table of cases is built before the
// first run, and the limit must reach the machine of its own run.
std::function<void()> DiskFullAfter(long bytes) {
    return [bytes] { vpc::SetDiskFullAfter(bytes); };
}

// The closure keeps only the pointer, so name must live until the run. The callers pass string
// literals.
std::function<void()> CloseFails(const char* name) {
    return [name] { vpc::SetCloseFails(name); };
}

// Takes away just the write bits, so reading still works. On a directory this refuses new, renamed
// and removed entries, while a writable file already in it can still be rewritten.
void ReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Parts of the photo in bytes, used to place the point where the disk fills up. With 480 rows they
// add up to 54 + 1024 + 307200 = 308248, which is PHOTO_BYTES.
constexpr long HEADER = 54, PALETTE = 1024, ROW = 640;

// The directory's entries in name order.
std::string Names(const std::string& dir) {
    // A directory is walked in no fixed order, so the names are sorted before they are joined. The
    // sort goes by byte value, which puts SCHIRM.$$$ before fonts and schirm.bmp.
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
}

// Thirteen bytes of text, so neither a whole nor a partial new photo can pass for it.
void OldPhoto(const std::string& dir) { Put(fs::path(dir) / "schirm.bmp", "the old photo"); }
// The content shows that the old photo was not touched, and the exact list of names shows that no
// temporary file stayed behind.
void OldPhotoKept(const std::string& dir) {
    EXPECT_EQ(Content(fs::path(dir) / "schirm.bmp"), "the old photo");
    EXPECT_EQ(Names(dir), "fonts schirm.bmp");
}
// Looks at the size alone. The name is taken as given and not through PhotoPath, and file_size
// throws when there is no such file.
void NewPhotoAs(const std::string& dir, const char* name) {
    EXPECT_EQ(fs::file_size(fs::path(dir) / name), PHOTO_BYTES);
}

// Files of the user's with the temporary names: the photo takes the next free one.
void UsersTemporaryFiles(const std::string& dir, int count) {
    // The file must be written before it loses its write bits. It counts as the first of count
    // files, the numbered ones make up the rest.
    Put(fs::path(dir) / "SCHIRM.$$$", "the user's own");
    ReadOnly(fs::path(dir) / "SCHIRM.$$$");
    // A count of 1 adds nothing here, a count of 11 adds schirm.$$0 to schirm.$$9.
    for (int i = 0; i + 1 < count; ++i) Put(fs::path(dir) / ("schirm.$$" + std::to_string(i)), "mine too");
}
// Must be given the same count as UsersTemporaryFiles, since it works out the same names again.
void UsersTemporaryFilesKept(const std::string& dir, int count) {
    EXPECT_EQ(Content(fs::path(dir) / "SCHIRM.$$$"), "the user's own");
    for (int i = 0; i + 1 < count; ++i)
        EXPECT_EQ(Content(fs::path(dir) / ("schirm.$$" + std::to_string(i))), "mine too");
}

// What a run must leave: every wait up to the fault, one report line, text mode.
struct FileFault {
    const char* name;
    std::function<void(const std::string&)> prepare;
    // Takes effect at the first keyboard poll, so whatever the program read before that poll is
    // not hit by it. That is why the failing font read below still expects one wait.
    std::function<void()> inject;
    int status;
    std::string text;
    size_t waits;                                      // 0: before the menu, 2: menu and mode list, 4: all
    std::function<void(const std::string&)> leftOver;  // what the directory must still hold
};

}  // namespace

// All cases press the same keys, so the number of waits tells how far the program came: a failed
// photo ends the run after the menu and the mode list, a whole one goes on to the notice and back
// to the menu.
TEST(FileFaults, EachEndsAsDocumentedAndLosesNothing) {
    const FileFault cases[] = {
        {"fonts is a file: the path to every font is missing",
         [](const std::string& d) {
             // The folder has to go with all its fonts before a plain file can take its name.
             fs::remove_all(fs::path(d) / "fonts");
             Put(fs::path(d) / "fonts", "not a folder");
         },
         {},
         3,
         "Pfad nicht gefunden: fonts\\Square.fnt\r\n",
         0,
         [](const std::string& d) { EXPECT_EQ(Content(fs::path(d) / "fonts"), "not a folder"); }},
        {"a font file is a directory: DOS refuses to open it",
         [](const std::string& d) {
             // The font file is removed first because a directory cannot be created over it.
             fs::remove(fs::path(d) / "fonts" / "HylasMK.fnt");
             fs::create_directory(fs::path(d) / "fonts" / "HylasMK.fnt");
         },
         {},
         3,
         "Zugriff nicht gestattet: fonts\\HylasMK.fnt\r\n",
         0,
         [](const std::string& d) { EXPECT_TRUE(fs::is_directory(fs::path(d) / "fonts" / "HylasMK.fnt")); }},
        {"read-only current directory: the fonts are read, the photo cannot be made",
         [](const std::string& d) {
             // There is no old schirm.bmp here that could be rewritten in place, so the refusal to
             // create a file ends the run. The cases with ReadOnly(d) further down differ in just
             // that.
             fs::permissions(d, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         {},
         3,
         "Zugriff nicht gestattet: schirm.bmp\r\n",
         2,
         [](const std::string& d) { EXPECT_FALSE(fs::exists(faults::PhotoPath(d))); }},
        // A failed photo leaves the old one as it was and no partial file.
        // The virtual disk counts only what is written, so room for less than
        // a photo while an old one stays is also a real disk with room for
        // one photo but not two: the old photo stays, the new one fails.
        {"disk full at the header", OldPhoto, DiskFullAfter(0), 3, "Datentraeger voll: schirm.bmp\r\n", 2,
         OldPhotoKept},
        {"disk full in the palette", OldPhoto, DiskFullAfter(HEADER + 100), 3, "Datentraeger voll: schirm.bmp\r\n", 2,
         OldPhotoKept},
        {"disk full in a row", OldPhoto, DiskFullAfter(HEADER + PALETTE + 240 * ROW + 17), 3,
         "Datentraeger voll: schirm.bmp\r\n", 2, OldPhotoKept},
        {"disk full one byte before the end", OldPhoto, DiskFullAfter(long(PHOTO_BYTES) - 1), 3,
         "Datentraeger voll: schirm.bmp\r\n", 2, OldPhotoKept},
        {"disk full one byte before the end, no old photo",
         {},
         DiskFullAfter(long(PHOTO_BYTES) - 1),
         3,
         "Datentraeger voll: schirm.bmp\r\n",
         2,
         [](const std::string& d) { EXPECT_EQ(Names(d), "fonts"); }},
        {"room for just the photo",
         {},
         DiskFullAfter(long(PHOTO_BYTES)),
         0,
         "",
         4,
         [](const std::string& d) { EXPECT_EQ(fs::file_size(faults::PhotoPath(d)), PHOTO_BYTES); }},
        {"a longer old photo is replaced whole",
         [](const std::string& d) { Put(fs::path(d) / "schirm.bmp", std::string(400000, 'x')); },
         DiskFullAfter(long(PHOTO_BYTES)), 0, "", 4,
         [](const std::string& d) {
             // The old file had 400000 bytes and the photo has 308248, so an equal size proves
             // that no tail of the old one is left.
             EXPECT_EQ(fs::file_size(faults::PhotoPath(d)), PHOTO_BYTES);
             EXPECT_EQ(Names(d), "fonts schirm.bmp") << "the old name as it was written";
         }},
        {"schirm.bmp is a directory",
         [](const std::string& d) { fs::create_directory(fs::path(d) / "schirm.bmp"); },
         {},
         3,
         "Zugriff nicht gestattet: schirm.bmp\r\n",
         2,
         [](const std::string& d) {
             // PhotoPath matches entries of any kind, so it finds the directory too.
             EXPECT_TRUE(fs::is_directory(faults::PhotoPath(d)));
             EXPECT_EQ(Names(d), "fonts schirm.bmp");
         }},
        {"schirm.bmp is read-only: the old photo stays as it was",
         [](const std::string& d) {
             Put(fs::path(d) / "schirm.bmp", "the old photo");
             // Without a perm_options argument the permissions are replaced, not reduced: the file
             // ends up with the three read bits and nothing else. The directory stays writable.
             fs::permissions(fs::path(d) / "schirm.bmp",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         {},
         3,
         "Zugriff nicht gestattet: schirm.bmp\r\n",
         2,
         OldPhotoKept},
        // The disk fails as the photo's last data is written at its close.
        {"the photo's close fails", OldPhoto, CloseFails("SCHIRM.$$$"), 3, "Pfad-/Datei-Zugriffsfehler: schirm.bmp\r\n",
         2, OldPhotoKept},
        {"the photo's close fails, no old photo",
         {},
         CloseFails("SCHIRM.$$$"),
         3,
         "Pfad-/Datei-Zugriffsfehler: schirm.bmp\r\n",
         2,
         [](const std::string& d) { EXPECT_EQ(Names(d), "fonts"); }},
        {"a read-only SCHIRM.$$$ of the user's stays as it was",
         [](const std::string& d) {
             // Puts an old photo beside the one taken temporary name, so the run has to pass over
             // SCHIRM.$$$ and still replace schirm.bmp.
             OldPhoto(d);
             UsersTemporaryFiles(d, 1);
         },
         {},
         0,
         "",
         4,
         [](const std::string& d) {
             UsersTemporaryFilesKept(d, 1);
             NewPhotoAs(d, "schirm.bmp");
             EXPECT_EQ(Names(d), "SCHIRM.$$$ fonts schirm.bmp");
         }},
        {"the close fails under the next free name",
         [](const std::string& d) {
             // With SCHIRM.$$$ taken the new photo is written as SCHIRM.$$0, which is why the
             // injected fault carries that name.
             OldPhoto(d);
             UsersTemporaryFiles(d, 1);
         },
         CloseFails("SCHIRM.$$0"), 3, "Pfad-/Datei-Zugriffsfehler: schirm.bmp\r\n", 2,
         [](const std::string& d) {
             UsersTemporaryFilesKept(d, 1);
             EXPECT_EQ(Content(fs::path(d) / "schirm.bmp"), "the old photo");
             // SCHIRM.$$0 is not in the list: the file whose close failed must be gone.
             EXPECT_EQ(Names(d), "SCHIRM.$$$ fonts schirm.bmp");
         }},
        {"every temporary name taken: the old photo stays",
         [](const std::string& d) {
             OldPhoto(d);
             // Eleven files take SCHIRM.$$$ and the numbers 0 to 9, which leaves no name to write
             // under although the directory itself is writable.
             UsersTemporaryFiles(d, 11);
         },
         {},
         3,
         "Zugriff nicht gestattet: schirm.bmp\r\n",
         2,
         [](const std::string& d) {
             UsersTemporaryFilesKept(d, 11);
             EXPECT_EQ(Content(fs::path(d) / "schirm.bmp"), "the old photo");
         }},
        // A directory that takes no new file: the old photo is rewritten in place.
        {"read-only directory, writable longer schirm.bmp: rewritten in place",
         [](const std::string& d) {
             // The photo must be put there before the directory refuses new entries. At 400000
             // bytes it also has to be shortened when it is rewritten.
             Put(fs::path(d) / "schirm.bmp", std::string(400000, 'x'));
             ReadOnly(d);
         },
         {},
         0,
         "",
         4,
         [](const std::string& d) {
             NewPhotoAs(d, "schirm.bmp");
             EXPECT_EQ(Names(d), "fonts schirm.bmp");
         }},
        {"read-only directory, disk full in place",
         [](const std::string& d) {
             // The old text is not compared afterwards, because a rewrite in place begins on top
             // of it. What is checked is that the name is still there and no other was added.
             OldPhoto(d);
             ReadOnly(d);
         },
         DiskFullAfter(HEADER + PALETTE), 3, "Datentraeger voll: schirm.bmp\r\n", 2,
         [](const std::string& d) { EXPECT_EQ(Names(d), "fonts schirm.bmp"); }},
        {"read-only directory, the close in place fails",
         [](const std::string& d) {
             // No temporary file can be made here, so the close that fails is that of schirm.bmp
             // itself.
             OldPhoto(d);
             ReadOnly(d);
         },
         CloseFails("schirm.bmp"), 3, "Pfad-/Datei-Zugriffsfehler: schirm.bmp\r\n", 2,
         [](const std::string& d) { EXPECT_EQ(Names(d), "fonts schirm.bmp"); }},
        // A font is only read: a close that fails cannot change it.
        {"a font's close fails", {}, CloseFails("HylasMK.fnt"), 0, "", 4, {}},
        {"a font's read fails",
         {},
         [] { vpc::SetReadFails("HylasMK.fnt"); },
         3,
         "Pfad-/Datei-Zugriffsfehler: fonts\\HylasMK.fnt\r\n",
         1,
         [](const std::string& d) { EXPECT_EQ(Names(d), "fonts"); }},
    };
    for (const FileFault& c : cases) {
        faults::Outcome run = faults::RunUnderFault(vpc::DefaultCard(), faults::PHOTO_KEYS, c.prepare, c.inject);
        // These are EXPECT and not ASSERT checks, so a failed one lets the loop reach the
        // permissions at its end and the remaining cases.
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.text, c.text) << c.name;
        EXPECT_EQ(run.textColumns, 80) << c.name;
        EXPECT_EQ(run.screens.size(), c.waits) << c.name;
        EXPECT_EQ(run.SawNotice(), c.status == 0) << c.name << ": the notice comes only after a whole photo";
        // An empty std::function throws when called, and the case of the font's close has none.
        if (c.leftOver) {
            // The checks inside leftOver do not print the case name, so the trace adds it to their
            // failures.
            SCOPED_TRACE(c.name);
            c.leftOver(run.dir);
        }
        // Gives the owner write access to the directory again, without which its entries could not
        // be removed later. Files inside keep their own permissions.
        fs::permissions(run.dir, fs::perms::owner_all, fs::perm_options::add);
    }
}
