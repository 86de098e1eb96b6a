// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeptGame.h"

#include "SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace zuv {

namespace {

// Turns a KeptGame into lines of text and back, and loads or saves that text through SafeFile.
// format writes a count, the steps, then the game at the close; parse reads them in the same order
// through one Reader, whose position readStep and readGame share, so each must take exactly its
// own lines. Numbers are checked as they are read, but swaps are matched to their games only at
// the end, once the game at the close is known. load passes a body older than version 2 through
// rehashVersion1 before returning it.
constexpr int32_t kMaxBlocks = 225;   // one-cell blocks of the 15 × 15 grid
constexpr int32_t kMaxCell = 1 << 26; // keeps 15 cells and a pixel inside int32
constexpr int32_t kMaxLevel = 20;

// Writes the four lines that readGame expects, in its order: game, picture, blocks, contents. A
// change to a field here needs the same change there.
void appendGame(std::string& out, const GameSnapshot& g) {
    char line[160];
    // A clock not started is written as -1, because 0 can be the elapsed time of a clock that has
    // just started.
    std::snprintf(line, sizeof line, "game %d %d %d %d %" PRId64 " %zu\n", g.level, g.cellWidth,
                  g.cellHeight, g.swapCount, g.clockStarted ? int64_t(g.elapsed) : int64_t(-1),
                  g.blocks.size());
    out += line;
    std::snprintf(line, sizeof line, "picture %" PRIu64 " %016" PRIx64 " ", g.picture.size,
                  g.picture.hash);
    // The name is added outside the fixed buffer because its length has no bound here. It stands
    // last on the line, so it may contain blanks, and it is escaped because the reader splits the
    // body at newlines.
    out += line + escapedLine(g.picture.file) + "\n";
    out += "blocks";
    // The blank goes before each number, so a game without blocks leaves the bare word, which the
    // reader takes as a list of zero numbers.
    for (const Block& b : g.blocks)
        out += " " + std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
               std::to_string(b.Right) + " " + std::to_string(b.Bottom);
    out += "\ncontents";
    for (const int32_t a : g.arrangement)
        out += " " + std::to_string(a);
    out += "\n";
}

// Reads the body line by line; any fault makes the whole file refused.
class Reader {
public:
    explicit Reader(const std::string& body) : body_(body) {}

