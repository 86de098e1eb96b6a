// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuv {

// The levels, by their largest block side, hardest last, and their names.
inline constexpr std::array<int32_t, 5> kLevelSides{18, 10, 8, 4, 1};
// Kezdő, Középhaladó, Haladó, Profi, Mágus (UTF-8); nullptr for no level.
const char* levelName(int32_t side);

// One win worth remembering.
struct BestTime {
    int32_t seconds = 0;
    int32_t swaps = 0;
    std::string date;    // YYYY-MM-DD, the player's local day of the win
    std::string picture; // the picture's file name, without its folder
    bool operator==(const BestTime&) const = default;
};

// The ten best wins of each level: fewer seconds first, then fewer swaps;
// among equals the older win keeps its place.
class BestTimes {
public:
    static constexpr size_t kPerLevel = 10;

    // The table of a level (empty for a side that is no level).
    const std::vector<BestTime>& table(int32_t side) const;

    // Puts a win into its level's table: its place there (0 the best), or
    // nothing when it is not among the ten best or the side is no level.
    std::optional<size_t> enter(int32_t side, const BestTime& win);

    // The file's body: one line a win, "SIDE SECONDS SWAPS DATE PICTURE",
    // levels in the order of kLevelSides, each table best first.
    std::string format() const;
    // The tables from a body, or what is wrong with it.
    static std::optional<BestTimes> parse(const std::string& body, std::string& problem);

private:
    std::array<std::vector<BestTime>, kLevelSides.size()> tables_;
};

// Whether a win counts at all: a board that was whole from the start is won
// by the click that starts its clock, with no swap; that one does not.
bool winCounts(int32_t swaps, uint32_t startTick);

// The best times' file, best-times.txt in the game's folder.
class BestTimesFile {
public:
    struct Result {
        BestTimes times;
        std::optional<size_t> place; // of the win just entered
        std::string note;            // for standard error: a file ignored or not written
    };

    BestTimesFile(FileSystem& fs, std::string folder);

    // The tables as they are now (empty when there is no usable file).
    Result load();
    // Enters a win, merged under the file's lock with what another copy of
    // the game may have written meanwhile, and writes the file when it
    // entered. The date is today's, from the file system's clock.
    Result record(int32_t side, int32_t seconds, int32_t swaps, const std::string& picture);

private:
    FileSystem& fs_;
    std::string folder_;
};

// The local day of a moment (seconds since 1970) as YYYY-MM-DD.
std::string localDate(int64_t seconds);

} // namespace zuv
