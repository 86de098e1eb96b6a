// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Random.h"

#include <string>
#include <vector>

namespace zuv {

// The folder part of a path up to and including its last separator.
std::string folderOf(const std::string& path);

// Names (without folder) of the files in `folder` ending in ".jpg", then of
// those ending in ".bmp", each in any letter case and in the order the file
// system lists them. Hidden files take part; folders never do.
std::vector<std::string> findPictureCandidates(const std::string& folder);

// 50 random exchanges of two candidates, then the first one, with `folder`
// in front; the empty text when there is no candidate.
std::string pickRandomPicture(const std::string& folder, Random& rng);

} // namespace zuv
