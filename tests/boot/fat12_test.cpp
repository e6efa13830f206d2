// The loader's FAT12 files and track cache against floppy images made by mtools: every case
// runs with a cache that holds the whole disk's working set and with one that must evict.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "boot/fat12.h"
#include "boot/sector_device.h"
#include "tests/boot/floppy.h"

using fake_disk::Data;
using fake_disk::FileBytes;
using fake_disk::Floppy;
using fake_disk::Pattern;

namespace {

// The DOS way of writing a file: create, writes of chunk bytes, close.
uint16_t WriteFile(const char* path, const Data& d, size_t chunk, uint32_t& written) {
    uint16_t file;
    written = 0;
    if (uint16_t error = fat::Create(path, 0, file)) return error;
    // Chunk must be above zero and fit in 16 bits. At zero, a non-empty d would never advance the
    // loop, and Write would get length 0, which cuts the file. With empty d the loop is skipped,
    // so the call only creates the file or empties an existing one.
    for (size_t at = 0; at < d.size(); at += chunk) {
        uint16_t len = static_cast<uint16_t>(std::min(chunk, d.size() - at)), done = 0;
        // Written counts the finished calls alone. What a failing call reports in done is not
        // added.
        if (uint16_t error = fat::Write(file, d.data() + at, len, done)) {
            fat::Close(file);
            return error;
        }
        written += done;
        // A short count is how a full disk shows itself. It ends the loop without an error, so
        // callers must compare written with the size they asked for.
        if (done < len) break;
    }
    return fat::Close(file);
}

// Reads the whole file in pieces of chunk bytes and returns the first DOS error, or else what
// Close returns. After a read error, out keeps the bytes of the earlier pieces.
uint16_t ReadFile(const char* path, Data& out, size_t chunk = 512) {
    uint16_t file;
    out.clear();
    if (uint16_t error = fat::Open(path, 0, file)) return error;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        uint16_t done = 0;
        if (uint16_t error = fat::Read(file, buffer.data(), static_cast<uint16_t>(chunk), done)) {
            fat::Close(file);
            return error;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + done);
        // Only a short read marks the end of the file. A file of exactly 1024 bytes read by 512
        // takes a third call that returns 0 bytes.
        if (done < chunk) break;
    }
    return fat::Close(file);
}

// One scenario. The name becomes part of a folder name and of a gtest name, so it must be unique
// and use only letters, digits and underscores. What make builds is in place before the mount,
// while run works on the mounted disk.
struct ImageCase {
    const char* name;
    std::function<void(Floppy&)> make;  // with mtools
    std::function<void(Floppy&)> run;   // the loader's calls, then what mtools sees
};

