#include "FileData.h"

#include "board/Bitmap.h"
#include "board/Error.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Opens without waiting: a named pipe or a device must never block the game.
std::FILE* openForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}
} // namespace

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(openForReading(path));
    struct stat st {};
    // Only a regular file holds a picture; a pipe, socket or device would
    // hang the game or feed it without end.
    if (!f || ::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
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
