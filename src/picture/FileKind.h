// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace zuv {

// The extension of a file name, from its last dot to the end, dot included;
// empty when there is no dot after the last path separator.
std::string_view extensionOf(std::string_view name);

// Upper-cases, or lower-cases, the ASCII letters and nothing else: file
// names are compared this way whatever the system's language.
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

} // namespace zuv
