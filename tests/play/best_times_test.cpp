// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/BestTimes.h"
#include "play/FaultyFileSystem.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using zuv::BestTime;
using zuv::BestTimes;
using zuv::BestTimesFile;
using zuv::PosixFileSystem;
using zuv::test::FaultyFileSystem;
using zuv::test::TempDir;

// The day of the fake clock's moment is the same in UTC for every test.
class BestTimesTest : public ::testing::Test {
protected:
    // Expected values further down hold in UTC only: the fake clock stands at 08:00 on 2027-01-15,
    // and in a zone nine hours to the west that same moment is 23:00 on the 14th.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // The C library takes up a changed TZ for certain only after tzset(); localtime_r, for
        // one, need not look at the variable again by itself.
        tzset();
    }
};

// The date is the same for each win built here, so the tests that use it tell entries apart by
// seconds, swaps and picture.
BestTime win(int32_t seconds, int32_t swaps, const std::string& picture = "p.jpg") {
    return BestTime{seconds, swaps, "2026-12-19", picture};
}

// Drops date and picture but keeps the table's order, so an expected table can be written as plain
// pairs.
std::vector<std::pair<int32_t, int32_t>> secondsAndSwaps(const std::vector<BestTime>& table) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const BestTime& w : table)
        out.emplace_back(w.seconds, w.swaps);
    return out;
}

// Places count from 0, and a win that does not enter gives nullopt. The rows build on each other:
// 150/10 gets place 4 only because 200/10 stood there and moves down, so a row added or moved
// changes the places after it.
TEST_F(BestTimesTest, ATableKeepsTheTenFastestThenFewestSwapsAndTheOlderOfEquals) {
    BestTimes times;
    const struct {
        int32_t seconds, swaps;
        std::optional<size_t> place;
    } wins[] = {
        {100, 50, 0},
        {90, 60, 0},
        {100, 40, 1},
        {100, 50, 3}, // equal: after the older one
        {200, 10, 4},
        {150, 10, 4},
        {300, 1, 6},
        {120, 5, 4},
        {110, 5, 4},
        {400, 1, 9},
        {500, 1, std::nullopt}, // the eleventh: left out
        {1, 999, 0},            // the slowest goes
        {400, 1, std::nullopt}, // equal to the tenth
    };
    for (const auto& w : wins)
        EXPECT_EQ(times.enter(10, win(w.seconds, w.swaps)), w.place) << w.seconds << " s";
    // 400/1 is not here: 1/999 came in at the top of a full table and pushed it off the end.
    const std::vector<std::pair<int32_t, int32_t>> expected{
        {1, 999}, {90, 60}, {100, 40}, {100, 50}, {100, 50},
        {110, 5}, {120, 5}, {150, 10}, {200, 10}, {300, 1}};
    EXPECT_EQ(secondsAndSwaps(times.table(10)), expected);
    EXPECT_TRUE(times.table(18).empty()) << "each level has its own table";
    EXPECT_EQ(times.enter(7, win(1, 1)), std::nullopt) << "7 is no level";
}

TEST_F(BestTimesTest, TheFileIsOneReadableLineAWinAndReadsBackAsWritten) {
    BestTimes times;
    times.enter(1, win(3725, 300, "Mágus kép.jpg"));
    times.enter(18, win(42, 7, "a\\b\nc.bmp"));
    times.enter(18, win(41, 9, "  spaces  .png"));
    // Levels come out in blocks, 18 before 1, and within a block the faster win is first though it
    // was entered later. The name is the last field, so its blanks can stand as they are: one
    // separator and two blanks of the name make three. A backslash or newline in a name is
    // escaped, which keeps each win on one line.
    EXPECT_EQ(times.format(), "18 41 9 2026-12-19   spaces  .png\n"
                              "18 42 7 2026-12-19 a\\\\b\\nc.bmp\n"
                              "1 3725 300 2026-12-19 Mágus kép.jpg\n");
    std::string problem;
    const std::optional<BestTimes> back = BestTimes::parse(times.format(), problem);
    // Has to stop the test on failure, since the loop below dereferences the optional.
    ASSERT_TRUE(back) << problem;
    for (const int32_t side : zuv::kLevelSides)
        EXPECT_EQ(back->table(side), times.table(side)) << side;
}

