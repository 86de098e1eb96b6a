#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuv {

// The whole content of a file. Throws zuv::Error("Cannot open file NAME")
// when the file cannot be opened, and "Stream read error" when reading it
// fails part-way.
std::vector<uint8_t> readWholeFile(const std::string& path);

// True for an existing file that is not a folder.
bool isExistingFile(const std::string& path);

} // namespace zuv
