// DOS files on a host directory that plays the current DOS directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <string>
#include <vector>

#include "platform/vpc/bounded_file.h"
#include "platform/vpc/dir_listing.h"
#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

namespace {

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccess = 12;
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kReadFault = 30;

struct Resolved {
    std::string dir;      // host directory that holds the last component
    std::string name;     // the host name when it exists, otherwise the DOS name in upper case
    bool exists = false;
    bool isDirectory = false;
};

bool sameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of dir whose name matches regardless of case; an exact match
// wins, otherwise the first in name order.
bool findEntry(const std::string& dir, const std::string& name, std::string& found) {
    std::vector<std::string> matches;
    for (const std::string& entry : listDirectory(dir)) {
        if (entry == name) {
            found = entry;
            return true;
        }
        if (sameLetters(entry, name)) matches.push_back(entry);
    }
    if (matches.empty()) return false;
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

std::string lowerCase(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string tunnelKey(const std::string& dir, const std::string& name) { return dir + "/" + lowerCase(name); }

// As Windows does on its FAT disks: a name that comes back soon after its
// entry was removed or renamed away takes the old spelling, so a file
// replaced through a temporary name keeps the name it had (schirm.bmp stays
// lower case). Kept for the run of the program.
void rememberName(const std::string& dir, const std::string& name) {
    machine().tunnelledNames[tunnelKey(dir, name)] = name;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Without any write permission bit the host entry counts as read-only for
// DOS, whoever runs the host program.
bool isReadOnly(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Splits at backslashes (slashes too) and walks the directories below the
// DOS directory; ".." never leaves it.
uint16_t resolve(const char* path, Resolved& out) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    if (parts.size() > 1 && parts.front().empty()) parts.erase(parts.begin());  // "\x" starts at the top

    std::vector<std::string> dirs;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& d = parts[i];
        if (d == ".") continue;
        if (d == "..") {
            if (!dirs.empty()) dirs.pop_back();
            continue;
        }
        std::string base = machine().options.dosDir;
        for (const std::string& s : dirs) base += "/" + s;
        std::string found;
        if (d.empty() || !findEntry(base, d, found) || !isDirectory(base + "/" + found)) return kPathNotFound;
        dirs.push_back(found);
    }
    out.dir = machine().options.dosDir;
    for (const std::string& s : dirs) out.dir += "/" + s;
    const std::string& last = parts.back();
    if (last.empty() || last == "." || last == "..") return kPathNotFound;
    out.exists = findEntry(out.dir, last, out.name);
    // DOS keeps names in upper case: a file it creates gets its name so.
    if (!out.exists) {
        auto tunnelled = machine().tunnelledNames.find(tunnelKey(out.dir, last));
        out.name = last;
        for (char& c : out.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tunnelled != machine().tunnelledNames.end()) out.name = tunnelled->second;
    }
    out.isDirectory = out.exists && isDirectory(out.dir + "/" + out.name);
    return 0;
}

int freeHandle() {
    for (int h = kFirstFileHandle; h < kHandleCount; ++h)
        if (machine().files[h].fd < 0) return h;
    return -1;
}

OpenFile* openFile(uint16_t handle) {
    if (handle >= kHandleCount || machine().files[handle].fd < 0) return nullptr;
    return &machine().files[handle];
}

// The open file behind handle when it allows the access; otherwise null and
// the DOS error in error.
OpenFile* usableFile(uint16_t handle, bool forWriting, uint16_t& error) {
    error = 0;
    OpenFile* f = openFile(handle);
    if (!f) {
        error = kInvalidHandle;
        return nullptr;
    }
    if (!(forWriting ? f->writable : f->readable)) {
        error = kAccessDenied;
        return nullptr;
    }
    return f;
}

// Only regular files open: a FIFO or a device as a font or the photo would
// wait or read for ever. O_NONBLOCK keeps the open itself from waiting.
int openRegular(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && !keepRegular(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What DOS refuses before changing a directory entry: a write-protected
// directory, or an entry that is read-only or no plain file.
uint16_t entryLocked(const Resolved& r) {
    std::string host = r.dir + "/" + r.name;
    if (machine().readOnlyDirectory || isReadOnly(r.dir)) return kAccessDenied;
    if (r.exists && (!isRegular(host) || isReadOnly(host))) return kAccessDenied;
    return 0;
}

uint16_t installHandle(int fd, bool readable, bool writable, const std::string& name, int slot, uint16_t& handle) {
    if (fd < 0) return kAccessDenied;
    machine().files[slot] = {fd, readable, writable, name};
    handle = static_cast<uint16_t>(slot);
    return 0;
}

}  // namespace

void resetFiles() {
    Machine& m = machine();
    for (OpenFile& f : m.files) {
        if (f.fd >= 0) ::close(f.fd);
        f = OpenFile{};
    }
    m.diskFullAfter = -1;
    m.readOnlyDirectory = false;
    m.closeFaultName.clear();
    m.closeFaultAt = 0;
    m.readFaultName.clear();
    m.tunnelledNames.clear();
}

void setDiskFullAfter(long bytes) { machine().diskFullAfter = bytes; }
void setReadOnlyDirectory(bool readOnly) { machine().readOnlyDirectory = readOnly; }
void setCloseFails(const std::string& name, int nth) {
    machine().closeFaultName = name;
    machine().closeFaultAt = nth;
}
void setReadFails(const std::string& name) { machine().readFaultName = name; }

}  // namespace vpc

namespace pc {

using vpc::machine;

uint16_t fileOpen(const char* path, uint8_t access, uint16_t& handle) {
    vpc::Resolved r;
    if (uint16_t error = vpc::resolve(path, r)) return error;
    if (!r.exists) return vpc::kFileNotFound;
    if (r.isDirectory) return vpc::kAccessDenied;
    uint8_t mode = access & 7;
    if (mode > 2) return vpc::kInvalidAccess;
    bool writing = mode != 0;
    std::string host = r.dir + "/" + r.name;
    if (writing && (machine().readOnlyDirectory || vpc::isReadOnly(host))) return vpc::kAccessDenied;
    int slot = vpc::freeHandle();
    if (slot < 0) return vpc::kTooManyOpenFiles;
    int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
    return vpc::installHandle(vpc::openRegular(host, flags), mode != 1, writing, r.name, slot, handle);
}

uint16_t fileCreate(const char* path, uint16_t& handle) {
    vpc::Resolved r;
    if (uint16_t error = vpc::resolve(path, r)) return error;
    std::string host = r.dir + "/" + r.name;
    if (r.isDirectory || machine().readOnlyDirectory || vpc::isReadOnly(r.dir)) return vpc::kAccessDenied;
    if (r.exists && vpc::isReadOnly(host)) return vpc::kAccessDenied;
    int slot = vpc::freeHandle();
    if (slot < 0) return vpc::kTooManyOpenFiles;
    return vpc::installHandle(vpc::openRegular(host, O_RDWR | O_CREAT | O_TRUNC), true, true, r.name, slot, handle);
}

uint16_t fileDelete(const char* path) {
    vpc::Resolved r;
    if (uint16_t error = vpc::resolve(path, r)) return error;
    if (!r.exists) return vpc::kFileNotFound;
    if (uint16_t error = vpc::entryLocked(r)) return error;
    if (::unlink((r.dir + "/" + r.name).c_str()) != 0) return vpc::kAccessDenied;
    vpc::rememberName(r.dir, r.name);
    return 0;
}

// As DOS: the new name must not exist yet.
uint16_t fileRename(const char* from, const char* to) {
    vpc::Resolved source, target;
    if (uint16_t error = vpc::resolve(from, source)) return error;
    if (!source.exists) return vpc::kFileNotFound;
    if (uint16_t error = vpc::resolve(to, target)) return error;
    if (target.exists) return vpc::kAccessDenied;
    if (uint16_t error = vpc::entryLocked(source)) return error;
    if (uint16_t error = vpc::entryLocked(target)) return error;
    std::string old = source.dir + "/" + source.name, renamed = target.dir + "/" + target.name;
    if (::rename(old.c_str(), renamed.c_str()) != 0) return vpc::kAccessDenied;
    vpc::rememberName(source.dir, source.name);
    return 0;
}

uint16_t fileRead(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    vpc::OpenFile* f = vpc::usableFile(handle, false, error);
    if (!f) return 0;
    const std::string& failing = machine().readFaultName;
    if (!failing.empty() && vpc::sameLetters(f->name, failing)) {
        error = vpc::kReadFault;
        return 0;
    }
    uint16_t done = 0;
    while (done < len) {
        ssize_t n = ::read(f->fd, static_cast<uint8_t*>(dst) + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = vpc::kReadFault;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return done;
}

uint16_t fileWrite(uint16_t handle, const void* src, uint16_t len, uint16_t& error) {
    vpc::OpenFile* f = vpc::usableFile(handle, true, error);
    if (!f) return 0;
    if (len == 0) {
        off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(f->fd, at) != 0) error = vpc::kAccessDenied;
        return 0;
    }
    long& room = machine().diskFullAfter;
    uint16_t allowed = room < 0 ? len : static_cast<uint16_t>(std::min<long>(len, room));
    uint16_t done = 0;
    while (done < allowed) {
        ssize_t n = ::write(f->fd, static_cast<const uint8_t*>(src) + done, allowed - done);
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    if (room >= 0) room -= done;
    return done;
}

// A host close that fails (a delayed write error of NFS, a quota) is a
// write fault, as a disk that fails at the last data is on DOS.
uint16_t fileClose(uint16_t handle) {
    vpc::OpenFile* f = vpc::openFile(handle);
    if (!f) return vpc::kInvalidHandle;
    bool failed = ::close(f->fd) != 0;
    vpc::Machine& m = machine();
    if (f->writable && !m.closeFaultName.empty() && vpc::sameLetters(f->name, m.closeFaultName) &&
        --m.closeFaultAt == 0)
        failed = true;
    *f = vpc::OpenFile{};
    return failed ? vpc::kWriteFault : 0;
}

}  // namespace pc