TEST_F(BestTimesTest, LinesThatAreNoBestTimeMakeTheBodyRefused) {
    const char* bodies[] = {
        "18 41 9 2026-12-19\n",               // no picture
        "7 41 9 2026-12-19 p.jpg\n",          // no such level
        "18 -1 9 2026-12-19 p.jpg\n",         // negative
        "18 2147483648 9 2026-12-19 p.jpg\n", // past 32 bits
        "18 41 99999999999 2026-12-19 p.jpg\n",
        "18 041 9 2026-12-19 p.jpg\n", // a leading zero
        "18  41 9 2026-12-19 p.jpg\n", // two spaces
        "18 41 9 19-12-2026 p.jpg\n",  // not a date
        "18 41 9 2026-1x-19 p.jpg\n",
        "18 41 9 2026-12-19 p\\x.jpg\n", // an unknown escape
        "18 41 9 2026-12-19 p.jpg\\\n",  // an escape cut short
        "18 41 9 2026-12-19 p.jpg\n\n",  // an empty line
        "hello\n",
    };
    for (const char* body : bodies) {
        // Declared anew for each body, so a message left by an earlier one cannot satisfy the
        // check.
        std::string problem;
        EXPECT_FALSE(BestTimes::parse(body, problem)) << body;
        EXPECT_FALSE(problem.empty()) << body;
    }
    // The accepted edge cases: zero seconds and swaps are valid, and the picture's name may be
    // empty as long as the blank after the date is there. Without that blank the line is refused,
    // as in the first body above.
    std::string problem;
    EXPECT_TRUE(BestTimes::parse("18 0 0 2026-12-19 p.jpg\n", problem)) << problem;
    EXPECT_TRUE(BestTimes::parse("18 1 1 2026-12-19 \n", problem)) << "no name: " << problem;
}

TEST_F(BestTimesTest, OnlyAWinWithAtLeastOneSwapOnAStartedClockCounts) {
    // The swaps come first, then the tick at which the clock started, where 0 stands for a clock
    // not started. One swap is the least that counts.
    EXPECT_TRUE(zuv::winCounts(1, 1000));
    EXPECT_FALSE(zuv::winCounts(0, 1000)) << "the board was whole from the start";
    EXPECT_FALSE(zuv::winCounts(3, 0)) << "the clock never started";
}

TEST_F(BestTimesTest, AWinIsRecordedWithTodaysDateAndItsPicturesNameAlone) {
    TempDir dir;
    FaultyFileSystem files; // no fault: the fixed clock
    BestTimesFile file(files, dir.folder());
    EXPECT_TRUE(file.load().times.table(10).empty());
    // The folders of the path are cut off before the name is stored, and the date comes from the
    // file system's clock.
    const BestTimesFile::Result first = file.record(10, 83, 40, "/home/p/Képek/tó.jpg");
    EXPECT_EQ(first.place, 0u);
    EXPECT_EQ(first.note, "");
    EXPECT_EQ(file.load().times.table(10),
              (std::vector<BestTime>{{83, 40, "2027-01-15", "tó.jpg"}}));
    // One that enters nowhere leaves the file as it is.
    for (int i = 0; i < 9; ++i)
        file.record(10, 10 + i, 5, "x.bmp");
    // The table is full by now, with 10 to 18 seconds and then 83. Seconds decide before swaps, so
    // 84 with a single swap still loses to 83 with 40.
    const BestTimesFile::Result slow = file.record(10, 84, 1, "y.bmp");
    EXPECT_EQ(slow.place, std::nullopt);
    EXPECT_EQ(slow.times.table(10).size(), 10u);
    EXPECT_EQ(file.load().times.table(10).back().seconds, 83);
}

