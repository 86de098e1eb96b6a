// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/FaultyFileSystem.h"
#include "play/SafeFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using zuv::PosixFileSystem;
using zuv::SafeFile;
using zuv::test::contentsOf;
using zuv::test::FaultyFileSystem;
using zuv::test::TempDir;
using Status = SafeFile::Status;
namespace fs = std::filesystem;

constexpr const char* kKind = "zuvendel-test";
// The lock beside it takes this name with ".lock" added, which namesIn relies on to leave it out.
constexpr const char* kName = "things.txt";

// The names in a folder, but for the lock, which stays for good.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != std::string(kName) + ".lock")
            names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, so they are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through the real file system, so a fault set for the writer cannot affect what the test
// sees on disk.
SafeFile::Contents readWithRealFiles(const TempDir& dir) {
    PosixFileSystem real;
    return SafeFile(real, dir.folder(), kName, kKind, 1).read(nullptr);
}

TEST(SafeFile, WritesTheFramedBodyAndReadsItBackInAFolderItMakes) {
    TempDir dir;
    PosixFileSystem real;
    // Neither "a" nor "b" exists yet, so the write has to make two levels of folders.
    const std::string folder = (dir.path() / "a" / "b").string();
    SafeFile file(real, folder, kName, kKind, 3);
    EXPECT_EQ(file.read(nullptr).status, Status::Missing);
    EXPECT_FALSE(fs::exists(folder)) << "reading a missing file makes nothing";

    std::string note;
    ASSERT_TRUE(file.write("one 1\ntwo\n", note)) << note;
    // The frame is one line with the kind and the version, then the body, then a line "end". The
    // end line is what lets a reader tell a whole file from one cut short.
    EXPECT_EQ(contentsOf(file.path()), "zuvendel-test 3\none 1\ntwo\nend\n");
    const SafeFile::Contents back = file.read(nullptr);
    EXPECT_EQ(back.status, Status::Loaded);
    EXPECT_EQ(back.version, 3);
    EXPECT_EQ(back.body, "one 1\ntwo\n");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{kName});

    // A body without its last line break still gets its own lines.
    ASSERT_TRUE(file.write("three", note)) << note;
    EXPECT_EQ(file.read(nullptr).body, "three\n");
    // An empty body is still a whole file: it reads back as Loaded and not as Missing.
    ASSERT_TRUE(file.write("", note)) << note;
    EXPECT_EQ(file.read(nullptr).status, Status::Loaded);
    EXPECT_EQ(file.read(nullptr).body, "");
}

TEST(SafeFile, ReadsTheFilesOfAnOlderVersion) {
    TempDir dir;
    dir.write(kName, "zuvendel-test 1\nold\nend\n");
    PosixFileSystem real;
    const SafeFile::Contents back = SafeFile(real, dir.folder(), kName, kKind, 2).read(nullptr);
    EXPECT_EQ(back.status, Status::Loaded);
    // The caller gets the version the file was written with, not the 2 it asked for, so that it
    // can read the body by the older rules.
    EXPECT_EQ(back.version, 1);
    EXPECT_EQ(back.body, "old\n");
}