    bool atEnd() const { return pos_ >= body_.size(); }
    // The next line split at single blanks, the first word apart.
    bool next(std::string_view& word, std::string_view& rest) {
        if (atEnd())
            return false;
        const std::size_t end = body_.find('\n', pos_);
        // A last line without its newline counts as cut off: a body ending in "current none" with
        // no newline is refused.
        if (end == std::string::npos)
            return false;
        const std::string_view line(body_.data() + pos_, end - pos_);
        pos_ = end + 1;
        const std::size_t blank = line.find(' ');
        // Without a blank, substr(0, npos) takes the whole line as the word, and rest is set
        // empty. Both views point into body_, so the string must outlive them.
        word = line.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        return true;
    }

private:
    const std::string& body_;
    std::size_t pos_ = 0;
};

// Whole numbers separated by single blanks, each within [low, high].
template <typename T>
bool numbers(std::string_view text, std::vector<T>& out, std::size_t count, T low, T high,
             int base = 10) {
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (out.size() < count) {
        T value{};
        // from_chars skips no blanks, takes no plus sign and reports a value too large for T as an
        // error, so overflow is refused and not wrapped. It stops at end, which matters because
        // the view is not null-terminated.
        const auto [next, ec] = std::from_chars(p, end, value, base);
        if (ec != std::errc() || next == p || value < low || value > high)
            return false;
        out.push_back(value);
        p = next;
        if (out.size() < count) {
            if (p == end || *p != ' ')
                return false;
            ++p;
        }
    }
    // Text left over after the last number is a fault too. With count 0 the loop never runs, low
    // and high are not looked at, and only an empty text passes.
    return p == end;
}

// "SIZE HASH NAME": the hash in 16 hex digits, the name to the end of the
// line (empty for a game on no picture).
bool readPicture(std::string_view text, PictureId& picture) {
    const std::size_t blank = text.find(' ');
    // The offsets count from the first blank: 16 hash digits, then a blank at +17, then the name
    // at +18. For "5" and its blank at index 1, the hash is at 2 to 17, the second blank at 18 and
    // the name from 19. A text of exactly blank + 18 characters has an empty name.
    if (blank == std::string_view::npos || text.size() < blank + 18 || text[blank + 17] != ' ')
        return false;
    std::vector<uint64_t> size, hash;
    const std::optional<std::string> name = unescapedLine(text.substr(blank + 18));
    if (!numbers<uint64_t>(text.substr(0, blank), size, 1, 0, UINT64_MAX) ||
        !numbers<uint64_t>(text.substr(blank + 1, 16), hash, 1, 0, UINT64_MAX, 16) || !name)
        return false;
    picture = PictureId{*name, size[0], hash[0]};
    return true;
}

// "SIDE CELLWIDTH CELLHEIGHT SWAPS MILLISECONDS N": the block count in n.
bool readGameHeader(std::string_view header, GameSnapshot& g, std::size_t& n) {
    std::vector<int64_t> h;
    // One wide range serves all six numbers at first: -1 is needed for the clock and the uint32
    // maximum for the milliseconds. It is exact for h[4], which is why the narrower tests below
    // leave that one out.
    if (!numbers<int64_t>(header, h, 6, -1, std::numeric_limits<uint32_t>::max()))
        return false;
    const auto within = [](int64_t v, int64_t low, int64_t high) { return low <= v && v <= high; };
    if (!within(h[0], 1, kMaxLevel) || !within(h[1], 0, kMaxCell) || !within(h[2], 0, kMaxCell) ||
        !within(h[3], 0, std::numeric_limits<int32_t>::max()) || !within(h[5], 0, kMaxBlocks))
        return false;
    g.level = int32_t(h[0]);
    g.cellWidth = int32_t(h[1]);
    g.cellHeight = int32_t(h[2]);
    g.swapCount = int32_t(h[3]);
    g.clockStarted = h[4] >= 0;
    g.elapsed = g.clockStarted ? uint32_t(h[4]) : 0;
    n = std::size_t(h[5]);
    return true;
}

// The caller has already read the game line and passes its rest as header; the three lines after
// it are taken here. On failure g may be partly filled, so it must be dropped, as parse does.
bool readGame(Reader& in, std::string_view header, GameSnapshot& g, std::string& problem) {
    std::size_t n = 0;
    if (!readGameHeader(header, g, n)) {
        problem = "a game's first line is not valid";
        return false;
    }

    std::string_view word, rest;
    if (!in.next(word, rest) || word != "picture" || !readPicture(rest, g.picture)) {
        problem = "a game's picture line is not valid";
        return false;
    }

    // Computed in 64 bits from the cell sizes just read. Cells of 10 × 8 give right 151 and bottom
    // 121.
    const int64_t right = 15 * int64_t(g.cellWidth) + 1, bottom = 15 * int64_t(g.cellHeight) + 1;
    std::vector<int64_t> b;
    if (!in.next(word, rest) || word != "blocks" ||
        !numbers<int64_t>(rest, b, 4 * n, 0, std::max(right, bottom))) {
        problem = "a game's blocks are not valid";
        return false;
    }
    g.blocks.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Block block{int32_t(b[4 * i]), int32_t(b[4 * i + 1]), int32_t(b[4 * i + 2]),
                          int32_t(b[4 * i + 3])};
        // numbers held all four sides to the larger of the two limits, so each axis needs its own
        // test: with limits 151 and 121, a Bottom of 140 gets through there and is refused here.
        // Empty and reversed rectangles go as well.
        if (block.Left >= block.Right || block.Top >= block.Bottom || block.Right > right ||
            block.Bottom > bottom) {
            problem = "a game's block lies outside its grid";
            return false;
        }
        g.blocks.push_back(block);
    }

