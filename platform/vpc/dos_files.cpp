// DOS files on a host directory that plays the current DOS directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/vpc/dir_listing.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

constexpr uint16_t FILE_NOT_FOUND = 2;
constexpr uint16_t PATH_NOT_FOUND = 3;
constexpr uint16_t TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t ACCESS_DENIED = 5;
constexpr uint16_t INVALID_HANDLE = 6;
constexpr uint16_t INVALID_ACCESS = 12;
constexpr uint16_t WRITE_FAULT = 29;
constexpr uint16_t READ_FAULT = 30;

struct Resolved {
    std::string dir;   // host directory that holds the last component
    std::string name;  // the host name when it exists, otherwise the DOS name in upper case
    bool exists = false;
    bool isDirectory = false;
};

bool SameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry whose name matches regardless of case; an exact match wins,
// otherwise the first in name order.
const DirEntry* FindEntry(const std::vector<DirEntry>& entries, const std::string& name) {
    const DirEntry* first = nullptr;
    for (const DirEntry& entry : entries) {
        if (entry.name == name) return &entry;
        if (SameLetters(entry.name, name) && (!first || entry.name < first->name)) first = &entry;
    }
    return first;
}

// The entry's kind as of now: a link, or an entry of no known kind, is
// asked of the host, and st then holds its target.
EntryKind KindNow(const std::string& path, EntryKind listed, struct stat& st) {
    if (listed != EntryKind::ASK) return listed;
    if (::stat(path.c_str(), &st) != 0) return EntryKind::OTHER;
    return S_ISDIR(st.st_mode) ? EntryKind::DIRECTORY : S_ISREG(st.st_mode) ? EntryKind::REGULAR : EntryKind::OTHER;
}

