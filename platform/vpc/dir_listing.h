// Directory listings for DOS name lookups, read again only after the directory changed.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

namespace vpc {

// What the host said an entry is when the directory was read. A symbolic
// link, or an entry the file system gave no kind, is asked again at each
// lookup: its target may change without any event in the directory.
enum class EntryKind { DIRECTORY, REGULAR, OTHER, ASK };

struct DirEntry {
    std::string name;
    EntryKind kind;
};

// Takes the changes waiting since the last lookup; once at the start of each lookup.
void TakeDirectoryChanges();

// The entries of dir (without "." and ".."), in the order the host gives
// them; nothing for a directory that cannot be read. identity is dir's
// stat as of now where the caller has one (the top of a lookup, the target
// of a link), else null: dir was then found in a kept listing of its parent.
// A listing is kept while inotify reports no entry made, removed or renamed
// and no change of rights in it or in a kept listing above it, and while
// identity, where given, is still the directory that was read; without
// inotify every call reads the directory.
const std::vector<DirEntry>& ListDirectory(const std::string& dir, const struct stat* identity);

}  // namespace vpc
