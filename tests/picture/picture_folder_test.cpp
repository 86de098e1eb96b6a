// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureFolder.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace zuv;
using zuv::test::TempDir;

// Checks how the game finds picture files in a folder and picks one at random. Most tests fill a
// temporary folder, list it with findPictureCandidates, or let pickRandomPicture choose from it
// with a seeded Random. The pick shuffles the candidate list and returns the folder plus the first
// name, so both the list's order and the number of draws decide the result.
TEST(PictureFolder, FolderPartKeepsItsSeparator) {
    EXPECT_EQ(folderOf("/opt/game/zuvendel"), "/opt/game/");
    EXPECT_EQ(folderOf("/zuvendel"), "/");
    EXPECT_EQ(folderOf("zuvendel"), "");
}

TEST(PictureFolder, CandidatesAreJpegsThenBitmapsOfAnyCaseAndNoFolders) {
    TempDir dir;
    for (const char* name :
         {"a.bmp", "b.JPG", ".hidden.jpg", "c.Bmp", "d.jpeg", "e.txt", "f.jpg.txt", "g.jpg"})
        dir.write(name, "x");
    // Both folder names end in a matching extension, so only the check of the entry's type can
    // keep them out.
    std::filesystem::create_directory(dir.path() / "folder.jpg");
    std::filesystem::create_directory(dir.path() / "folder.bmp");

    const std::vector<std::string> names = findPictureCandidates(dir.folder());
    // Has to stop the test on a mismatch, since the iterators below step three names into the
    // list.
    ASSERT_EQ(names.size(), 5u);
    // Sets, because the order within each group is left open; only JPEGs before bitmaps is fixed.
    const std::set<std::string> jpegs(names.begin(), names.begin() + 3);
    const std::set<std::string> bitmaps(names.begin() + 3, names.end());
    EXPECT_EQ(jpegs, (std::set<std::string>{"b.JPG", ".hidden.jpg", "g.jpg"}));
    EXPECT_EQ(bitmaps, (std::set<std::string>{"a.bmp", "c.Bmp"}));
}

TEST(PictureFolder, LinksCountByWhatTheyLeadTo) {
    TempDir dir;
    dir.write("real.jpg", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    namespace fs = std::filesystem;
    fs::create_symlink("real.jpg", dir.path() / "to-real.bmp");
    fs::create_symlink("nowhere.jpg", dir.path() / "dangling.jpg");
    // A link to itself and the pair below never resolve, so following them gives an error rather
    // than a file.
    fs::create_symlink("loop.jpg", dir.path() / "loop.jpg");
    fs::create_symlink("ping.bmp", dir.path() / "pong.bmp");
    fs::create_symlink("pong.bmp", dir.path() / "ping.bmp");
    fs::create_symlink("folder", dir.path() / "to-folder.jpg");

    const std::vector<std::string> names = findPictureCandidates(dir.folder());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"real.jpg", "to-real.bmp"}));
    Random rng(5);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(pickRandomPicture(dir.folder(), rng).find("real"), std::string::npos);
}

TEST(PictureFolder, PickIsTheFolderPlusACandidateOrEmpty) {
    TempDir dir;
    Random rng(1);
    EXPECT_EQ(pickRandomPicture(dir.folder(), rng), "");
    EXPECT_EQ(rng.seed(), 1u); // no draws without candidates

    dir.write("only.bmp", "x");
    std::filesystem::create_directory(dir.path() / "decoy.jpg");
    for (uint32_t seed : {0u, 1u, 99u, 123456u}) {
        Random r(seed);
        EXPECT_EQ(pickRandomPicture(dir.folder(), r), dir.folder() + "only.bmp");
        Random expected(seed);
        // One candidate still goes through the whole shuffle, with below(1) called 50 × 2 = 100
        // times.
        for (int i = 0; i < 100; ++i)
            expected.below(1);
        EXPECT_EQ(r.seed(), expected.seed()); // 50 exchanges, two draws each
    }
}

TEST(PictureFolder, EveryPictureCanBeChosen) {
    TempDir dir;
    for (const char* name : {"1.jpg", "2.bmp", "3.jpg", "4.BMP"})
        dir.write(name, "x");
    std::set<std::string> chosen;
    Random rng(2024);
    // The generator carries on from pick to pick; the fixed seed makes the 200 results repeatable.
    for (int i = 0; i < 200; ++i)
        chosen.insert(pickRandomPicture(dir.folder(), rng));
    EXPECT_EQ(chosen.size(), 4u);
}

TEST(PictureFolder, FollowsTheExchangesExactly) {
    TempDir dir;
    dir.write("a.jpg", "x");
    dir.write("b.jpg", "x");
    dir.write("c.bmp", "x");
    std::vector<std::string> names = findPictureCandidates(dir.folder());
    Random rng(31337), replay(31337);
    for (int k = 0; k < 50; ++k) {
        // Drawn in separate statements because C++ leaves the order of evaluating function
        // arguments open, and i must come first. Equal indices leave the list as it is but still
        // use two draws.
        const int32_t i = replay.below(3);
        const int32_t j = replay.below(3);
        std::swap(names[std::size_t(i)], names[std::size_t(j)]);
    }
    EXPECT_EQ(pickRandomPicture(dir.folder(), rng), dir.folder() + names[0]);
}
