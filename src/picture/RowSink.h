// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PageFaulter.h"
#include "board/Bitmap.h"

#include <cstdint>
#include <optional>

namespace zuv {

// What a caller asks of a picture reader besides the bytes.
struct ReadOptions {
    // 8 or less: the JPEG reader quantises every file, as for such a screen.
    int screenBitsPerPixel = 24;
    // For a quick look: the box the picture will be fitted into. A reader
    // that can shrink while decoding (JPEG) stops at the smallest size that
    // still reaches the box in one side; 0 x 0 is full size.
    int boxWidth = 0;
    int boxHeight = 0;
    // When given, receives the picture's own size, upright, also where only
    // a reduced picture is made.
    PictureSize* fullSize = nullptr;
};

// The most rows a decoder hands to a RowSink at once.
inline constexpr int32_t kMaxStripRows = 16;

// Takes a picture as a reader makes it: a strip of rows at a time where the
// reader decodes top-down, so that they can be passed on while they are in
// the cache, and whole where it can't (a turned photo, run-length bitmaps,
// Qt's formats).
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once, before any row: the picture's size.
    virtual void begin(int32_t width, int32_t height) = 0;
    // Room for `count` rows (1 … kMaxStripRows) from row `first` on, width
    // pixels each, tightly packed; the strips are asked for top-down, each
    // once.
    virtual Rgb* rowsAt(int32_t first, int32_t count) = 0;
    // The rows of the last rowsAt now hold their pixels.
    virtual void rowsDone(int32_t first, int32_t count) = 0;
    // A picture made whole, in place of begin and the strips. By default its
    // rows are handed over through them.
    virtual void whole(Bitmap picture);
};

// The rows straight into one picture of its own, whose pages another core
// maps in ahead of them.
class WholePicture : public RowSink {
public:
    void begin(int32_t width, int32_t height) override;
    Rgb* rowsAt(int32_t first, int32_t) override { return picture_.row(first); }
    void rowsDone(int32_t, int32_t) override {}
    void whole(Bitmap picture) override;
    Bitmap take();

private:
    Bitmap picture_;
    std::optional<PageFaulter> faulter_; // goes before the picture
};

} // namespace zuv
