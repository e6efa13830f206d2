// The DOS current directory when --dir does not name one.
#pragma once
#include <string>
#include <vector>

namespace vpc {

struct DosDirectory {
    std::string dir;     // the DOS current directory
    std::string notice;  // one line for stderr, or empty
};

// Where the process environment puts it.
struct DosDirectoryPlaces {
    std::string working;                   // the working directory
    std::string xdgDataHome;               // $XDG_DATA_HOME; used only when absolute
    std::string home;                      // $HOME
    std::vector<std::string> fontSources;  // installed font folders, the first that exists wins
    std::string installedData;             // PREFIX/share/pixmora beside the program; never ours to write
};

// The working directory when it holds a fonts folder (any case, as DOS
// matches names); otherwise Pixmora's own folder pixmora-dos under
// $XDG_DATA_HOME (default ~/.local/share), which gets a copy of the installed
// fonts the first time; the notice then says where it is and where the photo
// goes. A folder that cannot be made, or one inside an installed data
// folder, leaves the working directory, with a notice.
DosDirectory ChooseDosDirectory(const DosDirectoryPlaces& places);

// The places of this process: its environment, and the fonts installed
// beside the program (PREFIX/share/pixmora/fonts next to PREFIX/bin) or,
// for a program run from its build tree, the source tree's.
DosDirectoryPlaces ProcessPlaces();

}  // namespace vpc
