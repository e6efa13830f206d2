// The DOS current directory when --dir does not name one: here, or Pixmora's own folder.
#include "host/dos_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace vpc {

namespace {

// A directory of millions of entries is not worth reading to the end.
constexpr int MOST_ENTRIES = 65536;
// Our font files are 4 + 256 x 16 bytes at most; anything far larger is not one.
constexpr uintmax_t LARGEST_FONT = 64 * 1024;

bool SameLetters(const std::string& name, const char* lower) {
    size_t i = 0;
    for (; i < name.size() && lower[i]; ++i)
        if ((name[i] | 0x20) != lower[i]) return false;
    return i == name.size() && !lower[i];
}

bool HasFontsFolder(const std::string& dir) {
    std::error_code ec;
    if (fs::is_directory(fs::path(dir) / "fonts", ec)) return true;
    fs::directory_iterator it(dir, ec), end;
    for (int n = 0; !ec && it != end && n < MOST_ENTRIES; it.increment(ec), ++n) {
        if (SameLetters(it->path().filename().string(), "fonts") && it->is_directory(ec)) return true;
    }
    return false;
}

bool IsFontFile(const fs::directory_entry& entry) {
    std::error_code ec;
    std::string name = entry.path().filename().string();
    return name.size() > 4 && SameLetters(name.substr(name.size() - 4), ".fnt") && entry.is_regular_file(ec) &&
           entry.file_size(ec) <= LARGEST_FONT && !ec;
}

// Copies the font files of source into dir/fonts, through a folder of
// another name so that an interrupted copy never passes for a filled one.
bool CopyFonts(const fs::path& source, const fs::path& dir, std::error_code& ec) {
    fs::path partial = dir / ("fonts.partial-" + std::to_string(::getpid()));
    fs::remove_all(partial, ec);
    if (!fs::create_directories(partial, ec)) return false;
    int copied = 0;
    fs::directory_iterator it(source, ec), end;
    for (int n = 0; !ec && it != end && n < MOST_ENTRIES; it.increment(ec), ++n) {
        if (!IsFontFile(*it)) continue;
        if (!fs::copy_file(it->path(), partial / it->path().filename(), ec)) break;
        ++copied;
    }
    if (!ec && copied > 0) fs::rename(partial, dir / "fonts", ec);
    std::error_code ignored;
    fs::remove_all(partial, ignored);
    return !ec && copied > 0;
}

// Not .../share/pixmora: that is the installed data folder of an install
// under ~/.local, and the user's photos do not belong among installed files.
std::string OwnFolder(const DosDirectoryPlaces& places) {
    if (!places.xdgDataHome.empty() && places.xdgDataHome[0] == '/') return places.xdgDataHome + "/pixmora-dos";
    if (!places.home.empty()) return places.home + "/.local/share/pixmora-dos";
    return "";
}

// Whether path lies in folder or is folder, compared by whole names.
bool LiesIn(const std::string& path, const std::string& folder) {
    std::error_code pathError, folderError;
    fs::path p = fs::weakly_canonical(path, pathError), f = fs::weakly_canonical(folder, folderError);
    if (pathError || folderError || f.empty()) return false;
    return std::mismatch(f.begin(), f.end(), p.begin(), p.end()).first == f.end();
}

std::string FirstExisting(const std::vector<std::string>& folders) {
    std::error_code ec;
    for (const std::string& f : folders)
        if (fs::is_directory(f, ec)) return f;
    return "";
}

}  // namespace

DosDirectory ChooseDosDirectory(const DosDirectoryPlaces& places) {
    if (HasFontsFolder(places.working)) return {places.working, ""};
    std::string own = OwnFolder(places);
    if (own.empty())
        return {places.working, "pixmora: neither HOME nor XDG_DATA_HOME is set; running in the working directory"};
    if (!places.installedData.empty() && LiesIn(own, places.installedData))
        return {places.working, "pixmora: " + own + " lies in the installed folder " + places.installedData +
                                    "; running in the working directory"};
    if (HasFontsFolder(own)) return {own, ""};

    std::error_code ec;
    fs::create_directories(own, ec);
    if (ec)
        return {places.working,
                "pixmora: cannot create " + own + " (" + ec.message() + "); running in the working directory"};
    std::string source = FirstExisting(places.fontSources);
    if (source.empty() || !CopyFonts(source, own, ec)) {
        std::string why =
            source.empty() ? "no installed fonts were found" : "the fonts of " + source + " could not be copied";
        return {own, "pixmora: running in " + own + ", but " + why + "; --dir DIR names a folder with fonts"};
    }
    return {own, "pixmora: no fonts folder here, so Pixmora runs in " + own + " (fonts copied from " + source +
                     "); the photo is written there as " + own + "/SCHIRM.BMP. --dir DIR chooses another folder."};
}

DosDirectoryPlaces ProcessPlaces() {
    DosDirectoryPlaces places;
    std::error_code ec;
    fs::path working = fs::current_path(ec);
    places.working = ec ? fs::path(".") : working;
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) places.xdgDataHome = xdg;
    if (const char* home = std::getenv("HOME")) places.home = home;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        places.installedData = (program.parent_path().parent_path() / "share/pixmora").string();
        places.fontSources.push_back(places.installedData + "/fonts");
    }
#ifdef PIXMORA_SOURCE_FONTS
    places.fontSources.push_back(PIXMORA_SOURCE_FONTS);
#endif
    return places;
}

}  // namespace vpc
