// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace zuv {

// An error whose message is shown to the player as it stands, by the
// window's error report. Every failure the game can meet is one of these
// (or std::bad_alloc, reported as "Out of memory").
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kOutOfMemory = "Out of memory";
// A file that ended, or stopped being readable, before its reader was done.
inline constexpr const char* kStreamReadError = "Stream read error";

// The text the error report shows for a message: the message with a full
// stop appended when its last character sorts after ".".
inline std::string errorReportText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

} // namespace zuv
