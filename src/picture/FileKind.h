// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace zuv {

// The extension of a file name, from its last dot to the end, dot included;
// empty when there is no dot after the last path separator.
std::string_view extensionOf(std::string_view name);
// Upper-cases the ASCII letters a … z and nothing else.
std::string asciiUpper(std::string_view text);
// The extensions of JPEG files, upper-cased.
inline constexpr const char* kJpegExtensions[] = {".JPG", ".JPEG", ".JPE", ".JFIF"};

// A name whose upper-cased extension is one of kJpegExtensions is read as
// JPEG.
bool isJpegName(std::string_view name);

} // namespace zuv