const ImageCase CASES[] = {
    {"empty_disk", [](Floppy& f) { f.Make("true"); },
     [](Floppy& f) {
         uint32_t free = fat::FreeBytes(), written;
         // 44630 is 512 + 171 * 258: one block, then 171 records of 2 + 256 bytes. On disk it
         // takes 88 clusters of 512 bytes, the last holding 86 bytes.
         Data capture = Pattern(44630, 1);
         // As VBEDUMP writes its capture, then reads it back twice in its own pieces
         // while it writes the report.
         ASSERT_EQ(WriteFile("vbedump.bin", capture, 258, written), 0);
         EXPECT_EQ(written, capture.size());
         uint16_t report, in, done;
         ASSERT_EQ(fat::Create("VBEINFO.TXT", 0, report), 0);
         // Two passes over 171 records with 40 bytes of text for each give 13680 bytes, which take
         // 27 clusters.
         Data text = Pattern(2 * 171 * 40, 27), back;
         size_t textAt = 0;
         for (int pass = 0; pass < 2; ++pass) {
             ASSERT_EQ(fat::Open("VBEDUMP.BIN", 0, in), 0);
             back.clear();
             // The piece sizes run 512, 2, 256, 2, 256 and so on. Piece never becomes 0, so the
             // loop ends at the short read: after record 171 the read of 2 bytes returns 0.
             for (uint16_t piece = 512; piece; piece = piece == 2 ? 256 : 2) {
                 uint8_t buffer[512];
                 ASSERT_EQ(fat::Read(in, buffer, piece, done), 0);
                 back.insert(back.end(), buffer, buffer + done);
                 if (done < piece) break;
                 // Text is written only after a full 2-byte read, so each pass adds 171 lines.
                 // Report stays open across both passes, which mixes its writes with the reads of
                 // the capture.
                 if (piece != 2) continue;
                 ASSERT_EQ(fat::Write(report, text.data() + textAt, 40, done), 0);
                 textAt += 40;
             }
             ASSERT_EQ(fat::Close(in), 0);
             EXPECT_EQ(back, capture);
         }
         ASSERT_EQ(fat::Close(report), 0);
         EXPECT_EQ(fat::FreeBytes(), free - (88 + 27) * 512);
         EXPECT_EQ(WriteFile("EMPTY.TXT", {}, 1, written), 0);
         // Starts at 1 so that the 0 expected below has to come from FileSize.
         uint32_t size = 1;
         EXPECT_TRUE(fat::FileSize("empty.txt", size));
         EXPECT_EQ(size, 0u);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("VBEDUMP.BIN"), capture);
         EXPECT_EQ(f.Mcopy("EMPTY.TXT"), Data{});
         EXPECT_EQ(f.Mcopy("VBEINFO.TXT"), text);
     }},
    {"our_layout_with_reserved_loader_sectors",
     [](Floppy& f) {
         // Make has already run mformat, so its disk.img must go first: mkfs.fat -C does not
         // overwrite an existing file. The size stays at 1440 KB, which Mount checks.
         f.Make("rm disk.img && mkfs.fat -C -F 12 -f 2 -r 224 -s 1 -R 40 -g 2/18 -M 0xF0 -a disk.img 1440 >/dev/null");
     },
     [](Floppy& f) {
         EXPECT_EQ(f.geometry.reservedSectors, 40);
         uint32_t written;
         // 308278 bytes are 75 writes of 4096 and one of 1078. They fill 603 clusters, far more
         // than the 2-track cache holds.
         Data photo = Pattern(308278, 2);
         ASSERT_EQ(WriteFile("SCHIRM.BMP", photo, 4096, written), 0);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("SCHIRM.BMP"), photo);
     }},
    {"full_disk",
     [](Floppy& f) {
         f.Source("one.txt", 10, 3);
         // All but one cluster taken.
         f.Make("free=$(mdir -i $IMG :: | tr -d ' ' | sed -n 's/bytesfree//p') && "
                "head -c $((free - 512)) /dev/zero > fill.bin && mcopy -i $IMG fill.bin one.txt ::");
     },
     [](Floppy& f) {
         EXPECT_EQ(fat::FreeBytes(), 0u);
         uint32_t written;
         Data d = Pattern(2000, 4);
         // Create succeeds here because a new root entry needs no data cluster. The first Write
         // then stores 0 of 700 bytes and ends the loop.
         ASSERT_EQ(WriteFile("BIG.BIN", d, 700, written), 0) << "a full disk is a short count, not an error";
         EXPECT_EQ(written, 0u);
         ASSERT_EQ(fat::Remove("ONE.TXT"), 0);
         ASSERT_EQ(WriteFile("BIG.BIN", d, 700, written), 0);
         // Removing ONE.TXT gave back one cluster, so the first write stores 512 of its 700 bytes
         // and no second one follows.
         EXPECT_EQ(written, 512u);
         uint32_t size;
         EXPECT_TRUE(fat::FileSize("BIG.BIN", size));
         EXPECT_EQ(size, 512u);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("BIG.BIN"), Data(d.begin(), d.begin() + 512));
     }},
    {"full_root_directory",
     [](Floppy& f) { f.Make("for i in $(seq 1 224); do : > f$i.txt; done && mcopy -i $IMG f*.txt ::"); },
     [](Floppy& f) {
         uint32_t written;
         // The 224 empty files use every root entry but no clusters. The refusal is therefore
         // about directory space, and removing one file is enough for the next create to succeed.
         EXPECT_EQ(WriteFile("ONE_MORE.TXT", {1, 2, 3}, 3, written), fat::ACCESS_DENIED);
         ASSERT_EQ(fat::Remove("f17.txt"), 0);
         EXPECT_EQ(WriteFile("ONE_MORE.TXT", {1, 2, 3}, 3, written), 0);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("ONE_MORE.TXT"), (Data{1, 2, 3}));
     }},
    {"fragmented_file",
     [](Floppy& f) {
         f.Source("a.bin", 3 * 512, 5);
         f.Source("b.bin", 5 * 512, 6);
         f.Source("c.bin", 2 * 512, 7);
         f.Source("e.bin", 8 * 512 + 100, 8);
         // E fills the five clusters B left and goes on behind C.
         f.Make("mcopy -i $IMG a.bin b.bin c.bin :: && mdel -i $IMG ::b.bin && mcopy -i $IMG e.bin ::");
     },
     [](Floppy& f) {
         Data e = FileBytes(f.dir / "e.bin"), back;
         // 333 does not divide 512, so reads start inside sectors and run across their edges, also
         // where the chain jumps over C.
         ASSERT_EQ(ReadFile("E.BIN", back, 333), 0);
         EXPECT_EQ(back, e);
         ASSERT_EQ(fat::Remove("A.BIN"), 0);
         ASSERT_EQ(fat::Remove("C.BIN"), 0);
         // Into the holes of A and C, then after E.
         uint32_t written;
         // 6137 bytes need 12 clusters: 3 from A, 2 from C and 7 behind E. The file thus lies in
         // three separate runs.
         Data g = Pattern(12 * 512 - 7, 9);
         ASSERT_EQ(WriteFile("G.BIN", g, 1000, written), 0);
         ASSERT_EQ(ReadFile("G.BIN", back, 700), 0);
         EXPECT_EQ(back, g);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("G.BIN"), g);
         EXPECT_EQ(f.Mcopy("E.BIN"), e);
     }},
    {"file_cut",
     [](Floppy& f) {
         f.Source("long.bin", 5000, 10);
         f.Source("old.bmp", 3000, 11);
         f.Make("mcopy -i $IMG long.bin old.bmp ::");
     },
     [](Floppy& f) {
         Data original = FileBytes(f.dir / "long.bin");
         uint32_t free = fat::FreeBytes();
         uint16_t file, done;
         // Mode 2 opens for reading and writing. Both share one file position, so the write below
         // starts at byte 1300, where the read stopped.
         ASSERT_EQ(fat::Open("long.bin", 2, file), 0);
         uint8_t buffer[1300];
         ASSERT_EQ(fat::Read(file, buffer, sizeof buffer, done), 0);
         ASSERT_EQ(done, sizeof buffer);
         // Overwrites in place, then ends the file there: CX = 0 in DOS.
         const uint8_t patch[4] = {0xDE, 0xAD, 0xBE, 0xEF};
         ASSERT_EQ(fat::Write(file, patch, sizeof patch, done), 0);
         ASSERT_EQ(fat::Write(file, patch, 0, done), 0);
         ASSERT_EQ(fat::Close(file), 0);
         // The file now ends at 1304 bytes, which need 3 clusters. The original 5000 bytes took
         // 10, so 7 come back.
         EXPECT_EQ(fat::FreeBytes(), free + (10 - 3) * 512);
         Data expected(original.begin(), original.begin() + 1300);
         expected.insert(expected.end(), patch, patch + 4);
         // A create over an existing file cuts it to nothing.
         uint32_t written;
         ASSERT_EQ(WriteFile("OLD.BMP", {}, 1, written), 0);
         // OLD.BMP's 3000 bytes held 6 clusters, and an empty file keeps none, so 13 are free
         // beyond the starting count.
         EXPECT_EQ(fat::FreeBytes(), free + (10 - 3 + 6) * 512);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("LONG.BIN"), expected);
         EXPECT_EQ(f.Mcopy("OLD.BMP"), Data{});
     }},
    {"straddling_fat_entries",
     [](Floppy& f) {
         // Clusters 2-340, then 341-344: entry 341 is bytes 511-512 of the FAT.
         f.Source("fill.bin", 339 * 512, 12);
         f.Source("strad.bin", 4 * 512, 13);
         f.Make("mcopy -i $IMG fill.bin :: && mcopy -i $IMG strad.bin ::");
     },
     [](Floppy& f) {
         Data back;
         ASSERT_EQ(ReadFile("STRAD.BIN", back), 0);
         EXPECT_EQ(back, FileBytes(f.dir / "strad.bin"));
         ASSERT_EQ(fat::Remove("STRAD.BIN"), 0);
         // 345 clusters from 341 on: across entry 682 at bytes 1023-1024 too.
         uint32_t written;
         // The chain runs through clusters 341 to 685, so both straddling entries are written as
         // well as read.
         Data d = Pattern(345 * 512, 14);
         ASSERT_EQ(WriteFile("ACROSS.BIN", d, 8192, written), 0);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("ACROSS.BIN"), d);
         bool ok;
         // This form of Mcopy reports through ok and fails no test by itself, which suits a file
         // that is expected to be gone.
         f.Mcopy("STRAD.BIN", ok);
         EXPECT_FALSE(ok);
     }},
    {"subdirectory",
     [](Floppy& f) {
         // The mixed-case name makes mcopy store a long-name entry beside the short one. The
         // removal at the end of the case depends on that.
         f.Source("Child.fnt", 4100, 15);
         f.Source("lcd8x8.fnt", 2052, 16);
         f.Make("mmd -i $IMG ::fonts && mcopy -i $IMG Child.fnt lcd8x8.fnt ::fonts");
     },
     [](Floppy& f) {
         Data child = FileBytes(f.dir / "Child.fnt"), back;
         // All four spellings must lead to the same file: either slash, any case, a leading root,
         // a "." step and a drive letter.
         for (const char* path :
              {"fonts\\child.fnt", "FONTS/CHILD.FNT", "\\Fonts\\.\\Child.Fnt", "A:\\fonts\\child.fnt"}) {
             ASSERT_EQ(ReadFile(path, back), 0) << path;
             EXPECT_EQ(back, child) << path;
         }
         uint16_t file;
         // A missing last name is FILE_NOT_FOUND. A missing folder, or a file used as a folder, is
         // PATH_NOT_FOUND. A folder opened as a file is ACCESS_DENIED.
         EXPECT_EQ(fat::Open("fonts\\none.fnt", 0, file), fat::FILE_NOT_FOUND);
         EXPECT_EQ(fat::Open("nodir\\child.fnt", 0, file), fat::PATH_NOT_FOUND);
         EXPECT_EQ(fat::Open("fonts\\child.fnt\\x", 0, file), fat::PATH_NOT_FOUND);
         EXPECT_EQ(fat::Open("fonts", 0, file), fat::ACCESS_DENIED);
         // 20 more entries: the directory grows by a cluster.
         uint32_t written;
         // A 512-byte cluster holds 16 entries of 32 bytes, and some are taken already. File i has
         // 10 + i bytes from seed i, so new3 is 13 bytes and new19 is 29.
         for (int i = 0; i < 20; ++i) {
             std::string name = "fonts\\new" + std::to_string(i) + ".txt";
             ASSERT_EQ(WriteFile(name.c_str(), Pattern(10 + i, unsigned(i)), 64, written), 0) << name;
         }
         // The photo's way onto the disk: a temporary name, then renamed into place.
         ASSERT_EQ(WriteFile("fonts\\SCHIRM.$$$", Pattern(600, 20), 512, written), 0);
         // Rename does not replace an existing target, so the old file has to be removed first.
         EXPECT_EQ(fat::Rename("fonts\\schirm.$$$", "fonts\\lcd8x8.fnt"), fat::ACCESS_DENIED);
         ASSERT_EQ(fat::Remove("fonts\\lcd8x8.fnt"), 0);
         ASSERT_EQ(fat::Rename("fonts\\schirm.$$$", "fonts\\lcd8x8.fnt"), 0);
         // The target has no folder, so this rename also moves the entry from fonts to the root.
         ASSERT_EQ(fat::Rename("fonts\\new3.txt", "moved.txt"), 0);
         // Deleting the mixed-case name takes its long-name entry along.
         ASSERT_EQ(fat::Remove("fonts\\CHILD.FNT"), 0);
         EXPECT_EQ(fat::Remove("fonts\\CHILD.FNT"), fat::FILE_NOT_FOUND);
         f.CheckDisk();
         EXPECT_EQ(f.Mcopy("fonts/NEW19.TXT"), Pattern(29, 19));
         EXPECT_EQ(f.Mcopy("fonts/lcd8x8.fnt"), Pattern(600, 20));
         EXPECT_EQ(f.Mcopy("MOVED.TXT"), Pattern(13, 3));
         bool ok;
         f.Mcopy("fonts/new3.txt", ok);
         EXPECT_FALSE(ok);
         f.Mcopy("fonts/Child.fnt", ok);
         EXPECT_FALSE(ok);
     }},
    {"open_files_run_out",
     [](Floppy& f) {
         f.Source("one.txt", 10, 21);
         f.Make("mcopy -i $IMG one.txt ::");
     },
     [](Floppy& f) {
         uint16_t files[fat::MAX_OPEN_FILES], extra;
         for (uint16_t& file : files) ASSERT_EQ(fat::Open("ONE.TXT", 0, file), 0);
         EXPECT_EQ(fat::Open("ONE.TXT", 0, extra), fat::TOO_MANY_OPEN_FILES);
         // The refusal must come before a directory entry for TWO.TXT reaches the disk, because
         // the image is compared with its mounted state below.
         EXPECT_EQ(fat::Create("TWO.TXT", 0, extra), fat::TOO_MANY_OPEN_FILES);
         EXPECT_EQ(fat::Remove("ONE.TXT"), fat::ACCESS_DENIED) << "an open file stays";
         for (uint16_t file : files) EXPECT_EQ(fat::Close(file), 0);
         EXPECT_EQ(fat::Close(files[0]), fat::INVALID_HANDLE);
         f.CheckDisk();
         EXPECT_EQ(f.disk.image, f.before);
     }},
    {"write_protected",
     [](Floppy& f) {
         f.Source("old.txt", 3000, 22);
         f.Make("mcopy -i $IMG old.txt ::");
     },
     [](Floppy& f) {
         // Set after the mount, so only the calls below meet the protection.
         f.disk.writeProtected = true;
         uint32_t free = fat::FreeBytes(), written;
         Data back;
         ASSERT_EQ(ReadFile("OLD.TXT", back), 0);
         EXPECT_EQ(back, FileBytes(f.dir / "old.txt"));
         EXPECT_EQ(WriteFile("NEW.TXT", Pattern(100, 23), 100, written), fat::ACCESS_DENIED);
         EXPECT_EQ(WriteFile("OLD.TXT", Pattern(100, 23), 100, written), fat::ACCESS_DENIED);
         uint16_t file, done;
         // Opening for writing succeeds, as it puts nothing on the disk. The protection shows at
         // the first Write.
         ASSERT_EQ(fat::Open("OLD.TXT", 2, file), 0);
         uint8_t byte = 1;
         EXPECT_EQ(fat::Write(file, &byte, 1, done), fat::ACCESS_DENIED);
         EXPECT_EQ(done, 0);
         EXPECT_EQ(fat::Write(file, &byte, 1, done), fat::ACCESS_DENIED) << "no more writes after a failed one";
         fat::Close(file);
         EXPECT_EQ(fat::Remove("OLD.TXT"), fat::ACCESS_DENIED);
         EXPECT_EQ(fat::Rename("OLD.TXT", "NEW.TXT"), fat::ACCESS_DENIED);
         EXPECT_EQ(fat::FreeBytes(), free) << "the FAT in memory is the one on the disk";
         ASSERT_EQ(ReadFile("OLD.TXT", back), 0);
         EXPECT_EQ(back, FileBytes(f.dir / "old.txt"));
         EXPECT_EQ(f.disk.image, f.before);
         f.CheckDisk();
     }},
    {"bad_sectors",
     [](Floppy& f) {
         f.Source("old.txt", 3000, 24);
         f.Make("mcopy -i $IMG old.txt ::");
     },
     [](Floppy& f) {
         // OLD.TXT's third sector (cluster 4), and the first free one after it.
         uint32_t data = f.geometry.dataStart;
         // OLD.TXT's 3000 bytes fill clusters 2 to 7, at data + 0 to data + 5. So data + 2 is
         // cluster 4 and data + 6 is cluster 8, the first that NEW.TXT would get.
         f.disk.badSectors = {data + 2, data + 6};
         // Mounted again, so that no sector of OLD.TXT is in the cache from the first mount's walk.
         ASSERT_NO_FATAL_FAILURE(f.Mount());
         Data back;
         EXPECT_EQ(ReadFile("OLD.TXT", back), disk::ERROR_READ_FAULT);
         uint32_t written;
         EXPECT_EQ(WriteFile("NEW.TXT", Pattern(600, 25), 600, written), disk::ERROR_WRITE_FAULT);
         f.disk.badSectors.clear();
         // The same file must read in full once the sectors work again, so a failed read may leave
         // no false data in the cache.
         ASSERT_EQ(ReadFile("OLD.TXT", back), 0);
         EXPECT_EQ(back, FileBytes(f.dir / "old.txt"));
         f.CheckDisk();
     }},
};

