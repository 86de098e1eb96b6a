// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zuv {

// One small text file that the game keeps for the player (best times, the
// game in progress). On disk it reads
//
//     <kind> <version>
//     ...the body's lines...
//     end
//
// so a file of another kind, of a newer version or cut short is told apart
// from a good one. A new content is written to NAME.new beside it, synced
// and renamed over NAME, so a crash at any moment leaves the old file or the
// new one whole. A file that cannot be taken is moved aside to
// NAME.damaged-YYYYMMDD-HHMMSS (never lost) and the game goes on without it.
// Every read and write holds NAME.lock, so two copies of the game running
// at once take turns instead of mixing their writes.
class SafeFile {
public:
    enum class Status {
        Missing,    // no file: a first start
        Loaded,     // body holds the file's body
        Ignored,    // damaged, cut short, foreign or newer: moved aside
        Unreadable, // could not be read (a folder, no permission): left where it is
    };
    struct Contents {
        Status status = Status::Missing;
        int version = 0;  // of a loaded file
        std::string body; // of a loaded file: whole lines, each with its '\n'
        std::string note; // why it was ignored or unreadable, for standard error
    };
    // Takes a loaded body of the given version, or says what is wrong with it
    // (the file is then ignored).
    using Check = std::function<std::optional<std::string>(const std::string& body, int version)>;
    // The new body from what is there now; nothing to leave the file as it is.
    using Change = std::function<std::optional<std::string>(const Contents& current)>;

    // Larger files are not the game's: they are ignored unread.
    static constexpr size_t kSizeLimit = 1 << 20;

    SafeFile(FileSystem& fs, std::string folder, std::string name, std::string kind, int version);

    const std::string& path() const { return path_; }

    // The file's contents; a file that fails the frame or `check` is moved
    // aside and reported Ignored.
    Contents read(const Check& check);

    // Replaces the body; false, with the reason in `note`, when it could not
    // be written (the file then holds what it held before).
    bool write(const std::string& body, std::string& note);

    // Read, change and write under one hold of the lock, so another copy of
    // the game doing the same in between is not undone. False, with the
    // reason in `note`, when the new body could not be written; a change
    // that gives nothing writes nothing and counts as done.
    bool update(const Check& check, const Change& change, std::string& note);

private:
    class Lock;
    Contents readLocked(const Check& check);
    std::optional<std::string> frameProblem(const std::string& text, Contents& contents) const;
    std::string setAside();
    int writeLocked(const std::string& body);

    FileSystem& fs_;
    std::string folder_;
    std::string name_;
    std::string path_;
    std::string kind_;
    int version_;
};

// "reason (errno text)": a write's or read's failure as the note says it.
std::string fileErrorText(int error);

// A picture's file name on one line of such a file: backslashes and line
// breaks escaped; unescaped gives nothing for an escape the writer never makes.
std::string escapedLine(const std::string& name);
std::optional<std::string> unescapedLine(std::string_view text);

} // namespace zuv
