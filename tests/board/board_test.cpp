// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardTestSupport.h"
#include "board/Board.h"
#include "board/Partition.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using zuv::Arrangement;
using zuv::Bitmap;
using zuv::Block;
using zuv::BlockIndexAt;
using zuv::BlockList;
using zuv::Board;
using zuv::Canvas;
using zuv::IsSolved;
using zuv::kWhite;
using zuv::Random;
using zuv::rectOf;
using zuv::ResetArrangement;
using zuv::Rgb;
using namespace zuv::test;

// Values passed as the side argument of BuildBlocks. They reach from one-cell blocks (side 1 gives
// 225 blocks on a 15 × 15 grid) to 18, which is larger than that grid and can leave a single block
// covering it.
constexpr int32_t kLevels[] = {18, 10, 8, 4, 1};
constexpr int32_t kUntouched = -7; // arrangement entries no operation may write
// 110 generator steps, 22 for each of the five rounds. The shuffle tests expect this total
// whatever the number of blocks, so the seed after a shuffle does not depend on the partition.
constexpr int kDrawsPerShuffle = 5 * 11 * 2;

// The outline is the outermost pixel ring. Right and Bottom are exclusive, so the block {0, 0, 11,
// 9} has it in columns 0 and 10 and rows 0 and 8. The contains() check has to come first: x ==
// b.Left alone would also hold for pixels above and below the block.
bool onOutline(const Block& b, int32_t x, int32_t y) {
    return b.contains(x, y) && (x == b.Left || x == b.Right - 1 || y == b.Top || y == b.Bottom - 1);
}

// A test that starts from this fill can tell an entry that was written from one that was left
// alone, because -7 is no block index.
Arrangement untouchedArrangement() {
    Arrangement a;
    a.fill(kUntouched);
    return a;
}

// Predicts the seed by stepping a second generator and throwing the results away. Comparing it
// with a seed after a shuffle counts on a draw moving the seed the same way whatever bound it is
// given.
uint32_t seedAfterDraws(uint32_t seed, int draws) {
    Random r(seed);
    for (int i = 0; i < draws; ++i)
        r.below(1);
    return r.seed();
}

// The game state the board works on, set up as a new game does it: the
// partition of a 15 × 15 grid over a patterned picture, the picture drawn
// whole on the canvas, the arrangement at the identity.
struct Game {
    // Tests may replace this picture, but must then call startGame(), or the canvas still shows
    // the old one. The new picture needs the same size, since the blocks were laid out for it.
    Bitmap source;
    Canvas canvas;
    BlockList blocks;
    Arrangement arrangement = untouchedArrangement();
    Random rng;
    // Stay 0 when the blocks come from a hand-written list.
    int32_t cellWidth = 0, cellHeight = 0;

    // The cell size is rounded down, so a strip on the right and bottom can belong to no block: a
    // width of 78 gives cells of 5, a board of 15 · 5 + 1 = 76 columns and 2 columns beyond it.
    // Building the partition takes the same generator that later shuffles, so a test that counts
    // draws must read the seed after construction.
    Game(int32_t width, int32_t height, int32_t side, uint32_t seed, int32_t grid = 15)
        : source(patterned(width, height)), rng(seed), cellWidth(width / grid),
          cellHeight(height / grid) {
        zuv::BuildBlocks(grid, grid, side, cellWidth, cellHeight, blocks, rng);
        startGame();
    }
    Game(int32_t width, int32_t height, BlockList list, uint32_t seed = 1)
        : source(patterned(width, height)), blocks(std::move(list)), rng(seed) {
        startGame();
    }
    // Brings the canvas and the arrangement back to the start for the current source. The blocks
    // and the generator keep their state, so a shuffle after a second call goes on from where the
    // last one left the seed.
    void startGame() {
        canvas.assign(Bitmap::filled(source.width(), source.height(), zuv::kWhite));
        canvas.drawWhole(source);
        ResetArrangement(arrangement, blocks);
    }
    // Makes a new Board for each call. What an operation changes lands in the members of this
    // Game, so calls on separate temporaries build on each other, and a Game can be returned or
    // copied without a Board left pointing at the old one.
    Board board() { return Board(source, canvas, blocks, arrangement, rng); }
    int32_t count() const { return int32_t(blocks.size()); }
};

// ---- Hit test -------------------------------------------------------------