    std::vector<int32_t> a;
    // For a game without blocks the upper limit is -1, which does no harm since no number is read.
    if (!in.next(word, rest) || word != "contents" ||
        !numbers<int32_t>(rest, a, n, 0, int32_t(n) - 1)) {
        problem = "a game's arrangement is not valid";
        return false;
    }
    // n numbers from 0 to n - 1 with no repeat name every block exactly once, so this test is
    // enough to prove a permutation: "0 2 1" passes and "0 2 2" does not.
    std::vector<bool> seen(n);
    for (const int32_t i : a) {
        if (seen[std::size_t(i)]) {
            problem = "a game's arrangement names a block twice";
            return false;
        }
        seen[std::size_t(i)] = true;
    }
    g.arrangement = std::move(a);
    return true;
}

bool readStep(Reader& in, HistoryStep& step, std::string& problem) {
    std::string_view word, rest;
    if (!in.next(word, rest)) {
        problem = "the undo list is cut short";
        return false;
    }
    std::vector<int32_t> v;
    // A known word with bad numbers falls through the remaining tests to the general message at
    // the end.
    if (word == "swap" && numbers<int32_t>(rest, v, 2, -1, kMaxBlocks - 1)) {
        step = {HistoryStep::Kind::Swap, v[0], v[1], {}};
        return true;
    }
    if (word == "level" && numbers<int32_t>(rest, v, 1, 1, kMaxLevel)) {
        step = {HistoryStep::Kind::Level, v[0], 0, {}};
        return true;
    }
    if (word == "game") {
        step = {HistoryStep::Kind::Game, 0, 0, {}};
        return readGame(in, rest, step.game, problem);
    }
    problem = "an undo step is not valid";
    return false;
}

// A swap belongs to the game of the next game step, or to the game at the
// close after the last one: its picks must be blocks of that game.
bool swapsFitTheirGames(const KeptGame& kept) {
    std::optional<std::size_t> blocks =
        kept.current ? std::optional(kept.current->blocks.size()) : std::nullopt;
    // Going backwards, the game a swap belongs to is met before the swap. For swap 0 5, a game of
    // 6 blocks, swap 0 7 and a current game of 8, the last swap is held against 8 and the first
    // against 6. Level steps change nothing.
    for (auto step = kept.undo.rbegin(); step != kept.undo.rend(); ++step) {
        if (step->kind == HistoryStep::Kind::Game) {
            blocks = step->game.blocks.size();
        } else if (step->kind == HistoryStep::Kind::Swap) {
            // With no game at the close, a swap after the last game step has no game to belong to
            // and is refused.
            if (!blocks || step->first >= int32_t(*blocks) || step->second >= int32_t(*blocks))
                return false;
        }
    }
    return true;
}

} // namespace

// The count comes first so that parse knows where the steps end. One level step and no current
// game give the lines "undo 1", "level 4" and "current none".
std::string KeptGame::format() const {
    std::string out = "undo " + std::to_string(undo.size()) + "\n";
    for (const HistoryStep& step : undo) {
        switch (step.kind) {
        case HistoryStep::Kind::Swap:
            out += "swap " + std::to_string(step.first) + " " + std::to_string(step.second) + "\n";
            break;
        case HistoryStep::Kind::Level:
            out += "level " + std::to_string(step.first) + "\n";
            break;
        case HistoryStep::Kind::Game:
            appendGame(out, step.game);
            break;
        }
    }
    if (current) {
        out += "current\n";
        appendGame(out, *current);
    } else {
        out += "current none\n";
    }
    return out;
}