TEST_F(BestTimesTest, ADamagedFileIsKeptAsideAndTheWinStartsAFreshTable) {
    TempDir dir;
    dir.write("best-times.txt", "zuvendel-best-times 1\n18 41 nine 2026-12-19 p.jpg\nend\n");
    FaultyFileSystem files;
    BestTimesFile file(files, dir.folder());
    const BestTimesFile::Result loaded = file.load();
    EXPECT_TRUE(loaded.times.table(18).empty());
    EXPECT_NE(loaded.note.find("line 2"), std::string::npos) << loaded.note;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "best-times.txt.damaged-20270115-080000"));
    EXPECT_EQ(file.record(18, 50, 5, "q.jpg").place, 0u);
    EXPECT_EQ(file.load().times.table(18).size(), 1u);
}

// A kill at any step of recording a win leaves the table that was or the
// table with the win, and the next start reads it.
TEST_F(BestTimesTest, ATableSurvivesAKillDuringItsWrite) {
    // Goes through the real file system, so none of these steps count towards the numbered ones of
    // the run under test.
    const auto oldTable = [](const std::string& folder) {
        PosixFileSystem real;
        BestTimesFile file(real, folder);
        file.record(8, 300, 30, "a.jpg");
        file.record(8, 100, 10, "b.jpg");
        return file.load().times.table(8);
    };
    // A run without a fault from the same starting table, made only to learn how many steps
    // recording takes.
    FaultyFileSystem counting;
    {
        TempDir dir;
        oldTable(dir.folder());
        BestTimesFile(counting, dir.folder()).record(8, 200, 20, "c.jpg");
    }
    // Guards the loop below, which would pass without testing anything if no steps were counted.
    ASSERT_GE(counting.steps(), 6);
    for (int step = 0; step < counting.steps(); ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        TempDir dir;
        const std::vector<BestTime> before = oldTable(dir.folder());
        FaultyFileSystem dying(step, FaultyFileSystem::Mode::Kill);
        BestTimesFile(dying, dir.folder()).record(8, 200, 20, "c.jpg");
        // Shows that the chosen step was really reached; otherwise the run would have finished
        // normally and proved nothing.
        ASSERT_TRUE(dying.dead());

        PosixFileSystem real;
        const BestTimesFile::Result after = BestTimesFile(real, dir.folder()).load();
        EXPECT_EQ(after.note, "") << "nothing damaged";
        const std::vector<BestTime>& table = after.times.table(8);
        // Three rows mean the new win reached the disk, and 200 seconds belongs between 100 and
        // 300, at index 1. Anything else must equal the old table exactly.
        if (table.size() == 3)
            EXPECT_EQ(table[1], (BestTime{200, 20, "2027-01-15", "c.jpg"}));
        else
            EXPECT_EQ(table, before);
    }
}

TEST_F(BestTimesTest, TwoCopiesOfTheGameWinningAtOnceKeepBothTheirWins) {
    TempDir dir;
    std::vector<pid_t> players;
    for (int32_t player = 0; player < 2; ++player) {
        // Separate processes, as two running copies of the game would be.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PosixFileSystem real;
            BestTimesFile file(real, dir.folder());
            bool ok = true;
            // Each player puts four wins on each of the five levels. record() stands left of the
            // &&, so it still runs after an earlier failure.
            for (int32_t i = 0; i < 20; ++i)
                ok = file.record(zuv::kLevelSides[size_t(i % 5)], 100 + 2 * i + player, 9, "p.jpg")
                         .note.empty() &&
                     ok;
            // Leaves without running destructors or the rest of the tests in the child; the status
            // carries the result, as a failed EXPECT here would not reach the parent.
            _exit(ok ? 0 : 1);
        }
        players.push_back(pid);
    }
    // Both must have ended before the file is read.
    for (const pid_t pid : players) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PosixFileSystem real;
    const BestTimes times = BestTimesFile(real, dir.folder()).load().times;
    // Two players with four wins each make 8, under the limit of ten, so a smaller table means
    // that one player's write lost the other's win.
    for (const int32_t side : zuv::kLevelSides)
        EXPECT_EQ(times.table(side).size(), 8u) << side;
}

} // namespace
