// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <initializer_list>
#include <thread>

namespace zuv {

// Maps the pages of pictures of kThreadedPixels or more in on another core
// while a decoder fills them from the top: otherwise the decoding thread
// takes a page fault every 4 KiB of a fresh bitmap, a large part of a
// photo's load. The helper only asks the kernel to fault the pages in for
// writing and never touches the pixels, so it can't race with the decoder. On kernels before
// Linux 5.14, which lack MADV_POPULATE_WRITE, the first call fails and the helper simply stops. The
// pictures are faulted side by side, from their tops down; the destructor waits for the helper.
class PageFaulter {
public:
    explicit PageFaulter(Bitmap& picture) : PageFaulter({&picture}) {}
    PageFaulter(std::initializer_list<Bitmap*> pictures);
    ~PageFaulter();
    PageFaulter(const PageFaulter&) = delete;
    PageFaulter& operator=(const PageFaulter&) = delete;

private:
    std::thread thread_;
};

} // namespace zuv
