// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zuv {

// The folder where the game keeps what it writes for the player (best
// times, the game in progress): "zuvendel" in the XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share), as Qt finds it. Not made here: the
// files' own writes make it when they first need it.
std::string gameFilesFolder();

// A note on standard error about one of those files (one ignored, one that
// could not be written): the game goes on without it.
void noteGameFileProblem(const std::string& note);

} // namespace zuv
