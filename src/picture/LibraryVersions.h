// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zuv {

// The picture libraries the game is built with, by name and version, for
// the about box.
std::vector<std::pair<std::string, std::string>> pictureLibraries();

} // namespace zuv
