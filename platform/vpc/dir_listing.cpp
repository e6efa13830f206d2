// Directory listings for DOS name lookups, read again only after the directory changed.
#include "platform/vpc/dir_listing.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace vpc {

namespace {

// IN_ATTRIB: rights taken from the directory change what a lookup may see.
constexpr uint32_t CHANGES =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    bool current = false;
    std::vector<DirEntry> entries;
};

struct Listings {
    int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::map<std::string, Listing> byDir;
    ~Listings() {
        if (notify >= 0) ::close(notify);
    }
};

Listings& AllListings() {
    static Listings all;
    return all;
}

// A listing found through its parent's is only as good as the parent's:
// the directories below one that changed are read again too.
void MarkChanged(Listings& all, const std::string& dir) {
    all.byDir[dir].current = false;
    std::string below = dir + "/";
    for (auto it = all.byDir.lower_bound(below); it != all.byDir.end() && it->first.starts_with(below); ++it)
        it->second.current = false;
}

EntryKind KindOf(unsigned char type) {
    switch (type) {
        case DT_DIR: return EntryKind::DIRECTORY;
        case DT_REG: return EntryKind::REGULAR;
        case DT_LNK:
        case DT_UNKNOWN: return EntryKind::ASK;
        default: return EntryKind::OTHER;
    }
}

bool ReadEntries(const std::string& dir, std::vector<DirEntry>& entries) {
    entries.clear();
    DIR* stream = ::opendir(dir.c_str());
    if (!stream) return false;
    errno = 0;
    while (const dirent* e = ::readdir(stream)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.push_back({e->d_name, KindOf(e->d_type)});
        errno = 0;
    }
    bool whole = errno == 0;
    ::closedir(stream);
    return whole;
}

}  // namespace

// One path may share its watch with another that names the same directory.
void TakeDirectoryChanges() {
    Listings& all = AllListings();
    if (all.notify < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = ::read(all.notify, buffer, sizeof buffer);
        if (got <= 0) return;
        std::vector<std::string> changed;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            for (const auto& [dir, listing] : all.byDir)
                if (event->wd == listing.watch || (event->mask & IN_Q_OVERFLOW)) changed.push_back(dir);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        for (const std::string& dir : changed) MarkChanged(all, dir);
    }
}

const std::vector<DirEntry>& ListDirectory(const std::string& dir, const struct stat* identity) {
    Listings& all = AllListings();
    Listing& listing = all.byDir[dir];
    bool same = !identity || (identity->st_dev == listing.device && identity->st_ino == listing.inode);
    if (listing.current && same) return listing.entries;
    struct stat st;
    bool named = identity || ::stat(dir.c_str(), &st) == 0;
    if (identity) st = *identity;
    // The watch comes first: a change while the directory is read shows next time.
    listing.current = false;
    listing.watch = all.notify >= 0 && named ? ::inotify_add_watch(all.notify, dir.c_str(), CHANGES) : -1;
    listing.device = named ? st.st_dev : 0;
    listing.inode = named ? st.st_ino : 0;
    bool whole = ReadEntries(dir, listing.entries);
    listing.current = listing.watch >= 0 && whole;
    return listing.entries;
}

}  // namespace vpc
