// SPDX-License-Identifier: GPL-3.0-or-later
// Errors raised in any handler end in the application's event dispatch,
// which shows the error report and goes on with the next event.
#include "FakePlatform.h"
#include "app/Application.h"
#include "board/Error.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace zuv;
using zuv::test::FakePlatform;

// Only the last part of the path counts, without its extension; its first letter becomes upper
// case and the rest lower, so "/x/jaTek.bin" is cut to "jaTek" and shown as "Jatek". A bare name
// with neither slash nor dot follows the same rule.
TEST(ErrorReport, TitleIsTheProgramNameCapitalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/game/zuvendel", "Zuvendel"},
        {"/opt/game/ZUVENDEL.EXE", "Zuvendel"},
        {"/x/jaTek.bin", "Jatek"},
        {"zuvendel", "Zuvendel"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(applicationTitle(path), QString::fromUtf8(title)) << path;
}

// The last character alone decides: a full stop is added when it sorts after '.', as '2' and 'p'
// do. '-' is 0x2D, one below '.' at 0x2E, so a text ending in a dash stays as it is, and an empty
// text stays empty.
TEST(ErrorReport, FullStopIsAddedAfterCharactersThatSortAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bitmap image is not valid", "Bitmap image is not valid."},
        {"JPEG error #42", "JPEG error #42."},
        {"Stream read error.", "Stream read error."},
        {"Already done!", "Already done!"}, // '!' sorts before '.'
        {"ends in a dash -", "ends in a dash -"},
        {"Cannot open file /tmp/kép", "Cannot open file /tmp/kép."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(errorReportText(message), shown) << message;
}

TEST(ErrorReport, AnErrorInAFileKeepsItsOwnTextAsTheFirstLineAndNamesTheFileUnder) {
    // Builds a nested exception: the inner error is thrown, wrapped in ErrorInFile while it is
    // being handled, and the pair is read back by errorMessageOf().
    const auto inFile = [](auto error, const std::string& file) {
        try {
            try {
                throw error;
            } catch (...) {
                // Has to run inside the handler, because std::throw_with_nested stores the
                // exception being handled at that moment; elsewhere there would be no inner error
                // to report.
                std::throw_with_nested(ErrorInFile(file));
            }
        } catch (...) {
            return errorMessageOf(std::current_exception());
        }
        return QString();
    };
    EXPECT_EQ(inFile(Error("Stream read error"), "/képek/tó.bmp"),
              QString::fromUtf8("Stream read error.\n/képek/tó.bmp"));
    // The full stop belongs to the first line, before the line break, and the file's own line gets
    // none.
    EXPECT_EQ(inFile(Error("Cannot open file /a b/c.jpg"), "/a b/c.jpg"),
              QStringLiteral("Cannot open file /a b/c.jpg.\n/a b/c.jpg"));
    EXPECT_EQ(inFile(std::bad_alloc(), "big.png"), QStringLiteral("Out of memory.\nbig.png"));
    EXPECT_EQ(inFile(Error("JPEG error #42!"), "x.jpg"), QStringLiteral("JPEG error #42!\nx.jpg"));
}

TEST(ErrorReport, HandlerErrorsAreReportedAndTheProgramGoesOn) {
    FakePlatform platform;
    platform.programPath = "/games/zuvendel";
    // The cast is unchecked, so the test program must have created an Application as its instance.
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    app->setPlatform(platform);

    bool ranAfter = false;
    bool stepAfterThrow = false;
    // The boxes are checked by index below, so the test relies on these timers firing in the order
    // they are set.
    QTimer::singleShot(0, [] { throw Error("Bitmap image is not valid"); });
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, [&] {
        throw std::runtime_error("plain failure");
        stepAfterThrow = true;
    });
    QTimer::singleShot(0, [&] { ranAfter = true; });
    // Ten rounds at most, so a timer that never fires fails the test instead of hanging it.
    for (int i = 0; i < 10 && !ranAfter; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(ranAfter);
    EXPECT_FALSE(stepAfterThrow);
    // An ASSERT, because the indexing below would read past the end if a box were absent.
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Bitmap image is not valid."));
    EXPECT_EQ(platform.boxes[1].text, QStringLiteral("Out of memory."));
    EXPECT_EQ(platform.boxes[2].text, QStringLiteral("plain failure."));
    for (const auto& box : platform.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Zuvendel"));
        EXPECT_EQ(box.flags, unsigned(kMbOk | kMbIconError));
    }
}