TEST(BoardHitTest, SharedLineBelongsToTheLowerIndex) {
    // The hand-worked partition of a 4 × 3 grid with 10 × 8 cells.
    const BlockList blocks = {
        {0, 0, 21, 9}, {0, 8, 31, 25}, {20, 0, 41, 9}, {30, 8, 41, 17}, {30, 16, 41, 25}};
    // (20, 8) lies in blocks 0, 1 and 2 and must give 0; (30, 16) lies in 1, 3 and 4 and must give
    // 1. Column 41 and row 25 are the exclusive ends of the board, hence the misses at (41, 8) and
    // (30, 25).
    const struct {
        int32_t x, y, index;
    } cases[] = {
        {0, 8, 0},   {20, 8, 0},   {21, 8, 1},  {20, 0, 0},  {20, 5, 0},  {30, 8, 1},
        {30, 16, 1}, {40, 16, 3},  {40, 24, 4}, {31, 16, 3}, {35, 12, 3}, {10, 20, 1},
        {41, 8, -1}, {30, 25, -1}, {-1, 0, -1}, {0, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockIndexAt(blocks, c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(BlockIndexAt(BlockList{}, 0, 0), zuv::kNoBlock);
}

// Blocks include the line they share with the next one, so 15 cells of width 5 cover columns 0 to
// 75. The picture here is 78 wide, which makes column 76 a pixel of the picture that still belongs
// to no block.
TEST(BoardHitTest, BoardEndsOnePixelBeyondTheLastCell) {
    for (int32_t side : kLevels)
        for (uint32_t seed : {3u, 1000u, 77777u}) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", seed " << seed);
            Game g(15 * 5 + 3, 15 * 4 + 3, side, seed);
            const int32_t edgeX = 15 * g.cellWidth, edgeY = 15 * g.cellHeight;
            for (int32_t y = 0; y <= edgeY; ++y) {
                const int32_t i = BlockIndexAt(g.blocks, edgeX, y);
                ASSERT_NE(i, zuv::kNoBlock) << "y " << y;
                // Whichever block is hit on the last column must end there; a larger Right would
                // let the board reach into the leftover strip.
                EXPECT_EQ(g.blocks[std::size_t(i)].Right, edgeX + 1);
                EXPECT_EQ(BlockIndexAt(g.blocks, edgeX + 1, y), zuv::kNoBlock) << "y " << y;
            }
            for (int32_t x = 0; x <= edgeX; ++x) {
                const int32_t i = BlockIndexAt(g.blocks, x, edgeY);
                ASSERT_NE(i, zuv::kNoBlock) << "x " << x;
                EXPECT_EQ(g.blocks[std::size_t(i)].Bottom, edgeY + 1);
                EXPECT_EQ(BlockIndexAt(g.blocks, x, edgeY + 1), zuv::kNoBlock) << "x " << x;
            }
        }
}

// ---- Outlines and the red highlight ----------------------------------------

TEST(BoardOutlines, BlackOnEveryBlockEdgeAndNothingInside) {
    for (int32_t side : kLevels) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        // 78 × 62 pixels with 5 × 4 cells leave two columns and one row beyond the board, where
        // the loop below expects the picture unchanged.
        Game g(15 * 5 + 3, 15 * 4 + 2, side, 4711u); // the canvas brush is still solid
        g.board().DrawOutlines();
        // With a solid brush the rectangles would be filled and the picture inside the blocks
        // lost, so DrawOutlines has to switch to the clear one itself.
        EXPECT_EQ(g.canvas.brushStyle(), Canvas::BrushStyle::Clear);
        EXPECT_EQ(g.canvas.penColour(), zuv::kBlack);
        for (int32_t y = 0; y < g.source.height(); ++y)
            for (int32_t x = 0; x < g.source.width(); ++x) {
                // Works out the expected outline from the block list pixel by pixel, so a line
                // shared by two blocks counts once. The patterned picture contains no black, so a
                // black pixel can only come from an outline.
                const bool edge = std::any_of(g.blocks.begin(), g.blocks.end(),
                                              [&](const Block& b) { return onOutline(b, x, y); });
                ASSERT_EQ(g.canvas.bitmap().pixel(x, y), edge ? zuv::kBlack : g.source.pixel(x, y))
                    << x << "," << y;
            }
    }
    // Without blocks there is nothing to outline, and the picture must come through unchanged.
    Game none(20, 20, BlockList{});
    none.board().DrawOutlines();
    EXPECT_TRUE(samePixels(none.source, none.canvas.bitmap()));
}

