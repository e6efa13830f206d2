// Directory listings for DOS name lookups, read again only after the directory changed.
#include "platform/vpc/dir_listing.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace vpc {

namespace {

namespace fs = std::filesystem;

// IN_ATTRIB: rights taken from the directory change what a lookup may see.
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    bool current = false;
    std::vector<std::string> names;
};

struct Listings {
    int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::map<std::string, Listing> byDir;
    ~Listings() {
        if (notify >= 0) ::close(notify);
    }
};

Listings& listings() {
    static Listings all;
    return all;
}

// Marks every listing that a waiting event concerns as out of date; one
// path may share its watch with another that names the same directory.
void takeEvents(Listings& all) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = ::read(all.notify, buffer, sizeof buffer);
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            for (auto& [dir, listing] : all.byDir)
                if (event->wd == listing.watch || (event->mask & IN_Q_OVERFLOW)) listing.current = false;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace

const std::vector<std::string>& listDirectory(const std::string& dir) {
    Listings& all = listings();
    Listing& listing = all.byDir[dir];
    struct stat st;
    bool named = ::stat(dir.c_str(), &st) == 0;
    if (all.notify >= 0) takeEvents(all);
    if (listing.current && named && st.st_dev == listing.device && st.st_ino == listing.inode) return listing.names;
    // The watch comes first: a change while the directory is read shows next time.
    listing.current = false;
    listing.watch = all.notify >= 0 && named ? ::inotify_add_watch(all.notify, dir.c_str(), kChanges) : -1;
    listing.device = named ? st.st_dev : 0;
    listing.inode = named ? st.st_ino : 0;
    listing.names.clear();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        listing.names.push_back(e.path().filename().string());
    listing.current = listing.watch >= 0 && !ec;
    return listing.names;
}

}  // namespace vpc
