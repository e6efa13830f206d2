// Directory listings for DOS name lookups, read again only after the directory changed.
#pragma once
#include <string>
#include <vector>

namespace vpc {

// The names in dir (without "." and ".."), in the order the host gives them;
// nothing for a directory that cannot be read. A listing is kept while
// inotify reports no entry made, removed or renamed and no change of the
// directory's rights, and while dir still names the same directory; without
// inotify every call reads the directory.
const std::vector<std::string>& listDirectory(const std::string& dir);

}  // namespace vpc
