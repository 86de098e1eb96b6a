// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileData.h"

#include "board/Bitmap.h"
#include "board/Error.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zuv {

namespace {

// An open file descriptor, closed on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens without waiting (a named pipe or a device must never block the
// game) and returns the file's size after the checks every reader makes.
std::size_t openChecked(const std::string& path, Descriptor& file) {
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Only a regular file holds a picture; a pipe, socket or device would
    // hang the game or feed it without end.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot open file " + path);
    // A picture file larger than the pixel limit can't make a picture that
    // fits it, bar an absurdly compressed one; refuse before reading it.
    if (std::size_t(st.st_size) > kMaxPixelBytes)
        throw Error(kOutOfMemory);
    return std::size_t(st.st_size);
}

std::vector<uint8_t> readAll(int fd, std::size_t size) {
    std::vector<uint8_t> data(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    if (got != size)
        throw Error(kStreamReadError);
    return data;
}

// The mappings being read, watched for a file cut short under them. The
// bus error handler reads this table, so it is a fixed array of atomics:
// no lock, no allocation.
struct Watch {
    std::atomic<std::uintptr_t> begin{0}; // 0: a free entry
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
// More mappings than the game ever reads at once (the load and the open
// dialog's preview); a file that finds no free entry is read instead.
constexpr int kWatches = 16;
std::array<Watch, kWatches> watches;
struct sigaction earlierBusHandler {};
std::uintptr_t pageBytes = 4096; // read before the handler goes in

// What a bus error would have done without us.
void passOnBusError(int signal, siginfo_t* info, void* context) {
    const struct sigaction& earlier = earlierBusHandler;
    if (earlier.sa_flags & SA_SIGINFO) {
        if (earlier.sa_sigaction) {
            earlier.sa_sigaction(signal, info, context);
            return;
        }
    } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
        earlier.sa_handler(signal);
        return;
    }
    // Back to the default: the faulting load runs again and ends the
    // process, as it would have.
    ::signal(signal, SIG_DFL);
}

// A touch past the end of a watched mapping's file: the rest of the mapping
// becomes zero pages, so the reader goes on, and the entry notes the cut.
void onBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // Only a fault of the memory system; a bus error sent with kill() or
    // raise() has no address.
    if (info->si_code > 0) {
        for (Watch& w : watches) {
            const std::uintptr_t begin = w.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = w.end.load(std::memory_order_acquire);
            if (begin == 0 || at < begin || at >= end)
                continue;
            const std::uintptr_t from = at / pageBytes * pageBytes;
            void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED)
                break;
            w.cut.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    passOnBusError(signal, info, context);
}

// Installs the handler once; false where the system refused it.
bool watchingBusErrors() {
    static const bool installed = [] {
        pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &earlierBusHandler) == 0;
    }();
    return installed;
}

// Taken to claim or free an entry; the handler only reads the entries.
std::mutex watchesClaimed;

// An entry for the mapping [begin, begin + size), or -1 if none is free.
int watch(const void* begin, std::size_t size) {
    if (!watchingBusErrors())
        return -1;
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const std::lock_guard lock(watchesClaimed);
    for (int i = 0; i < kWatches; ++i) {
        Watch& w = watches[std::size_t(i)];
        if (w.begin.load(std::memory_order_relaxed) != 0)
            continue;
        w.cut.store(false, std::memory_order_relaxed);
        w.end.store(from + size, std::memory_order_relaxed);
        w.begin.store(from, std::memory_order_release); // live from here on
        return i;
    }
    return -1;
}

void unwatch(int i) {
    const std::lock_guard lock(watchesClaimed);
    Watch& w = watches[std::size_t(i)];
    w.begin.store(0, std::memory_order_release);
    w.end.store(0, std::memory_order_release);
}

} // namespace

FileBytes::~FileBytes() {
    release();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)), watch_(std::exchange(other.watch_, -1)),
      copy_(std::move(other.copy_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        watch_ = std::exchange(other.watch_, -1);
        copy_ = std::move(other.copy_);
    }
    return *this;
}

bool FileBytes::intact() const {
    return watch_ < 0 || !watches[std::size_t(watch_)].cut.load(std::memory_order_acquire);
}

void FileBytes::release() {
    if (watch_ >= 0)
        unwatch(watch_);
    if (mapped_)
        ::munmap(const_cast<uint8_t*>(data_), size_);
    watch_ = -1;
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_.clear();
}

FileBytes FileBytes::open(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    FileBytes out;
    if (size == 0)
        return out; // nothing to map
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    const int watched = p == MAP_FAILED ? -1 : watch(p, size);
    if (watched < 0) {
        // A file system that can't map, or a mapping we couldn't watch:
        // read it as before.
        if (p != MAP_FAILED)
            ::munmap(p, size);
        out.copy_ = readAll(file.fd, size);
        out.data_ = out.copy_.data();
        out.size_ = size;
        return out;
    }
    // The readers go through the file from its start to its end.
    ::madvise(p, size, MADV_SEQUENTIAL);
    out.data_ = static_cast<const uint8_t*>(p);
    out.size_ = size;
    out.mapped_ = true;
    out.watch_ = watched;
    return out;
}

FileBytes FileBytes::read(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    FileBytes out;
    out.copy_ = readAll(file.fd, size);
    out.data_ = out.copy_.data();
    out.size_ = size;
    return out;
}

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
    Descriptor file;
    const std::size_t size = openChecked(path, file);
    return readAll(file.fd, size);
}

} // namespace zuv