std::optional<KeptGame> KeptGame::parse(const std::string& body, std::string& problem) {
    Reader in(body);
    std::string_view word, rest;
    std::vector<uint32_t> count;
    // The limit works out at 100021 steps. A count higher than the steps really present fails
    // later, in readStep.
    if (!in.next(word, rest) || word != "undo" ||
        !numbers<uint32_t>(rest, count, 1, 0, uint32_t(History::kSteps + History::kGames + 1))) {
        problem = "the undo list's count is not valid";
        return std::nullopt;
    }
    KeptGame kept;
    for (uint32_t i = 0; i < count[0]; ++i) {
        HistoryStep step;
        if (!readStep(in, step, problem))
            return std::nullopt;
        kept.undo.push_back(std::move(step));
    }
    if (!in.next(word, rest) || word != "current") {
        problem = "the game at the close is missing";
        return std::nullopt;
    }
    if (rest != "none") {
        // A game at the close is announced by the bare word "current", with its game line next;
        // anything else after the word, apart from "none", is refused.
        if (!rest.empty() || !in.next(word, rest) || word != "game") {
            problem = "the game at the close is not valid";
            return std::nullopt;
        }
        kept.current.emplace();
        if (!readGame(in, rest, *kept.current, problem))
            return std::nullopt;
    }
    if (!in.atEnd()) {
        problem = "lines after the game at the close";
        return std::nullopt;
    }
    // This has to wait until here, because the swaps after the last game step are judged by the
    // current game, which the body gives last.
    if (!swapsFitTheirGames(kept)) {
        problem = "a swap names a block its game does not have";
        return std::nullopt;
    }
    return kept;
}

std::deque<HistoryStep> KeptGame::undoList() const {
    // Works on a copy, so undo stays as it was read. The current game goes at the back, directly
    // after its own swaps, which keeps the order that swaps lie before their game.
    std::deque<HistoryStep> steps = undo;
    if (current)
        steps.push_back({HistoryStep::Kind::Game, 0, 0, *current});
    return steps;
}

KeptGameFile::KeptGameFile(FileSystem& fs, std::string folder)
    : fs_(fs), folder_(std::move(folder)) {}

namespace {

// A version-1 file names its pictures by the byte-wise hash: a picture
// whose file still matches it takes today's hash, so that its game can
// still be undone into; one that doesn't stays as it is, found changed.
void rehashVersion1(KeptGame& kept) {
    std::map<std::string, std::optional<PictureId>> now; // a file read once
    auto carryOver = [&now](PictureId& id) {
        // A game on no picture has no file to read and keeps its id.
        if (id.file.empty())
            return;
        auto [at, fresh] = now.try_emplace(id.file);
        if (fresh) {
            const std::optional<PictureId> old = identifyPicture(id.file, byteHash);
            if (old && old->size == id.size && old->hash == id.hash)
                at->second = identifyPicture(id.file);
        }
        if (at->second && at->second->size == id.size)
            id.hash = at->second->hash;
    };
    for (HistoryStep& step : kept.undo)
        if (step.kind == HistoryStep::Kind::Game)
            carryOver(step.game.picture);
    if (kept.current)
        carryOver(kept.current->picture);
}

} // namespace

std::optional<KeptGame> KeptGameFile::load(std::string& note) {
    std::optional<KeptGame> kept;
    int version = 0;
    SafeFile file(fs_, folder_, kFileName, kKind, kVersion);
    const SafeFile::Contents contents =
        file.read([&](const std::string& body, int v) -> std::optional<std::string> {
            std::string problem;
            kept = KeptGame::parse(body, problem);
            version = v;
            if (!kept)
                return problem;
            return std::nullopt;
        });
    note = contents.note;
    // Asked before kept is used, so a game the callback parsed is still dropped when the read as a
    // whole did not end as Loaded.
    if (contents.status != SafeFile::Status::Loaded)
        return std::nullopt;
    // Done only after the file is accepted, since it opens picture files; a refused file causes
    // none of those reads.
    if (version < 2)
        rehashVersion1(*kept);
    return kept;
}

bool KeptGameFile::save(const KeptGame& game, std::string& note) {
    SafeFile file(fs_, folder_, kFileName, kKind, kVersion);
    return file.write(game.format(), note);
}

} // namespace zuv