std::string LowerCase(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string TunnelKey(const std::string& dir, const std::string& name) { return dir + "/" + LowerCase(name); }

// As Windows does on its FAT disks: a name that comes back soon after its
// entry was removed or renamed away takes the old spelling, so a file
// replaced through a temporary name keeps the name it had (schirm.bmp stays
// lower case). Kept for the run of the program.
void RememberName(const std::string& dir, const std::string& name) {
    TheMachine().tunnelledNames[TunnelKey(dir, name)] = name;
}

// Without any write permission bit the host entry counts as read-only for
// DOS, whoever runs the host program.
bool WithoutWriteBits(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool IsReadOnly(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && WithoutWriteBits(st.st_mode);
}

// The components between backslashes (slashes too); "\x" starts at the top.
std::vector<std::string> SplitPath(const char* path) {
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
uint16_t Resolve(const char* path, Resolved& out) {
    std::vector<std::string> parts = SplitPath(path);
    // The top is asked for each lookup: it may have been renamed or replaced
    // as a whole, which no watch inside it reports.
    TakeDirectoryChanges();
    const std::string& top = TheMachine().options.dosDir;
    static const std::vector<DirEntry> NOTHING;
    struct stat st;
    std::vector<const std::vector<DirEntry>*> listed{::stat(top.c_str(), &st) == 0 ? &ListDirectory(top, &st)
                                                                                   : &NOTHING};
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
        const DirEntry* found = d.empty() ? nullptr : FindEntry(*listed.back(), d);
        if (!found) return PATH_NOT_FOUND;
        EntryKind listedKind = found->kind;
        std::string sub = hostPath() + "/" + found->name;
        if (KindNow(sub, listedKind, st) != EntryKind::DIRECTORY) return PATH_NOT_FOUND;
        dirs.push_back(found->name);
        listed.push_back(&ListDirectory(sub, listedKind == EntryKind::ASK ? &st : nullptr));
    }
    out.dir = hostPath();
    const std::string& last = parts.back();
    if (last.empty() || last == "." || last == "..") return PATH_NOT_FOUND;
    const DirEntry* entry = FindEntry(*listed.back(), last);
    out.exists = entry != nullptr;
    if (entry) {
        out.name = entry->name;
        out.isDirectory = KindNow(out.dir + "/" + out.name, entry->kind, st) == EntryKind::DIRECTORY;
        return 0;
    }
    // DOS keeps names in upper case: a file it creates gets its name so.
    auto tunnelled = TheMachine().tunnelledNames.find(TunnelKey(out.dir, last));
    out.name = last;
    for (char& c : out.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tunnelled != TheMachine().tunnelledNames.end()) out.name = tunnelled->second;
    return 0;
}

int FreeHandle() {
    for (int h = FIRST_FILE_HANDLE; h < HANDLE_COUNT; ++h)
        if (TheMachine().files[h].fd < 0) return h;
    return -1;
}

OpenFile* FindOpenFile(uint16_t handle) {
    if (handle >= HANDLE_COUNT || TheMachine().files[handle].fd < 0) return nullptr;
    return &TheMachine().files[handle];
}

// The open file behind handle when it allows the access; otherwise null and
// the DOS error in error.
OpenFile* UsableFile(uint16_t handle, bool forWriting, uint16_t& error) {
    error = 0;
    OpenFile* f = FindOpenFile(handle);
    if (!f) {
        error = INVALID_HANDLE;
        return nullptr;
    }
    if (!(forWriting ? f->writable : f->readable)) {
        error = ACCESS_DENIED;
        return nullptr;
    }
    return f;
}

// Only regular files open: a FIFO or a device as a font or the photo would
// wait or read for ever. O_NONBLOCK keeps the open itself from waiting; to
// a regular file it means nothing. st gets the status of the file opened.
int OpenRegular(const std::string& path, int flags, struct stat& st) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What DOS refuses before changing a directory entry: a write-protected
// directory, or an entry that is read-only or no plain file.
uint16_t EntryLocked(const Resolved& r) {
    std::string host = r.dir + "/" + r.name;
    if (TheMachine().readOnlyDirectory || IsReadOnly(r.dir)) return ACCESS_DENIED;
    if (r.exists && (!IsRegular(host) || IsReadOnly(host))) return ACCESS_DENIED;
    return 0;
}

uint16_t InstallHandle(int fd, bool readable, bool writable, const std::string& name, int slot, uint16_t& handle) {
    if (fd < 0) return ACCESS_DENIED;
    TheMachine().files[slot] = {fd, readable, writable, name};
    handle = static_cast<uint16_t>(slot);
    return 0;
}

}  // namespace

void ResetFiles() {
    Machine& m = TheMachine();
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

void SetDiskFullAfter(long bytes) { TheMachine().diskFullAfter = bytes; }
void SetReadOnlyDirectory(bool readOnly) { TheMachine().readOnlyDirectory = readOnly; }
void SetCloseFails(const std::string& name, int nth) {
    TheMachine().closeFaultName = name;
    TheMachine().closeFaultAt = nth;
}
void SetReadFails(const std::string& name) { TheMachine().readFaultName = name; }

}  // namespace vpc

namespace pc {

using vpc::TheMachine;

uint16_t FileOpen(const char* path, uint8_t access, uint16_t& handle) {
    vpc::Resolved r;
    if (uint16_t error = vpc::Resolve(path, r)) return error;
    if (!r.exists) return vpc::FILE_NOT_FOUND;
    if (r.isDirectory) return vpc::ACCESS_DENIED;
    uint8_t mode = access & 7;
    if (mode > 2) return vpc::INVALID_ACCESS;
    bool writing = mode != 0;
    if (writing && TheMachine().readOnlyDirectory) return vpc::ACCESS_DENIED;
    // Opening without O_CREAT or O_TRUNC changes nothing, so the rights are
    // read from the file opened, and from the entry only where it did not open.
    std::string host = r.dir + "/" + r.name;
    struct stat st;
    int fd = vpc::OpenRegular(host, mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR, st);
    bool readOnly = writing && (fd >= 0 ? vpc::WithoutWriteBits(st.st_mode) : vpc::IsReadOnly(host));
    int slot = vpc::FreeHandle();
    uint16_t refused = readOnly ? vpc::ACCESS_DENIED : slot < 0 ? vpc::TOO_MANY_OPEN_FILES : 0;
    if (refused && fd >= 0) ::close(fd);
    return refused ? refused : vpc::InstallHandle(fd, mode != 1, writing, r.name, slot, handle);
}

uint16_t FileCreate(const char* path, uint16_t& handle) {
    vpc::Resolved r;
    if (uint16_t error = vpc::Resolve(path, r)) return error;
    std::string host = r.dir + "/" + r.name;
    if (r.isDirectory || TheMachine().readOnlyDirectory || vpc::IsReadOnly(r.dir)) return vpc::ACCESS_DENIED;
    if (r.exists && vpc::IsReadOnly(host)) return vpc::ACCESS_DENIED;
    int slot = vpc::FreeHandle();
    if (slot < 0) return vpc::TOO_MANY_OPEN_FILES;
    struct stat st;
    return vpc::InstallHandle(vpc::OpenRegular(host, O_RDWR | O_CREAT | O_TRUNC, st), true, true, r.name, slot, handle);
}

uint16_t FileDelete(const char* path) {
    vpc::Resolved r;
    if (uint16_t error = vpc::Resolve(path, r)) return error;
    if (!r.exists) return vpc::FILE_NOT_FOUND;
    if (uint16_t error = vpc::EntryLocked(r)) return error;
    if (::unlink((r.dir + "/" + r.name).c_str()) != 0) return vpc::ACCESS_DENIED;
    vpc::RememberName(r.dir, r.name);
    return 0;
}

// As DOS: the new name must not exist yet.
uint16_t FileRename(const char* from, const char* to) {
    vpc::Resolved source, target;
    if (uint16_t error = vpc::Resolve(from, source)) return error;
    if (!source.exists) return vpc::FILE_NOT_FOUND;
    if (uint16_t error = vpc::Resolve(to, target)) return error;
    if (target.exists) return vpc::ACCESS_DENIED;
    if (uint16_t error = vpc::EntryLocked(source)) return error;
    if (uint16_t error = vpc::EntryLocked(target)) return error;
    std::string old = source.dir + "/" + source.name, renamed = target.dir + "/" + target.name;
    if (::rename(old.c_str(), renamed.c_str()) != 0) return vpc::ACCESS_DENIED;
    vpc::RememberName(source.dir, source.name);
    return 0;
}

uint16_t FileRead(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    vpc::OpenFile* f = vpc::UsableFile(handle, false, error);
    if (!f) return 0;
    const std::string& failing = TheMachine().readFaultName;
    if (!failing.empty() && vpc::SameLetters(f->name, failing)) {
        error = vpc::READ_FAULT;
        return 0;
    }
    // A regular file reads short only at its end, so one read answers.
    ssize_t n;
    do n = ::read(f->fd, dst, len);
    while (n < 0 && errno == EINTR);
    if (n < 0) error = vpc::READ_FAULT;
    return n < 0 ? 0 : static_cast<uint16_t>(n);
}

uint16_t FileWrite(uint16_t handle, const void* src, uint16_t len, uint16_t& error) {
    vpc::OpenFile* f = vpc::UsableFile(handle, true, error);
    if (!f) return 0;
    if (len == 0) {
        off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(f->fd, at) != 0) error = vpc::ACCESS_DENIED;
        return 0;
    }
    long& room = TheMachine().diskFullAfter;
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
uint16_t FileClose(uint16_t handle) {
    vpc::OpenFile* f = vpc::FindOpenFile(handle);
    if (!f) return vpc::INVALID_HANDLE;
    bool failed = ::close(f->fd) != 0;
    vpc::Machine& m = TheMachine();
    if (f->writable && !m.closeFaultName.empty() && vpc::SameLetters(f->name, m.closeFaultName) &&
        --m.closeFaultAt == 0)
        failed = true;
    *f = vpc::OpenFile{};
    return failed ? vpc::WRITE_FAULT : 0;
}

}  // namespace pc
