// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The libFuzzer side of a target: options read once, and a folder of the
// process's own for the preview's file, removed when the run ends.

#include "PictureFuzzing.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zuv::fuzz {

class FuzzSession {
public:
    FuzzSession() {
        options_.maxPixels = maxPixelsFromEnvironment();
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "zuv-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort(); // nowhere to put the preview's file
        folder_ = pattern;
        options_.previewStem = (folder_ / "input").string();
    }
    ~FuzzSession() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FuzzSession(const FuzzSession&) = delete;
    FuzzSession& operator=(const FuzzSession&) = delete;

    const Options& options() const { return options_; }

private:
    Options options_;
    std::filesystem::path folder_;
};

// One per process; made on first use, so after libFuzzer has parsed its flags.
inline const Options& sessionOptions() {
    static FuzzSession session;
    return session.options();
}

} // namespace zuv::fuzz
