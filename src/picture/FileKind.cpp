// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileKind.h"

namespace zuv {

// Cuts the extension off a file name and changes the case of ASCII letters, each without touching
// the caller's text.
std::string_view extensionOf(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
    if (name.find_first_of("/", dot) != std::string_view::npos)
        return {};
    // A view into `name`, valid only as long as its characters are.
    return name.substr(dot);
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace zuv
