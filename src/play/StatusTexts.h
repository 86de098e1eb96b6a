// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace zuv {

// The texts the game shows in its status bar and win message, in UTF-8.
inline constexpr const char* kBrandLabel = "Quellmar";
inline constexpr const char* kTimePrefix = " Eltelt idő: ";
inline constexpr const char* kSwapPrefix = " Cserék száma: ";
inline constexpr const char* kWinCaption = "Memória játék";

std::string timePanelText(int64_t seconds);
std::string swapPanelText(int32_t swaps);

// The win message; its lines are broken by single carriage returns.
std::string winMessage(int32_t seconds, int32_t swaps);

} // namespace zuv
