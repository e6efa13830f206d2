// DOS files on a host directory that plays the current DOS directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <string>
#include <vector>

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

// The entry whose name matches regardless of case; an exact match wins,
// otherwise the first in name order.
const DirEntry* findEntry(const std::vector<DirEntry>& entries, const std::string& name) {
    const DirEntry* first = nullptr;
    for (const DirEntry& entry : entries) {
        if (entry.name == name) return &entry;
        if (sameLetters(entry.name, name) && (!first || entry.name < first->name)) first = &entry;
    }
    return first;
}

// The entry's kind as of now: a link, or an entry of no known kind, is
// asked of the host, and st then holds its target.
EntryKind kindNow(const std::string& path, EntryKind listed, struct stat& st) {
    if (listed != EntryKind::ask) return listed;
    if (::stat(path.c_str(), &st) != 0) return EntryKind::other;
    return S_ISDIR(st.st_mode) ? EntryKind::directory : S_ISREG(st.st_mode) ? EntryKind::regular : EntryKind::other;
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

// Without any write permission bit the host entry counts as read-only for
// DOS, whoever runs the host program.
bool withoutWriteBits(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool isReadOnly(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && withoutWriteBits(st.st_mode);
}

// The components between backslashes (slashes too); "\x" starts at the top.
std::vector<std::string> splitPath(const char* path) {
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
    if (parts.size() > 1 && parts.front().empty()) parts.erase(parts.begin());
    return parts;
}

// Walks the directories below the DOS directory; ".." never leaves it.
uint16_t resolve(const char* path, Resolved& out) {
    std::vector<std::string> parts = splitPath(path);
    // The top is asked for each lookup: it may have been renamed or replaced
    // as a whole, which no watch inside it reports.
    takeDirectoryChanges();
    const std::string& top = machine().options.dosDir;
    static const std::vector<DirEntry> kNothing;
    struct stat st;
    std::vector<const std::vector<DirEntry>*> listed{::stat(top.c_str(), &st) == 0 ? &listDirectory(top, &st) : &kNothing};
    std::vector<std::string> dirs;
    auto hostPath = [&] {
        std::string path = top;
        for (const std::string& s : dirs) path += "/" + s;
        return path;
    };
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& d = parts[i];
        if (d == ".") continue;
        if (d == "..") {
            if (!dirs.empty()) {
                dirs.pop_back();
                listed.pop_back();
            }
            continue;
        }
        const DirEntry* found = d.empty() ? nullptr : findEntry(*listed.back(), d);
        if (!found) return kPathNotFound;
        EntryKind listedKind = found->kind;
        std::string sub = hostPath() + "/" + found->name;
        if (kindNow(sub, listedKind, st) != EntryKind::directory) return kPathNotFound;
        dirs.push_back(found->name);
        listed.push_back(&listDirectory(sub, listedKind == EntryKind::ask ? &st : nullptr));
    }
    out.dir = hostPath();
    const std::string& last = parts.back();
    if (last.empty() || last == "." || last == "..") return kPathNotFound;
    const DirEntry* entry = findEntry(*listed.back(), last);
    out.exists = entry != nullptr;
    if (entry) {
        out.name = entry->name;
        out.isDirectory = kindNow(out.dir + "/" + out.name, entry->kind, st) == EntryKind::directory;
        return 0;
    }
    // DOS keeps names in upper case: a file it creates gets its name so.
    auto tunnelled = machine().tunnelledNames.find(tunnelKey(out.dir, last));
    out.name = last;
    for (char& c : out.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tunnelled != machine().tunnelledNames.end()) out.name = tunnelled->second;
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
// wait or read for ever. O_NONBLOCK keeps the open itself from waiting; to
// a regular file it means nothing. st gets the status of the file opened.
int openRegular(const std::string& path, int flags, struct stat& st) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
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
    if (writing && machine().readOnlyDirectory) return vpc::kAccessDenied;
    // Opening without O_CREAT or O_TRUNC changes nothing, so the rights are
    // read from the file opened, and from the entry only where it did not open.
    std::string host = r.dir + "/" + r.name;
    struct stat st;
    int fd = vpc::openRegular(host, mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR, st);
    bool readOnly = writing && (fd >= 0 ? vpc::withoutWriteBits(st.st_mode) : vpc::isReadOnly(host));
    int slot = vpc::freeHandle();
    uint16_t refused = readOnly ? vpc::kAccessDenied : slot < 0 ? vpc::kTooManyOpenFiles : 0;
    if (refused && fd >= 0) ::close(fd);
    return refused ? refused : vpc::installHandle(fd, mode != 1, writing, r.name, slot, handle);
}

uint16_t fileCreate(const char* path, uint16_t& handle) {
    vpc::Resolved r;
    if (uint16_t error = vpc::resolve(path, r)) return error;
    std::string host = r.dir + "/" + r.name;
    if (r.isDirectory || machine().readOnlyDirectory || vpc::isReadOnly(r.dir)) return vpc::kAccessDenied;
    if (r.exists && vpc::isReadOnly(host)) return vpc::kAccessDenied;
    int slot = vpc::freeHandle();
    if (slot < 0) return vpc::kTooManyOpenFiles;
    struct stat st;
    return vpc::installHandle(vpc::openRegular(host, O_RDWR | O_CREAT | O_TRUNC, st), true, true, r.name, slot, handle);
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
    // A regular file reads short only at its end, so one read answers.
    ssize_t n;
    do n = ::read(f->fd, dst, len);
    while (n < 0 && errno == EINTR);
    if (n < 0) error = vpc::kReadFault;
    return n < 0 ? 0 : static_cast<uint16_t>(n);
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