TEST(BoardPick, HitDrawsARedOutlineAndLeavesThePenBlack) {
    Game g(15 * 6 + 3, 15 * 5 + 3, 4, 2024u);
    g.board().DrawOutlines();
    const Bitmap outlined = g.canvas.bitmap();
    // Inside a block, on a shared line (the lower index wins) and on the far
    // corner of the board.
    const std::pair<int32_t, int32_t> points[] = {{8, 7}, {6, 1}, {90, 75}, {0, 0}};
    for (auto [x, y] : points) {
        SCOPED_TRACE(testing::Message() << "pick at " << x << "," << y);
        // Each pick starts again from the outlined picture and the clear brush that DrawOutlines
        // leaves behind, so the red of the previous point cannot hide a mistake in this one.
        g.canvas.assign(outlined);
        g.canvas.setBrushStyle(Canvas::BrushStyle::Clear);
        const int32_t want = BlockIndexAt(g.blocks, x, y);
        ASSERT_NE(want, zuv::kNoBlock);
        ASSERT_EQ(g.board().PickBlockAt(x, y), want);
        EXPECT_EQ(g.canvas.penColour(), zuv::kBlack);
        const Block& b = g.blocks[std::size_t(want)];
        // The whole ring of the picked block turns red, including the parts it shares with
        // neighbours, and no other pixel may change.
        for (int32_t py = 0; py < outlined.height(); ++py)
            for (int32_t px = 0; px < outlined.width(); ++px)
                ASSERT_EQ(g.canvas.bitmap().pixel(px, py),
                          onOutline(b, px, py) ? zuv::kRed : outlined.pixel(px, py))
                    << px << "," << py;

        // Drawing the outlines again covers the same ring in black, which is how a highlight is
        // removed without keeping the pixels under it.
        g.board().DrawOutlines();
        EXPECT_TRUE(samePixels(outlined, g.canvas.bitmap())) << "black again over the red";
    }
}

TEST(BoardPick, MissDrawsNothing) {
    Game g(15 * 6 + 3, 15 * 5 + 3, 10, 55u);
    g.board().DrawOutlines();
    const Bitmap before = g.canvas.bitmap();
    // Attached after the outlines are drawn, so that the log holds nothing but what the picks
    // report.
    ChangeLog log;
    log.attach(g.canvas);
    // With 6 × 5 cells the board ends at column 90 and row 75. The first three points lie just
    // past that but still within the 93 × 78 picture; the last two are outside the picture.
    const std::pair<int32_t, int32_t> misses[] = {{91, 0}, {92, 40}, {0, 76}, {-1, 3}, {5, -1}};
    for (auto [x, y] : misses)
        EXPECT_EQ(g.board().PickBlockAt(x, y), zuv::kNoBlock) << x << "," << y;
    EXPECT_TRUE(samePixels(before, g.canvas.bitmap()));
    EXPECT_TRUE(log.rects.empty());
    EXPECT_EQ(g.canvas.penColour(), zuv::kBlack);
}

// ---- Swaps ----------------------------------------------------------------

TEST(BoardSwap, RefusedIndicesChangeAndDrawNothing) {
    Game g(15 * 4 + 3, 15 * 4 + 3, 1, 9u);
    // Shuffled first so that the arrangement is no longer the identity; a refused swap that reset
    // or rewrote entries would then show.
    g.board().ShuffleBlocks();
    g.board().DrawOutlines();
    const Arrangement arrangement = g.arrangement;
    const Bitmap pixels = g.canvas.bitmap();
    ChangeLog log;
    log.attach(g.canvas);
    // The limit is 300, the size of the arrangement. Pairs with one good index check that a swap
    // is refused as a whole, not carried out for the good half.
    const std::pair<int32_t, int32_t> refused[] = {
        {-1, 3}, {3, -1}, {300, 0}, {0, 300}, {-1, -1}, {300, 300}, {INT32_MIN, 1}, {1, INT32_MAX}};
    for (auto [a, b] : refused)
        g.board().SwapBlocks(a, b);
    EXPECT_EQ(g.arrangement, arrangement);
    EXPECT_TRUE(samePixels(pixels, g.canvas.bitmap()));
    EXPECT_TRUE(log.rects.empty());
}

TEST(BoardSwap, SwappingTwiceRestoresArrangementAndPicture) {
    for (int32_t side : {10, 4, 1}) {
        Game g(15 * 5 + 3, 15 * 3 + 2, side, 123u);
        const std::pair<int32_t, int32_t> pairs[] = {
            {0, 1}, {0, g.count() - 1}, {g.count() / 2, 1}};
        for (auto [a, b] : pairs) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", swap " << a << "," << b);
            g.board().SwapBlocks(a, b);
            EXPECT_EQ(g.arrangement[std::size_t(a)], b);
            EXPECT_EQ(g.arrangement[std::size_t(b)], a);
            EXPECT_FALSE(IsSolved(g.arrangement, g.blocks));
            // Both swaps draw the same two rectangles, so the shared lines overwritten by the
            // first come back with the second. An exact match with blocks of unequal size needs
            // the content taken from the source picture; stretching what is on the canvas would
            // lose pixels.
            g.board().SwapBlocks(a, b);
            EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));
            EXPECT_TRUE(samePixels(g.source, g.canvas.bitmap()));
        }
    }
}

