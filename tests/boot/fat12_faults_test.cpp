// The loader's FAT12 files on damaged disks and failing ones: broken chains end in an error
// instead of a hang, clusters in use are never handed out, and a disk that stops or fails at
// any sector write still passes fsck.fat with every file whole up to its size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boot/fat12.h"
#include "boot/sector_device.h"
#include "tests/boot/floppy.h"

using fake_disk::Data;
using fake_disk::FileBytes;
using fake_disk::Floppy;
using fake_disk::Pattern;
using fake_disk::PutFile;

namespace {

// mformat's 1.44 MB layout: one reserved sector, two FATs of 9 sectors, 14 root sectors.
constexpr size_t FAT = 512, FAT_BYTES = 9 * 512, ROOT = 19 * 512;
constexpr uint16_t END = 0xFFF;

uint16_t FatEntry(const Data& img, uint16_t c) {
    size_t at = FAT + c + c / 2;
    uint16_t pair = static_cast<uint16_t>(img[at] | img[at + 1] << 8);
    return (c & 1) ? pair >> 4 : pair & 0xFFF;
}

void SetFatEntry(Data& img, uint16_t c, uint16_t v) {
    for (size_t fat = FAT; fat < FAT + 2 * FAT_BYTES; fat += FAT_BYTES) {
        size_t at = fat + c + c / 2;
        if (c & 1) {
            img[at] = static_cast<uint8_t>((img[at] & 0x0F) | (v << 4));
            img[at + 1] = static_cast<uint8_t>(v >> 4);
        } else {
            img[at] = static_cast<uint8_t>(v);
            img[at + 1] = static_cast<uint8_t>((img[at + 1] & 0xF0) | (v >> 8));
        }
    }
}

// The byte offset of a directory entry by its 11-byte name, in the root or in the
// one-cluster directory at cluster dir.
size_t EntryAt(const Data& img, const char* name, uint16_t dir = 0) {
    size_t start = dir ? (33 + dir - 2) * 512u : ROOT, count = dir ? 16 : 224;
    for (size_t i = 0; i < count; ++i)
        if (std::memcmp(&img[start + i * 32], name, 11) == 0) return start + i * 32;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}
uint16_t FirstCluster(const Data& img, const char* name, uint16_t dir = 0) {
    size_t at = EntryAt(img, name, dir);
    return static_cast<uint16_t>(img[at + 26] | img[at + 27] << 8);
}
void SetFirstCluster(Data& img, const char* name, uint16_t c, uint16_t dir = 0) {
    size_t at = EntryAt(img, name, dir);
    img[at + 26] = static_cast<uint8_t>(c);
    img[at + 27] = static_cast<uint8_t>(c >> 8);
}
// The n-th cluster (from 0) of a chain on the image.
uint16_t NthCluster(const Data& img, uint16_t first, int n) {
    while (n-- > 0) first = FatEntry(img, first);
    return first;
}

// Changes the image file that make left, before the mount.
void Damage(Floppy& f, const std::function<void(Data&)>& change) {
    Data img = FileBytes(f.image);
    change(img);
    PutFile(f.image, img);
}

uint16_t ReadAll(const char* path, Data& out) {
    uint16_t file;
    out.clear();
    if (uint16_t error = fat::Open(path, 0, file)) return error;
    for (;;) {
        uint8_t buffer[700];
        uint16_t done = 0;
        if (uint16_t error = fat::Read(file, buffer, sizeof buffer, done)) {
            fat::Close(file);
            return error;
        }
        out.insert(out.end(), buffer, buffer + done);
        if (done < sizeof buffer) break;
    }
    return fat::Close(file);
}

// ---- damaged chains -------------------------------------------------------------

// A.BIN has 4 clusters; FONTS is one cluster with 14 fonts, full with "." and "..".
void MakeDamagedDisk(Floppy& f) {
    f.Source("a.bin", 2000, 1);
    f.Source("x.fnt", 100, 2);
    f.Make("mcopy -i $IMG a.bin :: && mmd -i $IMG ::fonts && "
           "for i in $(seq 1 14); do mcopy -i $IMG x.fnt ::fonts/f$i.fnt; done");
}

struct DamagedCase {
    const char* name;
    std::function<void(Data&)> change;
    const char* path;  // opened for reading, then created
    uint16_t openResult, createResult;
};

const DamagedCase DAMAGED[] = {
    {"looped_chain",
     [](Data& img) {
         SetFatEntry(img, NthCluster(img, FirstCluster(img, "A       BIN"), 2), FirstCluster(img, "A       BIN"));
     },
     "A.BIN", fat::FILE_DAMAGED, 0},
    {"chain_shorter_than_size",
     [](Data& img) { SetFatEntry(img, NthCluster(img, FirstCluster(img, "A       BIN"), 1), END); }, "A.BIN",
     fat::FILE_DAMAGED, 0},
    {"link_off_the_disk", [](Data& img) { SetFatEntry(img, FirstCluster(img, "A       BIN"), 0xF00); }, "A.BIN",
     fat::FILE_DAMAGED, 0},
    {"link_to_a_free_cluster",
     [](Data& img) { SetFatEntry(img, NthCluster(img, FirstCluster(img, "A       BIN"), 2), 0); }, "A.BIN",
     fat::FILE_DAMAGED, 0},
    {"first_cluster_off_the_disk", [](Data& img) { SetFirstCluster(img, "A       BIN", 0xB00); }, "A.BIN",
     fat::FILE_DAMAGED, 0},
    {"size_beyond_the_disk", [](Data& img) { std::memset(&img[EntryAt(img, "A       BIN") + 28], 0xFF, 4); }, "A.BIN",
     fat::FILE_DAMAGED, 0},
    // A full directory gives its walk no end mark to stop at.
    {"directory_chain_loops_on_itself",
     [](Data& img) { SetFatEntry(img, FirstCluster(img, "FONTS      "), FirstCluster(img, "FONTS      ")); },
     "FONTS\\NONE.FNT", fat::FILE_DAMAGED, fat::FILE_DAMAGED},
    {"directory_off_the_disk", [](Data& img) { SetFirstCluster(img, "FONTS      ", 0xF00); }, "FONTS\\F1.FNT",
     fat::FILE_DAMAGED, fat::FILE_DAMAGED},
};

class DamagedChain : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedChain, IsAnErrorNotAHang) {
    const DamagedCase& c = DAMAGED[GetParam()];
    Floppy f(std::string("damaged-") + c.name, 40);
    ASSERT_NO_FATAL_FAILURE(MakeDamagedDisk(f));
    Damage(f, c.change);
    ASSERT_NO_FATAL_FAILURE(f.Mount());
    uint16_t file;
    EXPECT_EQ(fat::Open(c.path, 0, file), c.openResult);
    uint32_t free = fat::FreeBytes();
    // A create replaces a damaged file; a damaged directory takes none.
    uint16_t created = fat::Create(c.path, 0, file);
    EXPECT_EQ(created, c.createResult);
    if (created == 0) {
        uint16_t done;
        uint8_t byte = 7;
        EXPECT_EQ(fat::Write(file, &byte, 1, done), 0);
        EXPECT_EQ(fat::Close(file), 0);
        Data back;
        EXPECT_EQ(ReadAll(c.path, back), 0);
        EXPECT_EQ(back, Data{7});
        EXPECT_LE(fat::FreeBytes(), free + 4 * 512) << "no more freed than the file held";
    }
    Data none;
    bool directory = std::string(c.name).rfind("directory", 0) == 0;
    EXPECT_EQ(ReadAll("FONTS\\NONE.FNT", none), directory ? fat::FILE_DAMAGED : fat::FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedChain, ::testing::Range(size_t(0), std::size(DAMAGED)),
                         [](const auto& info) { return std::string(DAMAGED[info.param].name); });

// ---- clusters in use ------------------------------------------------------------------

// B's chain runs into A's second cluster (its own last two are marked free), and A's last
// cluster is marked free too: new files must go around all of A, also once B is deleted.
TEST(ClustersInUse, CrossLinkedAndFreeMarkedAreNeverHandedOut) {
    Floppy f("in-use", 40);
    Data a = f.Source("a.bin", 3 * 512, 3);
    Data b = f.Source("b.bin", 3 * 512, 4);
    ASSERT_NO_FATAL_FAILURE(f.Make("mcopy -i $IMG a.bin b.bin ::"));
    uint16_t a2 = 0, a3 = 0;
    Damage(f, [&](Data& img) {
        uint16_t a1 = FirstCluster(img, "A       BIN"), b1 = FirstCluster(img, "B       BIN");
        a2 = NthCluster(img, a1, 1);
        a3 = NthCluster(img, a1, 2);
        SetFatEntry(img, NthCluster(img, b1, 1), 0);
        SetFatEntry(img, NthCluster(img, b1, 2), 0);
        SetFatEntry(img, b1, a2);
        SetFatEntry(img, a3, 0);
    });
    ASSERT_NO_FATAL_FAILURE(f.Mount());
    EXPECT_EQ(fat::FreeBytes(), (2847u - 6 + 2 - 1) * 512) << "B's own two are free, A's last is not";
    Data crossed(b.begin(), b.begin() + 512), back;
    crossed.insert(crossed.end(), a.begin() + 512, a.end());
    ASSERT_EQ(ReadAll("B.BIN", back), 0);
    EXPECT_EQ(back, crossed);
    uint32_t big = fat::FreeBytes();
    uint16_t file, done;
    Data fill = Pattern(big, 5);
    ASSERT_EQ(fat::Create("FILL.BIN", 0, file), 0);
    for (size_t at = 0; at < fill.size(); at += 4096) {
        uint16_t len = static_cast<uint16_t>(std::min<size_t>(4096, fill.size() - at));
        ASSERT_EQ(fat::Write(file, fill.data() + at, len, done), 0);
        ASSERT_EQ(done, len);
    }
    uint8_t more = 1;
    EXPECT_EQ(fat::Write(file, &more, 1, done), 0);
    EXPECT_EQ(done, 0) << "the disk is full before it reaches A's clusters";
    ASSERT_EQ(fat::Close(file), 0);
    // B goes; the clusters it shares with A stay.
    ASSERT_EQ(fat::Remove("B.BIN"), 0);
    EXPECT_EQ(fat::FreeBytes(), 512u);
    ASSERT_EQ(fat::Remove("FILL.BIN"), 0);
    Data fill2 = Pattern(fat::FreeBytes(), 6);
    ASSERT_EQ(fat::Create("FILL2.BIN", 0, file), 0);
    for (size_t at = 0; at < fill2.size(); at += 4096) {
        uint16_t len = static_cast<uint16_t>(std::min<size_t>(4096, fill2.size() - at));
        ASSERT_EQ(fat::Write(file, fill2.data() + at, len, done), 0);
    }
    ASSERT_EQ(fat::Close(file), 0);
    EXPECT_EQ(fat::FreeBytes(), 0u);
    fat::Geometry g;
    ASSERT_EQ(fat::Mount(f.disk.image.data(), g), 0);
    ASSERT_EQ(ReadAll("A.BIN", back), 0);
    EXPECT_EQ(back, a);
    ASSERT_EQ(ReadAll("FILL2.BIN", back), 0);
    EXPECT_EQ(back, fill2);
    EXPECT_NE(FatEntry(f.disk.image, a2), 0) << "the shared cluster is still linked";
    EXPECT_EQ(FatEntry(f.disk.image, a3), 0) << "nothing wrote to the cluster marked free";
}

// ---- one file's write error ------------------------------------------------------------

TEST(WriteError, CostsOnlyItsOwnFile) {
    for (uint16_t tracks : {2, 40}) {
        Floppy f("own-file-" + std::to_string(tracks), tracks);
        ASSERT_NO_FATAL_FAILURE(f.Make("true"));
        ASSERT_NO_FATAL_FAILURE(f.Mount());
        Data a = Pattern(3000, 7), b = Pattern(6000, 8);
        uint16_t fa, fb, done;
        ASSERT_EQ(fat::Create("A.BIN", 0, fa), 0);
        ASSERT_EQ(fat::Write(fa, a.data(), 512, done), 0);
        ASSERT_EQ(fat::Create("B.BIN", 0, fb), 0);
        ASSERT_EQ(fat::Write(fb, b.data(), 512, done), 0);
        // A's next cluster is the one after B's first.
        f.disk.badSectors = {f.geometry.dataStart + 2};
        ASSERT_EQ(fat::Write(fa, a.data() + 512, 2488, done), 0) << "the cache takes it";
        ASSERT_EQ(fat::Write(fb, b.data() + 512, 2000, done), 0);
        EXPECT_EQ(fat::Close(fa), disk::ERROR_WRITE_FAULT);
        ASSERT_EQ(fat::Write(fb, b.data() + 2512, 3488, done), 0) << "B goes on";
        EXPECT_EQ(done, 3488);
        EXPECT_EQ(fat::Close(fb), 0);
        f.disk.badSectors.clear();
        f.CheckDisk();
        EXPECT_EQ(f.Mcopy("A.BIN"), Data(a.begin(), a.begin() + 512)) << "what A's first write put on the disk";
        EXPECT_EQ(f.Mcopy("B.BIN"), b);
    }
}

// A's data fails in the sync that B's first write makes: B's write succeeds; A reports the
// error at its next write and at its close, and takes no more.
TEST(WriteError, FailedFileReportsItAtEveryLaterCall) {
    Floppy f("sticky", 40);
    ASSERT_NO_FATAL_FAILURE(f.Make("true"));
    ASSERT_NO_FATAL_FAILURE(f.Mount());
    uint16_t fa, fb, done;
    Data a = Pattern(1536, 9), b = Pattern(700, 10);
    ASSERT_EQ(fat::Create("A.BIN", 0, fa), 0);
    ASSERT_EQ(fat::Write(fa, a.data(), 512, done), 0);
    ASSERT_EQ(fat::Create("B.BIN", 0, fb), 0);
    f.disk.badSectors = {f.geometry.dataStart + 1};
    ASSERT_EQ(fat::Write(fa, a.data() + 512, 1024, done), 0);
    EXPECT_EQ(fat::Write(fb, b.data(), 100, done), 0);
    EXPECT_EQ(done, 100);
    f.disk.badSectors.clear();
    EXPECT_EQ(fat::Write(fa, a.data(), 1, done), disk::ERROR_WRITE_FAULT);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(fat::Write(fb, b.data() + 100, 600, done), 0);
    EXPECT_EQ(fat::Close(fa), disk::ERROR_WRITE_FAULT);
    EXPECT_EQ(fat::Close(fb), 0);
    f.CheckDisk();
    EXPECT_EQ(f.Mcopy("A.BIN"), Data(a.begin(), a.begin() + 512));
    EXPECT_EQ(f.Mcopy("B.BIN"), b);
}

// ---- a disk that stops or fails at any sector ----------------------------------------------

// What a file should hold at the end and what the calls said about it.
struct Outcome {
    Data content;
    bool allReported = true;  // every call for it succeeded and wrote all it was given
};

struct Writes {
    Outcome dump, report, photo;
};

void Note(Outcome& o, uint16_t error, uint16_t done = 0, uint16_t len = 0) {
    if (error || done < len) o.allReported = false;
}

void WriteIn(uint16_t file, const Data& d, size_t from, size_t len, Outcome& o) {
    uint16_t done = 0;
    uint16_t error = fat::Write(file, d.data() + from, static_cast<uint16_t>(len), done);
    Note(o, error, done, static_cast<uint16_t>(len));
}

// VBEDUMP's and PIXMORA's calls: the capture in 258-byte pieces, the report written while
// the capture is read back, the photo under a temporary name renamed over the old one.
Writes ProgramsWrite() {
    Writes r;
    r.dump.content = Pattern(9000, 10);
    r.report.content = Pattern(3000, 11);
    r.photo.content = Pattern(7000, 12);
    uint16_t dump, report, in, done;
    Note(r.dump, fat::Create("VBEDUMP.BIN", 0, dump));
    for (size_t at = 0; at < r.dump.content.size(); at += 258)
        WriteIn(dump, r.dump.content, at, std::min<size_t>(258, r.dump.content.size() - at), r.dump);
    Note(r.dump, fat::Close(dump));
    Note(r.report, fat::Create("VBEINFO.TXT", 0, report));
    if (fat::Open("VBEDUMP.BIN", 0, in) == 0) {
        uint8_t buffer[512];
        for (size_t at = 0; at < r.report.content.size(); at += 300) {
            fat::Read(in, buffer, sizeof buffer, done);
            WriteIn(report, r.report.content, at, std::min<size_t>(300, r.report.content.size() - at), r.report);
        }
        fat::Close(in);
    }
    Note(r.report, fat::Close(report));
    uint16_t photo;
    Note(r.photo, fat::Create("SCHIRM.$$$", 0, photo));
    for (size_t at = 0; at < r.photo.content.size(); at += 4096)
        WriteIn(photo, r.photo.content, at, std::min<size_t>(4096, r.photo.content.size() - at), r.photo);
    uint16_t closed = fat::Close(photo);
    Note(r.photo, closed);
    if (closed == 0) {
        Note(r.photo, fat::Remove("SCHIRM.BMP"));
        Note(r.photo, fat::Rename("SCHIRM.$$$", "SCHIRM.BMP"));
    }
    return r;
}

// fsck.fat's findings that a failure may leave: lost clusters, a FAT copy behind the first,
// a chain longer than its file's size. Anything else is damage.
std::string UnexpectedFindings(Floppy& f, bool& clean) {
    PutFile(f.image, f.disk.image);
    std::string out = f.dir.string() + "/fsck.txt";
    clean = std::system(("fsck.fat -n '" + f.image.string() + "' > '" + out + "' 2>&1").c_str()) == 0;
    Data text = FileBytes(out);
    std::istringstream lines(std::string(text.begin(), text.end()));
    static const std::regex ALLOWED(
        "fsck\\.fat [0-9.]+ .*|Leaving filesystem unchanged\\.|.*: [0-9]+ files, [0-9]+/[0-9]+ clusters|"
        "Reclaimed [0-9]+ unused clusters? \\([0-9]+ bytes\\)\\.|FATs differ but appear to be intact\\.|"
        "\\s+Using first FAT\\.|/[^ ]+|\\s+File size is [0-9]+ bytes, cluster chain length is > [0-9]+ bytes\\.|"
        "\\s+Truncating file to [0-9]+ bytes\\.|");
    std::string unexpected, line;
    while (std::getline(lines, line))
        if (!std::regex_match(line, ALLOWED)) unexpected += line + "\n";
    return unexpected;
}

// The file on the disk: nothing, or a start of what was written; all of it when every call said so.
void ExpectWhole(const char* path, const Outcome& o, const std::string& where) {
    Data back;
    uint16_t error = ReadAll(path, back);
    if (o.allReported) {
        EXPECT_EQ(error, 0) << where << path;
        EXPECT_EQ(back, o.content) << where << path << " is not whole although every call succeeded";
        return;
    }
    if (error == fat::FILE_NOT_FOUND) return;
    EXPECT_EQ(error, 0) << where << path;
    ASSERT_LE(back.size(), o.content.size()) << where << path;
    EXPECT_TRUE(std::equal(back.begin(), back.end(), o.content.begin())) << where << path << " holds other bytes";
}

void CheckAfterFailure(Floppy& f, const Writes& r, const Data& oldPhoto, const Data& font, const std::string& where) {
    bool clean;
    EXPECT_EQ(UnexpectedFindings(f, clean), "") << where;
    fat::Geometry g;
    ASSERT_EQ(fat::Mount(f.disk.image.data(), g), 0);
    ExpectWhole("VBEDUMP.BIN", r.dump, where);
    ExpectWhole("VBEINFO.TXT", r.report, where);
    Data photo, temporary;
    uint16_t error = ReadAll("SCHIRM.BMP", photo);
    if (r.photo.allReported) {
        EXPECT_EQ(photo, r.photo.content) << where;
    } else if (error == 0) {
        EXPECT_TRUE(photo == oldPhoto || photo == r.photo.content) << where << "SCHIRM.BMP is neither photo";
    } else {
        // Between the delete and the rename only the new photo is there, whole.
        EXPECT_EQ(ReadAll("SCHIRM.$$$", temporary), 0) << where;
        EXPECT_EQ(temporary, r.photo.content) << where;
    }
    Data back;
    EXPECT_EQ(ReadAll("FONTS\\CHILD.FNT", back), 0) << where;
    EXPECT_EQ(back, font) << where;
}

class FailingDisk : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override {
        oldPhoto = floppy.Source("schirm.bmp", 3000, 13);
        font = floppy.Source("child.fnt", 4100, 14);
        ASSERT_NO_FATAL_FAILURE(floppy.Make("mcopy -i $IMG schirm.bmp :: && mmd -i $IMG ::fonts && "
                                            "mcopy -i $IMG child.fnt ::fonts"));
        ASSERT_NO_FATAL_FAILURE(floppy.Mount());
        pristine = floppy.disk.image;
    }
    void Remount() {
        floppy.disk.image = pristine;
        floppy.disk.writtenSectors.clear();
        ASSERT_NO_FATAL_FAILURE(floppy.Remount());
    }
    Floppy floppy{"failing-" + std::to_string(GetParam()), GetParam()};
    Data oldPhoto, font, pristine;
};

