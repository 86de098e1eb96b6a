// SPDX-License-Identifier: GPL-3.0-or-later
// The game kept across a restart: its text written and read back, and every
// damaged or hostile file refused whole, kept aside and ignored.
#include "board/BoardTestSupport.h"
#include "play/Game.h"
#include "play/KeptGame.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace zuv;
using zuv::test::contentsOf;
using zuv::test::keptAside;
using zuv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A played history: two games left behind, swaps, a level change, a pick
// that missed, and a game at the close on a picture whose name needs escapes.
KeptGame playedGame() {
    // The presses and values here are tied to the tests below, which count the steps and search
    // the written text for this path and hash. Changing them means changing those tests.
    Bitmap source = zuv::test::patterned(153, 152);
    Canvas canvas;
    canvas.assign(source);
    Random rng(77);
    Game game(source, canvas, rng);
    // The blank and the backslash test the escapes, and the hash fills all sixteen hex digits with
    // its top bit set, so a signed or shortened number would show.
    game.TakePicture({"/pictures/a b\\c.bmp", 1234, 0xfedcba9876543210ull}, 100);
    game.FMaxBlockSide = 10;
    game.Shuffle(100);
    game.Press(5, 5, 200);
    // The board is 15 cells of 10 pixels wide, so x = 152 lies to its right. The pair still counts
    // as a swap and is recorded as a step.
    game.Press(152, 5, 300); // a miss: "no block"
    game.ChangeLevel(4);
    game.Shuffle(5000);
    game.Press(5, 5, 6000);
    game.Press(80, 80, 6100);
    // A real line break in the name would split the picture's line in the text if it were written
    // unescaped.
    game.TakePicture({"/pictures/line\nbreak.jpg", 99, 1}, 9000);
    game.Shuffle(9000);
    game.Press(5, 5, 9500);
    game.Press(100, 20, 9600);
    // The game at the close is not in the undo steps but is passed beside them. Its clock began
    // with the press at 9500, so 2845 ticks have passed at 12345.
    return {game.FHistory.undoSteps(), game.Snapshot(12345)};
}

TEST(KeptGame, WrittenAndReadBackAsItWas) {
    const KeptGame kept = playedGame();
    ASSERT_EQ(kept.undo.size(), 6u); // swap, level, game, swap, game, swap
    std::string problem;
    const std::optional<KeptGame> back = KeptGame::parse(kept.format(), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->undo, kept.undo);
    EXPECT_EQ(back->current, kept.current);
    // Comparing the text as well catches a difference that the comparisons of the steps and the
    // game might not look at.
    EXPECT_EQ(back->format(), kept.format());

    // After a win there is no game at the close, nor its swaps.
    KeptGame won = kept;
    won.current.reset();
    // Drops the steps made inside the won game, here the one swap, and stops at the step that
    // leads to the game before. A swap left after a win would make the text invalid, as a case
    // further down shows.
    while (won.undo.back().kind != HistoryStep::Kind::Game)
        won.undo.pop_back();
    const std::optional<KeptGame> wonBack = KeptGame::parse(won.format(), problem);
    ASSERT_TRUE(wonBack) << problem;
    EXPECT_FALSE(wonBack->current);
}