TEST(BoardSwap, SameBlockTwiceRedrawsItsOwnContent) {
    Game g(15 * 5 + 3, 15 * 4 + 2, 8, 31u);
    g.board().DrawOutlines();
    const Bitmap outlined = g.canvas.bitmap();
    const int32_t a = g.count() / 2;
    const Arrangement before = g.arrangement;
    // Attached after the outlines, so the count below covers the swap alone.
    ChangeLog log;
    log.attach(g.canvas);
    g.board().SwapBlocks(a, a);
    EXPECT_EQ(g.arrangement, before);
    // Copied once, not once for each pick.
    EXPECT_EQ(log.rects.size(), 1u);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));
    // The block's own picture again, its outline (and the shared lines) erased.
    const Block& b = g.blocks[std::size_t(a)];
    // The redraw fills the block's full rectangle, shared lines included, so the neighbours lose
    // their outline along it until the outlines are drawn again.
    for (int32_t y = 0; y < outlined.height(); ++y)
        for (int32_t x = 0; x < outlined.width(); ++x)
            ASSERT_EQ(g.canvas.bitmap().pixel(x, y),
                      b.contains(x, y) ? g.source.pixel(x, y) : outlined.pixel(x, y))
                << x << "," << y;
}

// Half-open comparison: neighbours such as {0, 0, 11, 9} and {10, 0, 21, 9} overlap in column 10,
// because 10 < 11. Blocks that touch at a corner pixel count too.
bool overlap(const Block& a, const Block& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Finds a partition in which a one-cell block and a block of two by three
// cells are neighbours, so that they share a pixel line.
std::optional<Game> gameWithSmallAndBigNeighbours(int32_t& small, int32_t& big) {
    // Tries seeds in order, so the same partition is found on each run. The bound turns a search
    // without success into a failed assertion in the test instead of an endless loop.
    for (uint32_t seed = 1; seed < 20000; ++seed) {
        Game g(15 * 4 + 3, 15 * 3 + 2, 4, seed);
        for (int32_t i = 0; i < g.count(); ++i)
            for (int32_t j = 0; j < g.count(); ++j) {
                const Block& s = g.blocks[std::size_t(i)];
                const Block& b = g.blocks[std::size_t(j)];
                // Cells are 4 × 3 pixels and a block has one pixel more than its cells each way:
                // one cell gives 5 × 4, two by three cells give 9 × 10.
                if (s.width() == 4 + 1 && s.height() == 3 + 1 && b.width() == 2 * 4 + 1 &&
                    b.height() == 3 * 3 + 1 && overlap(s, b)) {
                    small = i;
                    big = j;
                    return g;
                }
            }
    }
    return std::nullopt;
}

TEST(BoardSwap, BlocksOfDifferentSizesShowEachOthersContentScaled) {
    int32_t small = -1, big = -1;
    std::optional<Game> found = gameWithSmallAndBigNeighbours(small, big);
    ASSERT_TRUE(found.has_value());
    // Runs both orders because the second block of a swap is drawn last and so decides the shared
    // pixels.
    for (bool smallFirst : {true, false}) {
        Game& g = *found;
        // Undoes the swap of the previous pass; otherwise the second pass would put the blocks
        // back instead of exchanging them.
        g.startGame();
        const int32_t a = smallFirst ? small : big, b = smallFirst ? big : small;
        g.board().SwapBlocks(a, b);
        const Block& first = g.blocks[std::size_t(a)];
        const Block& second = g.blocks[std::size_t(b)]; // drawn last, owns the shared line
        for (int32_t y = 0; y < g.source.height(); ++y)
            for (int32_t x = 0; x < g.source.width(); ++x) {
                Rgb want = g.source.pixel(x, y);
                // The second block has to be tested first, since a shared pixel lies in both. Each
                // block shows the other's rectangle stretched onto its own.
                if (second.contains(x, y))
                    want = stretchedPixel(g.source, rectOf(first), rectOf(second), x, y);
                else if (first.contains(x, y))
                    want = stretchedPixel(g.source, rectOf(second), rectOf(first), x, y);
                ASSERT_EQ(g.canvas.bitmap().pixel(x, y), want) << x << "," << y;
            }
        // Worked by hand: the 5 × 4 block samples the 9 × 10 one at columns
        // 0, 2, 4, 6, 8 and rows 1, 3, 6, 8 of it.
        const Block& s = g.blocks[std::size_t(small)];
        const Block& l = g.blocks[std::size_t(big)];
        // Offset 1 of 5 columns gives 3 · 9 / 10 = 2, and offset 1 of 4 rows gives 3 · 10 / 8 = 3.
        // Both probed pixels lie inside the small block, off the shared lines, so they hold for
        // either order.
        EXPECT_EQ(g.canvas.bitmap().pixel(s.Left + 1, s.Top + 1),
                  g.source.pixel(l.Left + 2, l.Top + 3));
        EXPECT_EQ(g.canvas.bitmap().pixel(s.Left + 3, s.Top + 2),
                  g.source.pixel(l.Left + 6, l.Top + 6));
    }
}

// ---- Arrangement ----------------------------------------------------------

TEST(BoardArrangement, ResetSetsOnlyTheEntriesOfExistingBlocks) {
    // The 20 × 20 grid has 400 blocks but the arrangement holds 300 entries, so the reset must
    // stop at its end. The empty grid must leave all entries as they were.
    const struct {
        int32_t grid, side;
        std::size_t blocks, set;
    } cases[] = {{15, 1, 225, 225}, {20, 1, 400, 300}, {15, 18, 1, 1}, {0, 1, 0, 0}};
    for (const auto& c : cases) {
        Random rng(60u); // one block at side 18
        BlockList blocks;
        zuv::BuildBlocks(c.grid, c.grid, c.side, 4, 4, blocks, rng);
        ASSERT_EQ(blocks.size(), c.blocks);
        Arrangement a = untouchedArrangement();
        ResetArrangement(a, blocks);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], i < c.set ? int32_t(i) : kUntouched)
                << c.blocks << " blocks, entry " << i;
    }
}

