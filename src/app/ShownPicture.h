#pragma once

#include "ReducedView.h"
#include "picture/PictureCopies.h"

#include <QSize>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zuv {

// A load's picture as the window shows it: the game's two copies and, for a
// picture shown reduced, the reduced view of the canvas, ready before the
// first paint.
struct ShownPicture {
    PictureCopies copies;
    std::optional<ReducedView> view;
};

// The view, in device pixels, that a picture of the given size will be shown
// in.
using ViewChooser = std::function<QSize(int32_t width, int32_t height)>;

// Takes a decoder's rows into the game's two copies and, where the picture
// is shown reduced, works the reduced view out on a thread of its own from
// each band of rows as soon as the decoder has made it, while the rows are
// still in the cache.
class ShownPictureSink : public PictureCopiesSink {
public:
    explicit ShownPictureSink(ViewChooser viewFor) : viewFor_(std::move(viewFor)) {}
    ~ShownPictureSink() override;
    ShownPictureSink(const ShownPictureSink&) = delete;
    ShownPictureSink& operator=(const ShownPictureSink&) = delete;

    void begin(int32_t width, int32_t height) override;
    void rowsDone(int32_t first, int32_t count) override;

    // Once the decoder has given every row: the copies, and the reduced view
    // when one was made whole.
    ShownPicture finish();

private:
    void reduce();
    void stop();

    ViewChooser viewFor_;
    ReducedView view_;
    std::thread reducer_;
    std::mutex mutex_;
    std::condition_variable rowsCame_;
    int32_t rowsReady_ = 0; // under mutex_
    bool stopping_ = false; // under mutex_
    bool viewWhole_ = false;
};

// loadPictureFile's picture the way the window shows it: a JPEG through the
// sink, every other file, and a photo its EXIF block turns, read whole and
// copied once (its reduced view then made at the first paint). Throws as
// loadPictureFile; nothing is kept then.
ShownPicture loadShownPicture(const std::string& path, int screenBitsPerPixel,
                              const ViewChooser& viewFor);

} // namespace zuv