// The parameters are an index into CASES and the number of tracks asked for in the cache.
class Fat12Image : public ::testing::TestWithParam<std::tuple<size_t, uint16_t>> {};

TEST_P(Fat12Image, Case) {
    const ImageCase& c = CASES[std::get<0>(GetParam())];
    // The track count is part of the folder name, so the two runs of a case do not share an image.
    Floppy floppy(std::string(c.name) + "-" + std::to_string(std::get<1>(GetParam())), std::get<1>(GetParam()));
    // A failed ASSERT leaves only the function it stands in, so the wrapper is needed to stop the
    // test here. Make must come before Mount, which copies the finished image into memory.
    ASSERT_NO_FATAL_FAILURE(c.make(floppy));
    ASSERT_NO_FATAL_FAILURE(floppy.Mount());
    c.run(floppy);
}

// 2 tracks make every case evict and write back; 40 hold all it touches.
INSTANTIATE_TEST_SUITE_P(Cases, Fat12Image,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(CASES)), ::testing::Values(2, 40)),
                         [](const auto& info) {
                             // Gives names such as full_disk_cache2. The dash of the folder name
                             // is not allowed in a gtest name.
                             return std::string(CASES[std::get<0>(info.param)].name) + "_cache" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Pixmora reads its fonts again for every styled text: the second time costs no disk access.
TEST(TrackCache, ReadsAgainFromMemory) {
    Floppy f("cache", 40);
    Data font = f.Source("child.fnt", 4100, 26);
    ASSERT_NO_FATAL_FAILURE(f.Make("mmd -i $IMG ::fonts && mcopy -i $IMG child.fnt ::fonts"));
    ASSERT_NO_FATAL_FAILURE(f.Mount());
    Data back;
    ASSERT_EQ(ReadFile("fonts\\child.fnt", back), 0);
    // Taken after the first pass has filled the cache. The ten later passes, with their path
    // lookups through fonts, must leave this count unchanged.
    unsigned reads = f.disk.reads;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(ReadFile("fonts\\child.fnt", back), 0);
        EXPECT_EQ(back, font);
    }
    EXPECT_EQ(f.disk.reads, reads);
    // Reading a file must not change the disk either, not even its directory entry.
    EXPECT_EQ(f.disk.writes, 0u);
}

}  // namespace