TEST(BoardArrangement, SolvedOnlyWhenEveryBlockShowsItself) {
    Game g(15 * 3, 15 * 3, 10, 8u);
    // At least three blocks are needed so that the swaps and wrong entries below name different
    // blocks.
    ASSERT_GE(g.count(), 3);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));
    g.arrangement[std::size_t(g.count())] = 0; // entries beyond the blocks are not read
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));
    g.board().SwapBlocks(1, 1);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));
    g.board().SwapBlocks(g.count() - 1, 0);
    EXPECT_FALSE(IsSolved(g.arrangement, g.blocks));
    g.board().SwapBlocks(0, g.count() - 1);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks));

    // One wrong entry anywhere, the first and the last included.
    for (int32_t i = 0; i < g.count(); ++i) {
        Arrangement a = g.arrangement;
        // Names the next block, with the last entry wrapping to 0, so the value differs from i for
        // each entry. The result is no permutation, but one wrong entry is enough to be unsolved.
        a[std::size_t(i)] = (i + 1) % g.count();
        EXPECT_FALSE(IsSolved(a, g.blocks)) << "entry " << i;
    }
    // With no blocks there is no entry to check, so even an arrangement full of -7 counts as
    // solved.
    EXPECT_TRUE(IsSolved(untouchedArrangement(), BlockList{}));
}

// ---- A picture that looks whole -------------------------------------------

// Pictures with areas of equal blocks: a flat right half (the repairs below
// go from the left, so the last ones are among equal blocks), columns or
// rows of one colour each (equal when stretched along them), one flat colour.
Bitmap flatRightHalf(int32_t w, int32_t h) {
    Bitmap b = patterned(w, h);
    for (int32_t y = 0; y < h; ++y)
        std::fill(b.row(y) + w / 2, b.row(y) + w, zuv::rgb(90, 140, 200));
    return b;
}
// The red value wraps at 256 (column 37 gives 259, stored as 3), but as 7 is odd no two of the
// first 256 columns are alike, which covers the widths used here.
Bitmap columnStripes(int32_t w, int32_t h) {
    Bitmap b = Bitmap::uninitialised(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, zuv::rgb(uint8_t(x * 7), 60, 60));
    return b;
}
// Same idea by rows: row 52 gives 260, stored as 4, and the rows differ for the heights used here.
Bitmap rowStripes(int32_t w, int32_t h) {
    Bitmap b = Bitmap::uninitialised(w, h);
    for (int32_t y = 0; y < h; ++y)
        std::fill(b.row(y), b.row(y) + w, zuv::rgb(60, uint8_t(y * 5), 60));
    return b;
}

Bitmap flat(int32_t w, int32_t h) {
    return Bitmap::filled(w, h, zuv::rgb(30, 90, 30));
}

// The board as the player sees it, outlines drawn, equals the whole picture
// with the outlines on it.
bool looksWhole(Game& g) {
    // Leaves the outlines on the game's own canvas. Asking again gives the same answer, since the
    // same pixels turn black again.
    g.board().DrawOutlines();
    Canvas whole;
    whole.assign(g.source);
    // A second Board over the same blocks but another canvas puts identical outlines on the
    // untouched picture, so a difference can only come from displaced content.
    Board(g.source, whole, g.blocks, g.arrangement, g.rng).DrawOutlines();
    return whole.bitmap() == g.canvas.bitmap();
}

struct LooksWholeCase {
    const char* name;
    Bitmap (*picture)(int32_t, int32_t);
    // The test checks this flag against what it met, so a picture that stopped producing such
    // blocks would fail instead of passing without testing anything.
    bool equalBlocks; // some displaced blocks do look right
};