// The disk stops taking writes after n sectors, for every n up to the whole run.
TEST_P(FailingDisk, StopsAfterAnySector) {
    Writes whole = ProgramsWrite();
    ASSERT_TRUE(whole.dump.allReported && whole.report.allReported && whole.photo.allReported);
    floppy.CheckDisk();
    size_t total = 0;
    ASSERT_NO_FATAL_FAILURE(Remount());
    floppy.disk.sectorWritesLeft = 1L << 30;
    ProgramsWrite();
    total = size_t((1L << 30) - floppy.disk.sectorWritesLeft);
    ASSERT_GT(total, 40u);

    for (size_t n = 0; n < total; ++n) {
        ASSERT_NO_FATAL_FAILURE(Remount());
        floppy.disk.sectorWritesLeft = long(n);
        Writes r = ProgramsWrite();
        floppy.disk.sectorWritesLeft = -1;
        ASSERT_NO_FATAL_FAILURE(
            CheckAfterFailure(floppy, r, oldPhoto, font, "stopped after " + std::to_string(n) + " sectors: "));
        if (HasFailure()) break;
    }
}

// One sector fails for good, every sector the run writes in turn; the run goes on around it.
TEST_P(FailingDisk, FailsAtAnySector) {
    ProgramsWrite();
    std::set<uint32_t> written = floppy.disk.writtenSectors;
    for (uint32_t sector : written) {
        ASSERT_NO_FATAL_FAILURE(Remount());
        floppy.disk.badSectors = {sector};
        Writes r = ProgramsWrite();
        floppy.disk.badSectors.clear();
        ASSERT_NO_FATAL_FAILURE(
            CheckAfterFailure(floppy, r, oldPhoto, font, "sector " + std::to_string(sector) + " bad: "));
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cache, FailingDisk, ::testing::Values(2, 40),
                         [](const auto& info) { return "cache" + std::to_string(info.param); });

}  // namespace
