// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusTexts.h"

#include "Clock.h"

namespace zuv {

// Joins fixed Hungarian wording with numbers for the status panels and the win message; the panel
// shows its time as a clock, the message as plain seconds.
std::string timePanelText(int64_t seconds) {
    return kTimePrefix + clockText(seconds);
}

std::string swapPanelText(int32_t swaps) {
    return kSwapPrefix + std::to_string(swaps);
}

std::string winMessage(int32_t seconds, int32_t swaps) {
    return "Gratulálok!\rSikerült megtalálni a párokat \r" + std::to_string(seconds) +
           " másodperc alatt " + std::to_string(swaps) + " próbával!\r\rJátszunk még egyet?";
}

} // namespace zuv