TEST(BoardLooksSolved, SolvedExactlyWhenTheBoardShowsTheWholePicture) {
    const LooksWholeCase cases[] = {{"flat right half", flatRightHalf, true},
                                    {"column stripes", columnStripes, true},
                                    {"row stripes", rowStripes, true},
                                    {"flat", flat, true},
                                    {"every pixel its own", patterned, false}};
    for (const LooksWholeCase& c : cases) {
        int wholeButMoved = 0;
        for (int32_t side : {1, 4, 10})
            for (uint32_t seed : {3u, 4242u, 86399999u}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", side " << side << ", seed " << seed);
                Game g(15 * 4 + 2, 15 * 5 + 1, side, seed);
                // The blocks depend on the size and the seed, not on the pixels, so the picture
                // can be exchanged under the finished partition.
                g.source = c.picture(g.source.width(), g.source.height());
                g.startGame();
                g.board().ShuffleBlocks();
                // Put contents back one at a time, asking after every swap.
                for (;;) {
                    // The call with the picture may accept displaced blocks that look right; the
                    // call without it accepts the identity alone. The difference between the two
                    // is what wholeButMoved counts.
                    const bool solved = IsSolved(g.arrangement, g.blocks, g.source);
                    ASSERT_EQ(solved, looksWhole(g));
                    if (solved && !IsSolved(g.arrangement, g.blocks))
                        ++wholeButMoved;
                    // Finds the lowest block that shows foreign content, then the block j that
                    // holds content i. Swapping them puts i in place for good, so the loop ends
                    // after at most count() - 1 swaps.
                    int32_t i = 0;
                    while (i < g.count() && g.arrangement[std::size_t(i)] == i)
                        ++i;
                    if (i == g.count())
                        break;
                    int32_t j = 0;
                    while (g.arrangement[std::size_t(j)] != i)
                        ++j;
                    g.board().SwapBlocks(i, j);
                }
                EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, g.source));
            }
        EXPECT_EQ(wholeButMoved > 0, c.equalBlocks) << c.name;
    }
}

TEST(BoardLooksSolved, OnePixelOffTheOutlinesTellsBlocksApart) {
    // Two blocks of one size side by side on a flat picture.
    const BlockList two = {{0, 0, 11, 9}, {10, 0, 21, 9}};
    Game g(21, 9, two);
    g.source = flat(21, 9);
    // The white pixel moves to (14, 4) with the swap, so a single interior pixel must make the
    // board unsolved.
    g.source.setPixel(4, 4, kWhite); // inside block 0
    g.startGame();
    g.board().SwapBlocks(0, 1);
    EXPECT_FALSE(IsSolved(g.arrangement, g.blocks, g.source));
    g.board().SwapBlocks(0, 1);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, g.source));

    // A pixel on an outline is black on the board: it tells nothing apart.
    for (auto [x, y] : {std::pair{0, 4}, std::pair{10, 4}, std::pair{4, 0}, std::pair{15, 8}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        g.source = flat(21, 9);
        g.source.setPixel(x, y, kWhite);
        g.startGame();
        g.board().SwapBlocks(0, 1);
        EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, g.source));
        EXPECT_TRUE(looksWhole(g));
    }
}

TEST(BoardLooksSolved, StretchedBlocksOfEqualContentWin) {
    // Blocks of different sizes: stripes stretched along themselves, and
    // flat content stretched both ways.
    const BlockList column = {{0, 0, 11, 7}, {0, 6, 11, 31}, {10, 0, 46, 31}};
    // Two blocks over the same rows with widths of 11 and 36, the case in which row stripes
    // survive.
    const BlockList row = {{0, 0, 11, 31}, {10, 0, 46, 31}};
    const struct {
        const char* name;
        Bitmap picture;
        BlockList blocks;
        std::pair<int32_t, int32_t> swap;
        bool solved;
    } cases[] = {
        {"column stripes, taller", columnStripes(46, 31), column, {0, 1}, true},
        {"column stripes, wider", columnStripes(46, 31), column, {0, 2}, false},
        {"row stripes, wider", rowStripes(46, 31), row, {0, 1}, true},
        {"row stripes, taller", rowStripes(46, 31), column, {0, 1}, false},
        {"flat, both ways", flat(46, 31), column, {1, 2}, true},
        {"every pixel its own", patterned(46, 31), column, {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(46, 31, c.blocks);
        g.source = c.picture;
        g.startGame();
        g.board().SwapBlocks(c.swap.first, c.swap.second);
        EXPECT_FALSE(IsSolved(g.arrangement, g.blocks));
        // The pixel comparison and the drawn board must agree with the expected value separately,
        // so that an error common to both does not pass.
        EXPECT_EQ(IsSolved(g.arrangement, g.blocks, g.source), c.solved);
        EXPECT_EQ(looksWhole(g), c.solved);
    }
}

// No two pixels of the patterned picture are alike, so the check with the picture must give the
// same answers as the one that looks at the arrangement alone.
TEST(BoardLooksSolved, EveryArrangementCaseHoldsOnAPictureOfDistinctPixels) {
    Game g(15 * 3, 15 * 3, 10, 8u);
    ASSERT_GE(g.count(), 3);
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, g.source));
    g.arrangement[std::size_t(g.count())] = 0;
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, g.source));
    g.board().SwapBlocks(g.count() - 1, 0);
    EXPECT_FALSE(IsSolved(g.arrangement, g.blocks, g.source));
    g.board().SwapBlocks(0, g.count() - 1);
    for (int32_t i = 0; i < g.count(); ++i) {
        Arrangement a = g.arrangement;
        a[std::size_t(i)] = (i + 1) % g.count();
        EXPECT_FALSE(IsSolved(a, g.blocks, g.source)) << "entry " << i;
    }
    EXPECT_TRUE(IsSolved(untouchedArrangement(), BlockList{}, g.source));
    EXPECT_TRUE(IsSolved(untouchedArrangement(), BlockList{}, Bitmap()));
    // Before any picture (the blocks lie on no pixels) only the arrangement
    // tells.
    Arrangement swapped = g.arrangement;
    std::swap(swapped[0], swapped[1]);
    EXPECT_FALSE(IsSolved(swapped, g.blocks, Bitmap()));
    EXPECT_TRUE(IsSolved(g.arrangement, g.blocks, Bitmap()));
}