// Whatever step of a write fails or is the last the program makes, the file
// is the old one or the new one, whole; a failure reported is the old one,
// and the next write goes through.
TEST(SafeFile, AFailureOrAKillAtAnyStepOfAWriteLeavesTheOldFileOrTheNew) {
    // With no fault set it only counts the file system steps of one good write over an old file.
    // That count is the range of steps the loops below try.
    FaultyFileSystem counting;
    {
        TempDir dir;
        dir.write(kName, "zuvendel-test 1\nold\nend\n");
        std::string note;
        ASSERT_TRUE(SafeFile(counting, dir.folder(), kName, kKind, 1).write("new\n", note));
    }
    const int steps = counting.steps();
    // Guards the loops: with a count of 0 they would run nothing and the test would pass. Six
    // steps already give 2 modes × 2 starts × 6 = 24 runs.
    ASSERT_GE(steps, 6);
    for (const auto mode : {FaultyFileSystem::Mode::Fail, FaultyFileSystem::Mode::Kill}) {
        for (const bool hadOld : {true, false}) {
            for (int step = 0; step < steps; ++step) {
                SCOPED_TRACE((mode == FaultyFileSystem::Mode::Kill ? "kill" : "failure") +
                             std::string(" at step ") + std::to_string(step) +
                             (hadOld ? ", over an old file" : ", no old file"));
                TempDir dir;
                if (hadOld)
                    dir.write(kName, "zuvendel-test 1\nold\nend\n");
                FaultyFileSystem faulty(step, mode);
                std::string note;
                const bool written =
                    SafeFile(faulty, dir.folder(), kName, kKind, 1).write("new\n", note);
                // With no damaged file to keep aside, a note appears exactly when the write
                // failed.
                EXPECT_EQ(written, note.empty()) << note;

                const SafeFile::Contents after = readWithRealFiles(dir);
                if (after.status == Status::Loaded) {
                    EXPECT_TRUE(after.body == "new\n" || (hadOld && after.body == "old\n"))
                        << after.body;
                } else {
                    // Missing is acceptable only when there was no file before. An old file must
                    // never vanish or turn up damaged.
                    EXPECT_TRUE(!hadOld && after.status == Status::Missing) << after.note;
                }
                // Checked for failures only. A writer killed at a late step may already have put
                // the new file in place though write did not report success, so there either body
                // is right.
                if (!written && mode == FaultyFileSystem::Mode::Fail) {
                    EXPECT_EQ(after.body, hadOld ? "old\n" : "");
                }
                if (written) {
                    EXPECT_EQ(after.body, "new\n");
                }

                // What a dead writer left behind does not stand in the way.
                PosixFileSystem real;
                ASSERT_TRUE(SafeFile(real, dir.folder(), kName, kKind, 1).write("next\n", note))
                    << note;
                EXPECT_EQ(readWithRealFiles(dir).body, "next\n");
                // Only the file itself may remain, so this write must also have cleared away
                // whatever the interrupted one left, apart from the lock.
                EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{kName});
            }
        }
    }
}

TEST(SafeFile, AFileItCannotTakeIsKeptAsideWholeAndIgnored) {
    // The frame around the long body is correct, and the body alone reaches the limit, so the size
    // is the reason to refuse it.
    const std::string tooLarge =
        "zuvendel-test 1\n" + std::string(SafeFile::kSizeLimit, 'x') + "\nend\n";
    // Each file must be refused for its frame, its size or the check below. The two cases with NUL
    // bytes give their length, 26 and 16, because a string made from a plain literal would stop at
    // the first NUL.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a header cut short", "zuvendel-te"},
        {"the header alone", "zuvendel-test 1\n"},
        {"cut short in the body", "zuvendel-test 1\nline one\nline t"},
        {"cut short in the end line", "zuvendel-test 1\nline\nen"},
        {"no line break after the end", "zuvendel-test 1\nline\nend"},
        {"the end glued to a line", "zuvendel-test 1\nlineend\n"},
        {"another kind", "zuvendel-other 1\nline\nend\n"},
        {"a kind that only starts alike", "zuvendel-testing 1\nline\nend\n"},
        {"no version", "zuvendel-test\nline\nend\n"},
        {"a newer version", "zuvendel-test 2\nline\nend\n"},
        {"a huge version", "zuvendel-test 99999999999999999999\nline\nend\n"},
        {"a negative version", "zuvendel-test -1\nline\nend\n"},
        {"a version with a leading zero", "zuvendel-test 01\nline\nend\n"},
        {"a version with a sign", "zuvendel-test +1\nline\nend\n"},
        {"a NUL byte", std::string("zuvendel-test 1\nli\0ne\nend\n", 26)},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"larger than the game writes", tooLarge},
        {"a body the reader refuses", "zuvendel-test 1\nbad\nend\n"},
    };
    // A check returns the reason to refuse a body, or nothing to accept it. This one runs on the
    // body alone, without the header and end lines.
    const SafeFile::Check refuseBad = [](const std::string& body, int) {
        return body == "bad\n" ? std::optional<std::string>("a bad line") : std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write(kName, c.bytes);
        FaultyFileSystem files; // no fault: a fixed clock
        SafeFile file(files, dir.folder(), kName, kKind, 1);
        const SafeFile::Contents got = file.read(refuseBad);
        EXPECT_EQ(got.status, Status::Ignored);
        EXPECT_EQ(got.body, "");
        // The name is built from the time the file was set aside, which the fixed clock makes
        // predictable.
        const std::string keptAs = std::string(kName) + ".damaged-20270115-080000";
        EXPECT_NE(got.note.find(keptAs), std::string::npos) << got.note;
        // The kept name stands alone, so the file was moved and not copied, and its old name is
        // free for the write below.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{keptAs});
        EXPECT_EQ(contentsOf(dir.path() / keptAs), c.bytes);

        std::string note;
        ASSERT_TRUE(file.write("fresh\n", note)) << note;
        EXPECT_EQ(file.read(refuseBad).body, "fresh\n");
    }
}

