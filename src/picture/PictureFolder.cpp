// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFolder.h"

#include "FileKind.h"

#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace zuv {

namespace {

// Lists the JPG and BMP names of one folder and picks one of them at random. The folder is scanned
// once for each suffix, which puts the JPG names ahead of the BMP ones. Paths are made by plain
// concatenation, so a folder must be empty or end in a slash, the form folderOf returns.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

bool endsWithNoCase(std::string_view name, std::string_view suffixUpper) {
    return name.size() >= suffixUpper.size() &&
           asciiUpper(name.substr(name.size() - suffixUpper.size())) == suffixUpper;
}

// A candidate is something the load can open: a dangling link or a link
// loop (whose stat fails) would only end in an error at start, and a
// folder is no picture.
bool isCandidate(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return false;
    // Only links and entries without a reported type cost a stat call; the rest are already known
    // not to be folders.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return true;
    struct stat st {};
    return ::stat((folder + entry.d_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void appendMatches(const std::string& folder, std::string_view suffixUpper,
                   std::vector<std::string>& out) {
    // A folder that can't be opened adds no names, just like one without matches.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (endsWithNoCase(name, suffixUpper) && isCandidate(folder, *entry))
            out.emplace_back(name);
    }
}

} // namespace

std::string folderOf(const std::string& path) {
    // "a/b/c.jpg" gives "a/b/"; a bare "c.jpg" gives the empty text, which appendMatches opens as
    // the current directory.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> findPictureCandidates(const std::string& folder) {
    std::vector<std::string> names;
    appendMatches(folder, ".JPG", names);
    appendMatches(folder, ".BMP", names);
    return names;
}

std::string pickRandomPicture(const std::string& folder, Random& rng) {
    std::vector<std::string> names = findPictureCandidates(folder);
    if (names.empty())
        return {};
    const auto count = static_cast<int32_t>(names.size());
    // The two indexes may be equal, and that exchange changes nothing. A pick makes 100 calls to
    // rng.below even for a single candidate, but none when the list is empty.
    for (int k = 0; k < 50; ++k) {
        const int32_t a = rng.below(count);
        const int32_t b = rng.below(count);
        std::swap(names[std::size_t(a)], names[std::size_t(b)]);
    }
    return folder + names.front();
}

} // namespace zuv