// ---- Shuffle --------------------------------------------------------------

TEST(BoardShuffle, PermutesAllButTheLastBlock) {
    for (int32_t side : kLevels)
        for (uint32_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", seed " << seed);
            // Spreads the loop counter over distant seeds. With side 18 some partitions may have a
            // single block, which the checks below also allow.
            Game g(15 * 3 + 1, 15 * 2 + 1, side, seed * 7919u + 1u);
            const uint32_t before = g.rng.seed();
            g.board().ShuffleBlocks();
            const std::size_t n = g.blocks.size();
            std::vector<int32_t> entries(g.arrangement.begin(), g.arrangement.begin() + long(n));
            // The last block keeps its own content in each shuffle, so its entry is checked before
            // sorting loses the positions.
            EXPECT_EQ(entries.back(), int32_t(n) - 1);
            // Sorted entries equal to 0 … n - 1 mean that no content was lost or shown twice.
            std::sort(entries.begin(), entries.end());
            std::vector<int32_t> identity(n);
            std::iota(identity.begin(), identity.end(), 0);
            EXPECT_EQ(entries, identity);
            for (std::size_t i = n; i < g.arrangement.size(); ++i)
                ASSERT_EQ(g.arrangement[i], kUntouched) << "entry " << i;
            EXPECT_EQ(g.rng.seed(), seedAfterDraws(before, kDrawsPerShuffle));
        }
}

TEST(BoardShuffle, OneOrTwoBlocksStaySolved) {
    // The last block does not take part, so even two blocks leave one that could move, and it has
    // no partner. The draws are still made, as the seed check below shows.
    const BlockList lists[] = {{{0, 0, 46, 31}}, {{0, 0, 46, 16}, {0, 15, 46, 31}}};
    for (const BlockList& list : lists)
        for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 123456u}) {
            Game byBlocks(46, 31, list, seed), byRounds(46, 31, list, seed);
            byBlocks.board().ShuffleBlocks();
            for (int r = 0; r < 5; ++r)
                byRounds.board().ShuffleRound();
            for (Game* g : {&byBlocks, &byRounds}) {
                EXPECT_TRUE(IsSolved(g->arrangement, g->blocks));
                EXPECT_TRUE(samePixels(g->source, g->canvas.bitmap()));
                EXPECT_EQ(g->rng.seed(), seedAfterDraws(seed, kDrawsPerShuffle));
            }
        }
}

TEST(BoardShuffle, ThreeBlocksComeOutSolvedAboutHalfTheTime) {
    // With block 2 fixed, blocks 0 and 1 can only trade places. An even number of real exchanges
    // ends solved and an odd number does not, and both come about equally often.
    const BlockList three = {{0, 0, 16, 31}, {15, 0, 31, 31}, {30, 0, 46, 31}};
    Game g(46, 31, three, 4242u);
    int solved = 0;
    constexpr int kShuffles = 4000;
    for (int i = 0; i < kShuffles; ++i) {
        // Resets the arrangement but not the generator, so each shuffle starts solved and
        // continues with new draws.
        ResetArrangement(g.arrangement, g.blocks);
        g.board().ShuffleBlocks();
        ASSERT_EQ(g.arrangement[2], 2);
        solved += IsSolved(g.arrangement, g.blocks);
    }
    // For 4000 fair trials the standard deviation of the share is about 0.008, so 0.05 leaves wide
    // room; the fixed seed makes the result repeat.
    EXPECT_NEAR(double(solved) / kShuffles, 0.5, 0.05);
}

