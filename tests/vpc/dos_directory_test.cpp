// The DOS current directory without --dir: a working directory with fonts, or Pixmora's own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/dos_directory.h"

namespace fs = std::filesystem;

namespace {

// Checks which directory vpc::ChooseDosDirectory picks, what notice it returns and what it leaves
// on disk. The fixture builds a throwaway tree with work, home and installed folders and fills a
// DosDirectoryPlaces with paths in it. A test then alters the tree or the places, makes the choice
// and compares the result. The tree lasts for the whole test, so where there are two calls the
// second sees what the first created, and their order matters.
class DosDirectoryChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's tree.
        // The removal on the next line clears what a killed run with the same id may have left.
        root = fs::temp_directory_path() / ("pixmora-vpc-dosdir-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"work", "home", "installed"}) fs::create_directories(root / d);
        std::ofstream(root / "installed/child.fnt") << "CHILD";
        std::ofstream(root / "installed/Roman.fnt") << "ROMAN";
        std::ofstream(root / "installed/SOURCES.md") << "not a font";
        places.working = (root / "work").string();
        places.home = (root / "home").string();
        // The first source does not exist, so copying has to pass over it and go on to the second.
        places.fontSources = {(root / "missing").string(), (root / "installed").string()};
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Own() const { return (root / "home/.local/share/pixmora-dos").string(); }

    fs::path root;
    vpc::DosDirectoryPlaces places;
};

TEST_F(DosDirectoryChoice, WorkingDirectoryWithFontsInAnyCase) {
    for (const char* name : {"fonts", "FONTS", "Fonts"}) {
        fs::create_directories(root / "work" / name);
        vpc::DosDirectory chosen = vpc::ChooseDosDirectory(places);
        EXPECT_EQ(chosen.dir, places.working) << name;
        EXPECT_EQ(chosen.notice, "") << name;
        fs::remove_all(root / "work" / name);
    }
    EXPECT_FALSE(fs::exists(Own()));
}

TEST_F(DosDirectoryChoice, OwnFolderFilledOnceAndSaidOnce) {
    // A plain file with the right name must not pass for a fonts folder, so the working directory
    // is not chosen here.
    std::ofstream(root / "work/fonts") << "a file, not a folder";
    vpc::DosDirectory first = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(first.dir, Own());
    EXPECT_NE(first.notice.find(Own() + " (fonts copied from " + (root / "installed").string()), std::string::npos)
        << first.notice;
    // The notice only mentions SCHIRM.BMP; the count of entries below shows that the file itself
    // is not created.
    EXPECT_NE(first.notice.find(Own() + "/SCHIRM.BMP"), std::string::npos) << first.notice;
    std::ifstream font(Own() + "/fonts/Roman.fnt");
    std::string content;
    font >> content;
    EXPECT_EQ(content, "ROMAN");
    EXPECT_TRUE(fs::exists(Own() + "/fonts/child.fnt"));
    EXPECT_FALSE(fs::exists(Own() + "/fonts/SOURCES.md"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Own()), fs::directory_iterator()), 1) << "only fonts/";

    fs::remove(Own() + "/fonts/child.fnt");  // the user's folder is the user's from now on
    vpc::DosDirectory second = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(second.dir, Own());
    // A folder that is already filled gets no notice, and the font deleted above is not copied
    // again.
    EXPECT_EQ(second.notice, "");
    EXPECT_FALSE(fs::exists(Own() + "/fonts/child.fnt"));
}

TEST_F(DosDirectoryChoice, XdgDataHomeOnlyWhenAbsolute) {
    places.xdgDataHome = (root / "data").string();
    EXPECT_EQ(vpc::ChooseDosDirectory(places).dir, (root / "data/pixmora-dos").string());
    // A relative value is ignored rather than joined to the working directory, and the choice
    // falls back to the folder under home.
    places.xdgDataHome = "relative/data";
    EXPECT_EQ(vpc::ChooseDosDirectory(places).dir, Own());
}

TEST_F(DosDirectoryChoice, WithoutInstalledFontsTheFolderStaysUnfilledAndSaysSo) {
    places.fontSources = {(root / "missing").string()};
    vpc::DosDirectory chosen = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(chosen.dir, Own());
    EXPECT_NE(chosen.notice.find("no installed fonts were found"), std::string::npos) << chosen.notice;
    // No empty fonts folder may stay behind, or the later call could take the folder for one
    // already filled.
    EXPECT_FALSE(fs::exists(Own() + "/fonts"));
    // Once fonts are installed, the next run fills the folder.
    places.fontSources = {(root / "installed").string()};
    EXPECT_NE(vpc::ChooseDosDirectory(places).notice.find("fonts copied"), std::string::npos);
    EXPECT_TRUE(fs::exists(Own() + "/fonts/Roman.fnt"));
}

// An install under ~/.local puts its fonts in ~/.local/share/pixmora/fonts, beside the own folder.
TEST_F(DosDirectoryChoice, OwnFolderNeverInsideTheInstalledDataFolder) {
    fs::create_directories(root / "home/.local/share/pixmora/fonts");
    std::ofstream(root / "home/.local/share/pixmora/fonts/Roman.fnt") << "ROMAN";
    places.installedData = (root / "home/.local/share/pixmora").string();
    places.fontSources = {places.installedData + "/fonts"};
    vpc::DosDirectory chosen = vpc::ChooseDosDirectory(places);
    // The own folder's path starts with the same characters as the installed one
    // (share/pixmora-dos and share/pixmora). A bare comparison of string prefixes would wrongly
    // find it inside; whole path components have to be compared.
    EXPECT_EQ(chosen.dir, Own());
    EXPECT_NE(chosen.notice.find("fonts copied from " + places.fontSources[0]), std::string::npos) << chosen.notice;

    // Now the own folder would be share/pixmora/data/pixmora-dos, which does lie in the installed
    // folder. The working directory is taken instead, and not even the data folder on the way is
    // created.
    places.xdgDataHome = (root / "home/.local/share/pixmora/data").string();
    chosen = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(chosen.dir, places.working);
    EXPECT_NE(chosen.notice.find("lies in the installed folder " + places.installedData), std::string::npos)
        << chosen.notice;
    EXPECT_FALSE(fs::exists(root / "home/.local/share/pixmora/data"));
}

TEST_F(DosDirectoryChoice, NoWhereToGoLeavesTheWorkingDirectory) {
    places.home = "";
    vpc::DosDirectory chosen = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(chosen.dir, places.working);
    EXPECT_NE(chosen.notice.find("HOME"), std::string::npos) << chosen.notice;

    places.home = (root / "home").string();
    // A file in the place of .local makes it impossible to create the folders below it, so the
    // choice falls back and the notice names the whole path that failed.
    std::ofstream(root / "home/.local") << "a file where a folder must go";
    chosen = vpc::ChooseDosDirectory(places);
    EXPECT_EQ(chosen.dir, places.working);
    EXPECT_NE(chosen.notice.find("cannot create " + Own()), std::string::npos) << chosen.notice;
}

}  // namespace
