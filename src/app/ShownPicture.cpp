/*
 * Loads a picture and, when it is to be shown smaller than it is, works out the reduced view while
 * decoding still goes on. begin() starts a second thread, rowsDone() tells it how far the canvas
 * is filled, and finish() joins it and hands over the results. The two threads share rowsReady_
 * and stopping_ under the mutex; view_ and viewWhole_ have no lock, because the loading thread
 * reads them only after the join.
 */
#include "ShownPicture.h"

#include "picture/PictureFile.h"

namespace zuv {

// A load that fails or throws can leave the thread running, and destroying a joinable std::thread
// ends the program.
ShownPictureSink::~ShownPictureSink() {
    stop();
}

void ShownPictureSink::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    rowsCame_.notify_one();
    if (reducer_.joinable())
        reducer_.join();
}

void ShownPictureSink::begin(int32_t width, int32_t height) {
    PictureCopiesSink::begin(width, height);
    const QSize view = viewFor_ ? viewFor_(width, height) : QSize(width, height);
    if (view.width() <= 0 || view.height() <= 0 ||
        (view.width() >= width && view.height() >= height))
        return; // shown pixel for pixel or enlarged: nothing to work out
    view_.setSizes(width, height, view.width(), view.height());
    reducer_ = std::thread([this] { reduce(); });
}

void ShownPictureSink::rowsDone(int32_t first, int32_t count) {
    PictureCopiesSink::rowsDone(first, count);
    if (!reducer_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        // Counts rows from the top, so bands must come in order: first 16 and count 8 mean that
        // rows 0 to 23 are ready.
        rowsReady_ = first + count;
    }
    rowsCame_.notify_one();
}

void ShownPictureSink::reduce() {
    const Bitmap& canvas = this->canvas();
    const int32_t viewWidth = view_.bitmap().width(), viewHeight = view_.bitmap().height();
    int32_t done = 0, seen = 0;
    // An exception that left the thread's function would end the program.
    try {
        while (done < viewHeight) {
            int32_t ready = 0;
            {
                std::unique_lock lock(mutex_);
                rowsCame_.wait(lock, [&] { return stopping_ || rowsReady_ > seen; });
                // Stopping ends the work only when no new rows are waiting, so finish() can call
                // stop() right after the last band and still get a whole view.
                if (rowsReady_ == seen)
                    return; // stopped before the rows were all made
                ready = seen = rowsReady_;
            }
            // The canvas rows above `ready` are written and stay as they are.
            const int32_t within = view_.viewRowsWithin(ready);
            if (within > done) {
                view_.refresh(canvas, nullptr, Rect{0, done, viewWidth, within}, 1);
                done = within;
            }
        }
        viewWhole_ = true;
    } catch (...) {
        // No reduced view then: the first paint works it out as before.
    }
}

ShownPicture ShownPictureSink::finish() {
    // Must come before take(), as the thread may still be reading the canvas.
    stop();
    ShownPicture shown;
    shown.copies = take();
    if (viewWhole_)
        shown.view = std::move(view_);
    return shown;
}

ShownPicture loadShownPicture(const std::string& path, int screenBitsPerPixel,
                              const ViewChooser& viewFor) {
    ShownPictureSink sink(viewFor);
    if (loadJpegFileRows(path, sink, screenBitsPerPixel))
        return sink.finish();
    ShownPicture shown;
    shown.copies.source = loadPictureFile(path, screenBitsPerPixel);
    shown.copies.canvas = shown.copies.source;
    return shown;
}

} // namespace zuv