TEST(BoardShuffle, EveryBlockShowsTheContentItsEntryNames) {
    // Swaps chain into longer cycles, which tell "block i shows block
    // arrangement[i]" from the inverse. Pixels on no outline lie in exactly one
    // block; the outlines are black; pixels beyond the board keep the picture.
    for (int32_t side : {10, 4, 1}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        Game g(15 * 5 + 3, 15 * 4 + 2, side, 99u);
        g.board().ShuffleBlocks();
        g.board().DrawOutlines();
        int32_t cycles = 0; // entries not swapped back and forth
        // Following the arrangement twice leads back to i for a block in place or in a plain
        // exchange, but not in a longer cycle: with 0 → 1 → 2 → 0, two steps from 0 end at 2.
        for (int32_t i = 0; i < g.count(); ++i)
            cycles += g.arrangement[std::size_t(g.arrangement[std::size_t(i)])] != i;
        // Without a longer cycle the arrangement equals its own inverse and the pixel check could
        // not tell the two apart.
        ASSERT_GT(cycles, 0);
        for (int32_t y = 0; y < g.source.height(); ++y)
            for (int32_t x = 0; x < g.source.width(); ++x) {
                Rgb want = g.source.pixel(x, y);
                for (std::size_t i = 0; i < g.blocks.size(); ++i) {
                    const Block& b = g.blocks[i];
                    // An outline wins over content, so the search stops there. A pixel inside a
                    // block goes on through the list, which changes nothing as no other block
                    // contains it.
                    if (onOutline(b, x, y)) {
                        want = zuv::kBlack;
                        break;
                    }
                    if (b.contains(x, y))
                        want = stretchedPixel(g.source,
                                              rectOf(g.blocks[std::size_t(g.arrangement[i])]),
                                              rectOf(b), x, y);
                }
                ASSERT_EQ(g.canvas.bitmap().pixel(x, y), want) << x << "," << y;
            }
    }
}

struct ShuffleCase {
    int32_t width, height, side, grid;
};

// Shuffling draws every moved block once from the final arrangement instead
// of drawing each swap. Once the outlines are on, the canvas and the
// arrangement must be exactly those of five rounds that draw every swap.
void expectShuffleMatchesRounds(const ShuffleCase& c, uint32_t seed) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", side " << c.side
                                    << ", grid " << c.grid << ", seed " << seed);
    // Equal arguments give both games the same partition and the same generator state, so the only
    // difference left is how the shuffle is drawn.
    Game fast(c.width, c.height, c.side, seed, c.grid);
    Game slow(c.width, c.height, c.side, seed, c.grid);
    ASSERT_EQ(fast.blocks, slow.blocks);

    fast.board().ShuffleBlocks();
    // The outlines are needed before comparing: who owns a shared line depends on the order of
    // drawing, which differs between the two ways, and the black covers those lines.
    fast.board().DrawOutlines();
    for (int r = 0; r < 5; ++r)
        slow.board().ShuffleRound();
    slow.board().DrawOutlines();

    EXPECT_EQ(fast.arrangement, slow.arrangement);
    EXPECT_EQ(fast.rng.seed(), slow.rng.seed());
    EXPECT_TRUE(samePixels(slow.canvas.bitmap(), fast.canvas.bitmap()));
}

TEST(BoardShuffle, DrawingTheResultEqualsDrawingEverySwap) {
    // The side of 0 is a placeholder that the loop below replaces with each level.
    const ShuffleCase pictures[] = {
        {15 * 5 + 3, 15 * 4 + 2, 0, 15}, // pixels beyond the board on both sides
        {15 * 4, 15 * 3, 0, 15},         // the shared lines lie one beyond the picture
        {15 * 2 + 14, 15 * 1 + 7, 0, 15},
        {11, 20, 0, 15}, // cells 0 pixels wide
    };
    // Takes a copy of the case, because its side is changed for each level.
    for (ShuffleCase c : pictures)
        for (int32_t side : kLevels)
            for (uint32_t seed : {0u, 1u, 2718281u, 86399999u, 0xDEADBEEFu, 424242u}) {
                c.side = side;
                expectShuffleMatchesRounds(c, seed);
            }
}

TEST(BoardShuffle, DrawingTheResultEqualsDrawingEverySwapOnLargeGrids) {
    // A 20 × 20 grid of one-cell blocks has more blocks than a swap accepts
    // indices: swaps that name a block from 300 on must be refused alike.
    const ShuffleCase grids[] = {
        {20 * 3 + 2, 20 * 2 + 1, 1, 20}, {18 * 3, 18 * 3, 1, 18}, {20 * 3, 20 * 3, 4, 20}};
    for (const ShuffleCase& c : grids)
        for (uint32_t seed : {5u, 77u, 31337u})
            expectShuffleMatchesRounds(c, seed);
}

} // namespace
