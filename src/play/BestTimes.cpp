// SPDX-License-Identifier: GPL-3.0-or-later
#include "BestTimes.h"

#include "SafeFile.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

namespace zuv {

namespace {

// Keeps the best wins of each level in sorted tables and carries them to and from a text file. A
// body is split into lines, each checked field by field and entered in turn, so the tables come
// out sorted and within their limit whatever order the lines had. One bad line refuses the whole
// body. Recording a win reads, enters and formats within a single update, where the check leaves
// the tables it parsed in a local variable that the change then starts from.
constexpr const char* kFileName = "best-times.txt";
constexpr const char* kKind = "zuvendel-best-times";
constexpr int kVersion = 1;

std::optional<size_t> levelIndex(int32_t side) {
    const auto* at = std::find(kLevelSides.begin(), kLevelSides.end(), side);
    if (at == kLevelSides.end())
        return std::nullopt;
    return size_t(at - kLevelSides.begin());
}

// Date and picture take no part, so two wins with the same seconds and swaps rank as equal, and
// the search in enter can put the newer one behind.
bool better(const BestTime& a, const BestTime& b) {
    if (a.seconds != b.seconds)
        return a.seconds < b.seconds;
    return a.swaps < b.swaps;
}

// A count of 1 to 10 plain decimal digits, at most 2^31 - 1.
std::optional<int32_t> parseCount(const std::string& text) {
    // "0" passes but "07" does not, so each number has one spelling. Ten digits at most also keep
    // the 64-bit sum below from overflowing.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The next field up to a space; false when there is none.
bool nextField(const std::string& line, size_t& at, std::string& field) {
    // Two spaces in a row give an empty field, which parseCount and isDate both refuse.
    const size_t space = line.find(' ', at);
    if (space == std::string::npos)
        return false;
    field = line.substr(at, space - at);
    at = space + 1;
    return true;
}

struct Line {
    int32_t side = 0;
    BestTime win;
};

std::optional<Line> parseLine(const std::string& line) {
    size_t at = 0;
    std::string side, seconds, swaps, date;
    if (!nextField(line, at, side) || !nextField(line, at, seconds) ||
        !nextField(line, at, swaps) || !nextField(line, at, date))
        return std::nullopt;
    const auto s = parseCount(side);
    const auto secs = parseCount(seconds);
    const auto count = parseCount(swaps);
    // The picture is all that is left after the fourth space, so its name may hold spaces itself.
    const auto picture = unescapedLine(line.substr(at));
    if (!s || !levelIndex(*s) || !secs || !count || !isDate(date) || !picture)
        return std::nullopt;
    return Line{*s, BestTime{*secs, *count, date, *picture}};
}

} // namespace

const char* levelName(int32_t side) {
    switch (side) {
    case 18:
        return "Kezdő";
    case 10:
        return "Középhaladó";
    case 8:
        return "Haladó";
    case 4:
        return "Profi";
    case 1:
        return "Mágus";
    default:
        return nullptr;
    }
}

const std::vector<BestTime>& BestTimes::table(int32_t side) const {
    // Static, because the caller gets a reference that has to outlive this call.
    static const std::vector<BestTime> none;
    const auto level = levelIndex(side);
    return level ? tables_[*level] : none;
}

std::optional<size_t> BestTimes::enter(int32_t side, const BestTime& win) {
    const auto level = levelIndex(side);
    if (!level)
        return std::nullopt;
    std::vector<BestTime>& table = tables_[*level];
    // After every entry at least as good: an equal older win stays ahead.
    const auto at = std::upper_bound(table.begin(), table.end(), win, better);
    const size_t place = size_t(at - table.begin());
    // In a full table a win no better than the tenth gets place 10 and is turned away before
    // anything changes.
    if (place >= kPerLevel)
        return std::nullopt;
    table.insert(at, win);
    // The insertion may have made eleven entries; the last is the slowest and never the new win,
    // whose place is below ten.
    if (table.size() > kPerLevel)
        table.pop_back();
    return place;
}

std::string BestTimes::format() const {
    std::string body;
    for (size_t level = 0; level < kLevelSides.size(); ++level)
        for (const BestTime& win : tables_[level])
            body += std::to_string(kLevelSides[level]) + " " + std::to_string(win.seconds) + " " +
                    std::to_string(win.swaps) + " " + win.date + " " + escapedLine(win.picture) +
                    "\n";
    return body;
}

std::optional<BestTimes> BestTimes::parse(const std::string& body, std::string& problem) {
    BestTimes times;
    size_t start = 0;
    for (int number = 2; start < body.size(); ++number) {
        const size_t end = body.find('\n', start);
        const std::string line = body.substr(start, end - start);
        // A last line without a newline is still read: substr then takes all that remains, and the
        // loop ends.
        start = end == std::string::npos ? body.size() : end + 1;
        const std::optional<Line> parsed = parseLine(line);
        if (!parsed) {
            problem = "line " + std::to_string(number) + " is not a best time";
            return std::nullopt;
        }
        // A longer table than the game keeps loses its slowest wins.
        times.enter(parsed->side, parsed->win);
    }
    return times;
}

bool winCounts(int32_t swaps, uint32_t startTick) {
    return swaps > 0 && startTick != 0;
}

std::string localDate(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    // This date stands when the moment can't be turned into local time.
    char text[16] = "1970-01-01";
    if (localtime_r(&t, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

BestTimesFile::BestTimesFile(FileSystem& fs, std::string folder)
    : fs_(fs), folder_(std::move(folder)) {}

namespace {

// The check holds a reference to the caller's tables, so they must live as long as it does. They
// are replaced only when the whole body parses; an empty result means the body is accepted.
SafeFile::Check checkBody(BestTimes& times) {
    return [&times](const std::string& body, int) -> std::optional<std::string> {
        std::string problem;
        const std::optional<BestTimes> parsed = BestTimes::parse(body, problem);
        if (!parsed)
            return problem;
        times = *parsed;
        return std::nullopt;
    };
}

} // namespace

BestTimesFile::Result BestTimesFile::load() {
    Result result;
    SafeFile file(fs_, folder_, kFileName, kKind, kVersion);
    const SafeFile::Contents contents = file.read(checkBody(result.times));
    // Whatever the check stored counts only if the read as a whole ended as Loaded.
    if (contents.status != SafeFile::Status::Loaded)
        result.times = BestTimes{};
    result.note = contents.note;
    return result;
}

BestTimesFile::Result BestTimesFile::record(int32_t side, int32_t seconds, int32_t swaps,
                                            const std::string& picture) {
    // "/pictures/cat.jpg" is kept as "cat.jpg"; a name without a slash stays whole.
    const size_t slash = picture.rfind('/');
    const BestTime win{seconds, swaps, localDate(fs_.now()),
                       slash == std::string::npos ? picture : picture.substr(slash + 1)};
    Result result;
    SafeFile file(fs_, folder_, kFileName, kKind, kVersion);
    BestTimes read;
    const auto change = [&](const SafeFile::Contents& now) -> std::optional<std::string> {
        // Starts from the tables just read, not from an earlier result, so the win is entered only
        // once.
        result.times = now.status == SafeFile::Status::Loaded ? read : BestTimes{};
        result.place = result.times.enter(side, win);
        // A win that found no place gives no new body.
        if (!result.place)
            return std::nullopt;
        return result.times.format();
    };
    std::string note;
    if (!file.update(checkBody(read), change, note)) {
        // Not kept, but the player still sees where the win would stand.
        if (!result.place) {
            // With no place set, the win is entered into empty tables, where one of a known level
            // gets place 0.
            result.times = BestTimes{};
            result.place = result.times.enter(side, win);
        }
    }
    result.note = note;
    return result;
}

} // namespace zuv
