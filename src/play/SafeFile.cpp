// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace zuv {

namespace {

// Public reads and writes take the lock and then call two helpers that rely on it being held:
// readLocked sorts what is on disk into a status, and writeLocked puts a new file in its place. A
// plain write is an update whose change ignores the current contents, so it too moves a badly
// framed file aside first. Failures travel as errno values, negated from openForWriting, and
// become text in the caller's note. The frame that writeLocked puts on is the one frameProblem
// takes off, so the two must change together.
constexpr const char* kEndLine = "end\n";

std::string withoutTrailingSlashes(std::string folder) {
    // Stops at one character, so the root folder stays "/" instead of becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A version is 1 to 9 decimal digits without a leading zero.
std::optional<int> parseVersion(const std::string& text) {
    // Nine digits reach at most 999999999, which a 32-bit int holds, so the loop below cannot
    // overflow. The zero test refuses "0" itself as well.
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string stampOf(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm utc{};
    // Stays as the stamp when the time cannot be converted, so the name keeps its usual shape.
    char text[32] = "00000000-000000";
    if (gmtime_r(&t, &utc) != nullptr)
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

} // namespace

std::string fileErrorText(int error) {
    return std::strerror(error);
}

// The file's lock for one read or write. Without a folder to put it in
// there is nothing to protect, so a failed lock is no error of its own: the
// write that follows fails on the same folder.
class SafeFile::Lock {
public:
    Lock(FileSystem& fs, const std::string& path) : fs_(fs), fd_(fs.lockFile(path)) {}
    ~Lock() {
        if (fd_ >= 0)
            fs_.unlockFile(fd_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    FileSystem& fs_;
    int fd_;
};

// path_ is built from the members, as the parameters are already moved from by then; folder_ and
// name_ must stay declared before it.
SafeFile::SafeFile(FileSystem& fs, std::string folder, std::string name, std::string kind,
                   int version)
    : fs_(fs), folder_(withoutTrailingSlashes(std::move(folder))), name_(std::move(name)),
      path_(folder_ + "/" + name_), kind_(std::move(kind)), version_(version) {}

SafeFile::Contents SafeFile::read(const Check& check) {
    // A file that vanishes between this test and the lock still comes out as Missing, through
    // ENOENT in readLocked.
    if (!fs_.exists(path_))
        return {};
    Lock lock(fs_, path_ + ".lock");
    return readLocked(check);
}

bool SafeFile::write(const std::string& body, std::string& note) {
    // Without a check only the frame is judged: a well-framed body is replaced, not set aside,
    // even if its lines make no sense.
    return update(
        nullptr, [&](const Contents&) { return body; }, note);
}

bool SafeFile::update(const Check& check, const Change& change, std::string& note) {
    note.clear();
    // The folder comes first because the lock file lives in it.
    if (const int error = fs_.makeFolders(folder_); error != 0) {
        note = "cannot make the folder " + folder_ + ": " + fileErrorText(error);
        return false;
    }
    Lock lock(fs_, path_ + ".lock");
    const Contents current = readLocked(check);
    if (current.status == Status::Unreadable) {
        // Writing over a file the game cannot read could lose it.
        note = current.note;
        return false;
    }
    // The bad file is already out of the way, so the write goes on. A note can therefore come with
    // a true result.
    if (current.status == Status::Ignored)
        note = current.note;
    // For a missing or ignored file the change sees an empty body and version 0.
    const std::optional<std::string> body = change(current);
    if (!body)
        return true;
    if (const int error = writeLocked(*body); error != 0) {
        note = "cannot write " + path_ + ": " + fileErrorText(error);
        return false;
    }
    return true;
}

SafeFile::Contents SafeFile::readLocked(const Check& check) {
    Contents contents;
    std::string text;
    const int error = fs_.readFile(path_, text, kSizeLimit);
    if (error == ENOENT)
        return contents;
    std::optional<std::string> problem;
    // Too large a size is a fault of the content, so the file is set aside; other errors say
    // nothing about the content and leave it in place.
    if (error == EFBIG)
        problem = "larger than the game writes";
    else if (error != 0) {
        contents.status = Status::Unreadable;
        contents.note = "cannot read " + path_ + ": " + fileErrorText(error);
        return contents;
    }
    if (!problem)
        problem = frameProblem(text, contents);
    if (!problem && check)
        problem = check(contents.body, contents.version);
    if (!problem) {
        contents.status = Status::Loaded;
        return contents;
    }
    // When the check refuses, frameProblem has already filled in the version and body, so they are
    // cleared.
    contents = Contents{};
    const std::string keptAs = setAside();
    if (keptAs.empty()) {
        contents.status = Status::Unreadable;
        contents.note = path_ + ": " + *problem +
                        "; it could not be moved aside, so it is left "
                        "as it is and not written over";
    } else {
        contents.status = Status::Ignored;
        contents.note = path_ + ": " + *problem + "; kept as " + keptAs + " and ignored";
    }
    return contents;
}

std::optional<std::string> SafeFile::frameProblem(const std::string& text,
                                                  Contents& contents) const {
    if (text.find('\0') != std::string::npos)
        return "not a text file";
    const size_t headerEnd = text.find('\n');
    if (headerEnd == std::string::npos)
        return text.empty() ? "empty" : "cut short";
    const std::string header = text.substr(0, headerEnd);
    const size_t space = header.find(' ');
    if (space == std::string::npos || header.substr(0, space) != kind_)
        return "not a file of " + kind_;
    const std::optional<int> version = parseVersion(header.substr(space + 1));
    if (!version)
        return "its version is not a number";
    // Tested before the end line, so a newer file is named as such however it ends. An older
    // version passes, and the check is given its number.
    if (*version > version_)
        return "written by a newer version of the game (" + std::to_string(*version) + ")";
    const size_t endLine = std::strlen(kEndLine);
    // The end line must stand on its own line, so a text ending in "xend" is refused. With an
    // empty body it follows the header directly, and the byte before it is not looked at.
    if (text.size() < headerEnd + 1 + endLine ||
        text.compare(text.size() - endLine, endLine, kEndLine) != 0 ||
        (text.size() > headerEnd + 1 + endLine && text[text.size() - endLine - 1] != '\n'))
        return "cut short";
    contents.version = *version;
    // For "k 1\nend\n" the size is 8 and headerEnd is 3, so the body's length is 8 - 4 - 3 - 1 =
    // 0.
    contents.body = text.substr(headerEnd + 1, text.size() - endLine - headerEnd - 1);
    return std::nullopt;
}

std::string SafeFile::setAside() {
    const std::string base = path_ + ".damaged-" + stampOf(fs_.now());
    for (int n = 1; n <= 100; ++n) {
        // A second file set aside in the same second gets "-2", the next "-3". Taken names are
        // skipped so that the rename does not replace an earlier kept file.
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (fs_.exists(candidate))
            continue;
        // An empty result makes readLocked report Unreadable, which stops update from writing over
        // the file.
        if (fs_.renameFile(path_, candidate) != 0)
            return {};
        fs_.syncFolder(folder_);
        return candidate;
    }
    return {};
}

int SafeFile::writeLocked(const std::string& body) {
    std::string text = kind_ + " " + std::to_string(version_) + "\n" + body;
    // Without this the end line would join the last body line and the file would read back as cut
    // short.
    if (!body.empty() && body.back() != '\n')
        text += '\n';
    text += kEndLine;
    const std::string fresh = path_ + ".new";
    const int fd = fs_.openForWriting(fresh);
    if (fd < 0)
        return -fd;
    int error = fs_.writeAll(fd, text.data(), text.size());
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (error == 0)
        error = fs_.syncFile(fd);
    // Closed after a failed write too, so the descriptor does not leak; the first error is the one
    // reported.
    const int closeError = fs_.closeFile(fd);
    if (error == 0)
        error = closeError;
    if (error == 0)
        error = fs_.renameFile(fresh, path_);
    if (error != 0) {
        fs_.removeFile(fresh);
        return error;
    }
    // The rename is done: a failure to make it durable loses nothing now.
    fs_.syncFolder(folder_);
    return 0;
}

std::string escapedLine(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // Escaping the backslash itself keeps a name that holds a backslash and an n apart from
        // one that holds a line break.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> unescapedLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps on to the character after the backslash; a backslash at the very end has none and
        // is refused.
        if (++i == text.size())
            return std::nullopt;
        const char c = text[i];
        if (c == '\\')
            out += '\\';
        else if (c == 'n')
            out += '\n';
        else if (c == 'r')
            out += '\r';
        else
            return std::nullopt;
    }
    return out;
}

} // namespace zuv
