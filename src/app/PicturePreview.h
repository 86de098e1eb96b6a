// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Bitmap.h"

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

template <typename T> class QFutureWatcher;
class QThreadPool;
class QTimer;

namespace zuv {

// The preview pane of the open-picture dialog: a small picture of the file
// under the cursor, read with the game's own readers. Reading runs on a
// thread of the previews' own, one file at a time, so a huge file never
// holds up the dialog and moving over many never reads them side by side: a
// read the selection has left is abandoned (its answer dropped, nothing
// waits for it, a read not yet begun never begins), and only the file
// selected last waits for the thread. Under the picture a line gives its own
// size in pixels; a folder, a file that cannot be read as a picture, one
// whose picture is not ready within the budget, or no file at all show
// "Nincs előnézet" (no preview) instead.
class PicturePreview : public QFrame {
    Q_OBJECT
public:
    // Makes the small picture of a file that fits width × height and puts
    // the picture's own size into `size`; throws when the file is no
    // picture. Runs on a pool thread.
    using Decoder =
        std::function<Bitmap(const std::string& path, int width, int height, PictureSize* size)>;

    // The area the picture is fitted into, in pixels; the caption's line
    // lies below it.
    static constexpr QSize kBox{200, 200};

    // How long a file may take, waiting for the thread included, before the
    // pane gives up on it.
    static constexpr int kBudgetMs = 4000;

    explicit PicturePreview(QWidget* parent = nullptr);
    PicturePreview(Decoder decoder, QWidget* parent = nullptr, int budgetMs = kBudgetMs);

    // The previews' reading thread, for the program's whole life.
    static QThreadPool& readingPool();

    // The program's end, once its windows are gone: a read still under way
    // after `boundMs` is not waited for, the process ends at once with
    // `status` instead, before the statics that read may still use (Qt's
    // image plugins, the readers' tables) are destroyed. Otherwise the
    // thread is ended and this returns, for the usual end.
    static void finishReading(int status, int boundMs);
    // How long the end waits for a read nearly done.
    static constexpr int kEndBoundMs = 250;

    // Shows the preview of `path` once it is read; empty for none.
    void showFile(const QString& path);

    // The file asked for last, and the picture shown for it (null while it
    // is being read and when there is none).
    const QString& file() const { return file_; }
    const QImage& picture() const { return picture_; }
    // What the pane says: the picture's size ("800 × 600 képpont"), "Nincs
    // előnézet" when there is nothing to show, empty while reading.
    const QString& caption() const { return caption_; }

    // The bitmap's pixels as an image of the same layout; null when empty.
    static QImage toImage(const Bitmap& bitmap);

signals:
    // The pane shows all it will show for the file asked for last.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Decoder decoder_;
    struct Shown {
        QImage picture;
        PictureSize size;
    };
    void present(const Shown& shown);
    QRect boxRect() const;

    QString file_;
    QImage picture_;
    QString caption_;
    void abandonPending();

    uint64_t request_ = 0; // tells the answer to the last request from stale ones
    QPointer<QFutureWatcher<Shown>> pending_;
    QTimer* budget_ = nullptr;
};

} // namespace zuv
