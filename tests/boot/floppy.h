// A floppy image made by mtools, mounted behind the loader's FAT12 code and track cache, and
// mtools' and fsck.fat's view of it afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boot/bios_disk.h"
#include "boot/disk_cache.h"
#include "boot/fat12.h"
#include "tests/boot/fake_bios_disk.h"

namespace fake_disk {

namespace fs = std::filesystem;
using Data = std::vector<uint8_t>;

constexpr uint16_t CACHE_SEGMENT = 0x1000;
constexpr uint16_t TRACK_PARAGRAPHS = 18 * 512 / 16;

inline Data Pattern(size_t n, unsigned seed) {
    Data d(n);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : d) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return d;
}

inline Data FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Data d(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(d.data()), std::streamsize(d.size()));
    return d;
}

inline void PutFile(const fs::path& p, const Data& d) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

// One image, its disk behind the loader's code, and mtools' view of it.
class Floppy {
public:
    Floppy(const std::string& name, uint16_t cacheTracks) : tracks(cacheTracks) {
        dir = fs::path(::testing::TempDir()) / ("pxboot-fat12-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        image = dir / "disk.img";
    }
    ~Floppy() {
        if (!::testing::Test::HasFailure()) fs::remove_all(dir);
    }

    // Runs shell commands with IMG set to the image; they make it with mtools.
    void Make(const std::string& script) {
        std::string command = "cd '" + dir.string() + "' && export IMG=disk.img MTOOLS_SKIP_CHECK=1 && " +
                              "mformat -C -f 1440 -i disk.img :: && " + script;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A file of n bytes in the test folder, for make's scripts.
    Data Source(const std::string& name, size_t n, unsigned seed) {
        Data d = Pattern(n, seed);
        PutFile(dir / name, d);
        return d;
    }

    void Mount() {
        disk.image = FileBytes(image);
        ASSERT_EQ(disk.image.size(), 1474560u);
        before = disk.image;
        Remount();
    }

    // Mounts what disk.image holds now, with an empty cache.
    void Remount() {
        fake_disk::Attach(disk);
        fat::Geometry g;
        ASSERT_EQ(fat::ReadBpb(disk.image.data(), g), 0);
        bios_disk::Setup(0, g.sectorsPerTrack, g.heads, g.hiddenSectors);
        // Tracks that would cross a 64 KB boundary are skipped: a few less than asked for.
        ASSERT_GE(disk::SetupCache(g.sectorsPerTrack, CACHE_SEGMENT, CACHE_SEGMENT + tracks * TRACK_PARAGRAPHS),
                  tracks - tracks / 7);
        ASSERT_EQ(fat::Mount(disk.image.data(), g), 0);
        geometry = g;
    }

    // What the disk holds after a run: both FAT copies equal, fsck.fat content.
    void CheckDisk() {
        PutFile(image, disk.image);
        size_t fatBytes = size_t(geometry.sectorsPerFat) * 512, first = size_t(geometry.reservedSectors) * 512;
        EXPECT_TRUE(std::equal(disk.image.begin() + first, disk.image.begin() + first + fatBytes,
                               disk.image.begin() + first + fatBytes))
            << "the two FAT copies differ";
        std::string command = "fsck.fat -n '" + image.string() + "' > '" + (dir / "fsck.txt").string() + "' 2>&1";
        int status = std::system(command.c_str());
        Data report = FileBytes(dir / "fsck.txt");
        EXPECT_EQ(status, 0) << std::string(report.begin(), report.end());
    }

    // A file as mcopy takes it off the image (empty with ok false when it cannot).
    Data Mcopy(const std::string& name, bool& ok) {
        PutFile(image, disk.image);
        fs::remove(dir / "out.bin");
        std::string command = "cd '" + dir.string() + "' && MTOOLS_SKIP_CHECK=1 mcopy -n -i disk.img '::" + name +
                              "' out.bin 2>/dev/null";
        ok = std::system(command.c_str()) == 0;
        return ok ? FileBytes(dir / "out.bin") : Data{};
    }
    Data Mcopy(const std::string& name) {
        bool ok;
        Data d = Mcopy(name, ok);
        EXPECT_TRUE(ok) << "mcopy cannot read " << name;
        return d;
    }

    fake_disk::Disk disk;
    Data before;  // the image as mounted
    fat::Geometry geometry{};
    fs::path dir, image;
    uint16_t tracks;
};

}  // namespace fake_disk
