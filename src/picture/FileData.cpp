#include "FileData.h"

#include "board/Bitmap.h"
#include "board/Error.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace zuv {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    struct stat st {};
    if (!f || ::fstat(fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode))
        throw Error("Cannot open file " + path);

    // A picture file larger than the pixel limit can't make a picture that
    // fits it, bar an absurdly compressed one; refuse before reading it all.
    if (std::size_t(st.st_size) > kMaxPixelBytes)
        throw Error(kOutOfMemory);
    std::vector<uint8_t> data(std::size_t(st.st_size));
    std::size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f.get());
    if (got != data.size() || std::ferror(f.get()))
        throw Error("Stream read error");
    return data;
}

} // namespace zuv