TEST(KeptGame, EveryDamagedOrHostileBodyIsRefused) {
    const std::string good = playedGame().format();
    std::string goodProblem;
    ASSERT_TRUE(KeptGame::parse(good, goodProblem)) << goodProblem;
    // Changes the first match only, so the rest of the text stays valid. The check on the position
    // reports when the written format no longer holds the searched text.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // The valid end of the text, from the current game on. Put after a handmade undo list, it
    // leaves that list as the only reason to refuse the body.
    const std::string current = good.substr(good.find("current\n"));
    // Most cases break one rule in a body that is otherwise well formed. For instance "undo 9" put
    // in place of "undo " turns the count 6 into 96, more steps than follow, and 226 blocks are
    // one more than the 15 × 15 cells can hold.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"cut in the last line", good.substr(0, good.size() - 3)},
        {"no line break at the end", good.substr(0, good.size() - 1)},
        {"a count too large", replaced("undo ", "undo 9")},
        {"a count of a billion", "undo 1000000000\n" + current},
        {"a negative count", "undo -1\n" + current},
        {"an unknown step", replaced("swap ", "jump ")},
        {"a swap past the blocks", replaced("swap ", "swap 224 ")},
        {"a swap with one pick", "undo 1\nswap 1\n" + current},
        {"a swap below no block", "undo 1\nswap -2 0\n" + current},
        {"a level of 0", "undo 1\nlevel 0\n" + current},
        {"a level with a sign", "undo 1\nlevel +4\n" + current},
        {"too many blocks", "undo 0\ncurrent\ngame 10 1 1 0 -1 226\n"},
        {"a cell too wide", replaced("game 10 10 10", "game 10 99999999 10")},
        {"a negative swap count", "undo 0\ncurrent\ngame 10 10 10 -5 -1 0\npicture 0 "
                                  "0000000000000000 \nblocks\ncontents\n"},
        {"a hash too short", replaced(" fedcba9876543210 ", " fedcba98 ")},
        {"a bad escape", replaced("a b\\\\c", "a b\\qc")},
        {"a block outside its grid", "undo 0\ncurrent\ngame 10 1 1 0 -1 1\npicture 0 "
                                     "0000000000000000 \nblocks 0 0 17 3\ncontents 0\n"},
        {"an empty block", "undo 0\ncurrent\ngame 10 1 1 0 -1 1\npicture 0 "
                           "0000000000000000 \nblocks 2 0 2 3\ncontents 0\n"},
        {"a block twice in the arrangement",
         "undo 0\ncurrent\ngame 10 1 1 0 -1 2\npicture 0 0000000000000000 \nblocks 0 0 8 16 "
         "7 0 16 16\ncontents 1 1\n"},
        {"an arrangement past the blocks",
         "undo 0\ncurrent\ngame 10 1 1 0 -1 1\npicture 0 0000000000000000 \nblocks 0 0 16 "
         "16\ncontents 1\n"},
        {"a swap after a win", "undo 1\nswap 0 0\ncurrent none\n"},
        {"lines after the end", good + "current none\n"},
        {"two blanks", replaced("swap ", "swap  ")},
        {"a number too long", replaced("game 10 ", "game 100000000000000000000000 ")},
    };
    for (const auto& c : cases) {
        // New for each case, so a message left from the case before cannot pass for this one's.
        std::string problem;
        EXPECT_FALSE(KeptGame::parse(c.body, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(KeptGameFile, SavedAndLoadedAndADamagedOneKeptAsideAndIgnored) {
    TempDir dir;
    PosixFileSystem files;
    KeptGameFile file(files, dir.folder());
    std::string note;
    // A missing file is the normal first start: no game, and no note to trouble the player with.
    EXPECT_FALSE(file.load(note)) << "no file at the first start";
    EXPECT_TRUE(note.empty());

    const KeptGame kept = playedGame();
    ASSERT_TRUE(file.save(kept, note)) << note;
    const std::string text = contentsOf(dir.path() / "game.txt");
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // header line and the beginning of the body together.
    EXPECT_EQ(text.rfind("zuvendel-game 2\nundo ", 0), 0u) << text.substr(0, 40);
    const std::optional<KeptGame> back = file.load(note);
    ASSERT_TRUE(back) << note;
    EXPECT_EQ(back->undo, kept.undo);

    // A damaged file: ignored with a note, kept beside under another name.
    std::string damaged = text;
    // The header and the end line stay intact, so the frame is accepted and it is the parser of
    // the body that must refuse.
    damaged.replace(damaged.find("swap "), 5, "swap 9999 ");
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // load reads it.
    std::ofstream(dir.path() / "game.txt", std::ios::binary) << damaged;
    EXPECT_FALSE(file.load(note));
    EXPECT_FALSE(note.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "game.txt"));
    const std::vector<fs::path> aside = keptAside(dir.path() / "game.txt");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contentsOf(aside[0]), damaged);

    // A newer version is not this program's to read: set aside as well.
    std::ofstream(dir.path() / "game.txt", std::ios::binary)
        << "zuvendel-game 3\nundo 0\ncurrent none\nend\n";
    // The frame and the body are in order here, which leaves the version number as the reason to
    // refuse.
    EXPECT_FALSE(file.load(note));
    EXPECT_FALSE(note.empty());
}

TEST(KeptGame, TheNextRunUndoesIntoTheGameAtTheClose) {
    const KeptGame kept = playedGame();
    const std::deque<HistoryStep> steps = kept.undoList();
    // The list holds the game at the close as one more step after the six kept ones, so the first
    // undo of the next run leads back into it.
    ASSERT_EQ(steps.size(), kept.undo.size() + 1);
    EXPECT_EQ(steps.back().kind, HistoryStep::Kind::Game);
    EXPECT_EQ(steps.back().game, *kept.current);
}

// A file the game wrote before the hash took eight bytes a step: its
// pictures still on disk unchanged are known again, a changed one is not.
TEST(KeptGameFile, AVersionOneFileKeepsItsUnchangedPictures) {
    TempDir dir;
    const std::string same = (dir.path() / "same.bmp").string();
    const std::string changed = (dir.path() / "changed.bmp").string();
    std::ofstream(same, std::ios::binary) << "the same bytes as at the close";
    std::ofstream(changed, std::ios::binary) << "bytes as they were at the close";
    // Ids as version 1 stored them, made with the older byteHash. They must be taken before the
    // second file is overwritten below.
    const std::optional<PictureId> oldSame = identifyPicture(same, byteHash);
    const std::optional<PictureId> oldChanged = identifyPicture(changed, byteHash);
    ASSERT_TRUE(oldSame && oldChanged);
    // Both texts are 31 bytes long, so the size does not give the change away and only the hash
    // can.
    std::ofstream(changed, std::ios::binary) << "bytes as they are now, not then";

    KeptGame kept = playedGame();
    for (HistoryStep& step : kept.undo)
        if (step.kind == HistoryStep::Kind::Game)
            step.game.picture = *oldChanged;
    kept.current->picture = *oldSame;
    // The frame is written by hand because saving through KeptGameFile would put version 2 in the
    // header.
    std::ofstream(dir.path() / "game.txt", std::ios::binary) << "zuvendel-game 1\n"
                                                             << kept.format() << "end\n";

    PosixFileSystem files;
    KeptGameFile file(files, dir.folder());
    std::string note;
    const std::optional<KeptGame> back = file.load(note);
    ASSERT_TRUE(back) << note;
    // The picture's bytes still match the old hash, so load has replaced it with the id the
    // present hash gives.
    EXPECT_EQ(back->current->picture, identifyPicture(same));
    int games = 0;
    for (const HistoryStep& step : back->undo) {
        if (step.kind != HistoryStep::Kind::Game)
            continue;
        ++games;
        // A changed picture keeps its old id, which does not match the file as it is now.
        EXPECT_EQ(step.game.picture, *oldChanged);
        EXPECT_NE(step.game.picture, identifyPicture(changed));
    }
    // Makes sure the checks in the loop ran: without a game step it would pass having compared
    // nothing.
    EXPECT_EQ(games, 2);
}

} // namespace