TEST(SafeFile, FilesKeptAsideInTheSameSecondKeepNamesOfTheirOwn) {
    TempDir dir;
    // Its clock stands still, so both damaged files ask for the same name and the second has to
    // take "-2" instead of replacing the first.
    FaultyFileSystem files;
    SafeFile file(files, dir.folder(), kName, kKind, 1);
    dir.write(kName, "first damaged");
    EXPECT_EQ(file.read(nullptr).status, Status::Ignored);
    dir.write(kName, "second damaged");
    std::string note;
    // A write finds the damaged file too, and keeps it before it writes.
    ASSERT_TRUE(file.write("good\n", note)) << note;
    // The write succeeded and still left a note, so callers must go by the returned value and not
    // by an empty note.
    EXPECT_NE(note.find("damaged-20270115-080000-2"), std::string::npos) << note;
    const fs::path kept = dir.path() / (std::string(kName) + ".damaged-20270115-080000");
    EXPECT_EQ(contentsOf(kept), "first damaged");
    EXPECT_EQ(contentsOf(kept.string() + "-2"), "second damaged");
    EXPECT_EQ(file.read(nullptr).body, "good\n");
}

TEST(SafeFile, AFileThatCannotBeReadIsNeitherMovedNorWrittenOver) {
    TempDir dir;
    // A folder under the file's name exists but cannot be read as a file, whoever runs the test.
    // Unlike a damaged file, it must stay where it is.
    fs::create_directory(dir.path() / kName);
    dir.write(std::string(kName) + "/inside", "the player's");
    PosixFileSystem real;
    SafeFile file(real, dir.folder(), kName, kKind, 1);
    const SafeFile::Contents got = file.read(nullptr);
    EXPECT_EQ(got.status, Status::Unreadable);
    EXPECT_FALSE(got.note.empty());
    std::string note;
    // Writing refuses too, since it would otherwise replace something whose content nobody could
    // look at.
    EXPECT_FALSE(file.write("new\n", note));
    EXPECT_FALSE(note.empty());
    EXPECT_EQ(contentsOf(dir.path() / kName / "inside"), "the player's");
}

TEST(SafeFile, AFailedWriteSaysWhy) {
    TempDir dir;
    // A plain file stands where a folder is needed, so "sub" cannot be made below it and the write
    // fails before there is any file to replace.
    dir.write("file-not-folder", "x");
    PosixFileSystem real;
    std::string note;
    EXPECT_FALSE(SafeFile(real, (dir.path() / "file-not-folder" / "sub").string(), kName, kKind, 1)
                     .write("new\n", note));
    EXPECT_NE(note.find("file-not-folder"), std::string::npos) << note;
}

// Two copies of the game that each add to the same file: with the lock
// neither undoes the other's additions.
TEST(SafeFile, TwoProgramsUpdatingOneFileLoseNoneOfEachOthersChanges) {
    TempDir dir;
    constexpr int kPerWriter = 150;
    // Runs in each child process with objects of its own, so the two writers share nothing but the
    // folder. The update must hold the lock from its read to its write: if both read 41 and both
    // wrote 42, one addition would be lost.
    const auto addOne = [&dir] {
        PosixFileSystem real;
        SafeFile file(real, dir.folder(), kName, kKind, 1);
        std::string note;
        for (int i = 0; i < kPerWriter; ++i)
            if (!file.update(
                    nullptr,
                    [](const SafeFile::Contents& now) {
                        // The first update finds no file and so an empty body, which counts as 0
                        // and writes 1. After that std::stoi reads the number and stops at the
                        // line break.
                        const int count = now.body.empty() ? 0 : std::stoi(now.body);
                        return std::to_string(count + 1) + "\n";
                    },
                    note))
                return false;
        return true;
    };
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither goes on with the test run nor flushes
        // output buffers it copied from the parent.
        if (pid == 0)
            _exit(addOne() ? 0 : 1);
        writers.push_back(pid);
    }
    // Both children must have ended before the file is read, or the count could still be growing.
    // Exit code 0 means that all 150 updates of that writer reported success.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const SafeFile::Contents end = readWithRealFiles(dir);
    EXPECT_EQ(end.status, Status::Loaded) << end.note;
    // 2 × 150 = 300. A smaller number would mean that one writer had overwritten an addition of
    // the other.
    EXPECT_EQ(end.body, std::to_string(2 * kPerWriter) + "\n");
}

} // namespace
