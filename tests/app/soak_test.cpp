// SPDX-License-Identifier: GPL-3.0-or-later
// A long random game: a seeded driver sends tens of thousands of mouse and
// key events, level changes and picture loads (good, bad and cancelled), and
// after every event checks that the game state still holds together.
//
// ZUV_SOAK_SEED and ZUV_SOAK_EVENTS override the seed and the event count,
// ZUV_SOAK_SECONDS the time cap (120 s); a failure names the seed that
// reproduces it, and every run prints how many of the asked events it ran.
#include "GameFixture.h"
#include "app/StatusBar.h"
#include "play/Clock.h"
#include "play/StatusTexts.h"
#include "support/BmpFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <random>

using namespace zuv;
using namespace zuv::test;

namespace {

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

class Soak : public GameFixture {
protected:
    void SetUp() override {
        platform.programPath = dir.folder() + "zuvendel";
        dir.write("a.bmp", bmp24(distinctPicture(61, 47)));
        dir.write("b.bmp", bmp24(distinctPicture(15, 30)));
        dir.write("broken.bmp", std::string("BM this is no bitmap at all"));
        dir.write("c.jpg", std::vector<uint8_t>{0xFF, 0xD8, 0xFF}); // truncated JPEG
        choices = {dir.folder() + "a.bmp", dir.folder() + "b.bmp", dir.folder() + "broken.bmp",
                   dir.folder() + "c.jpg", dir.folder() + "missing.bmp"};
        GameFixture::SetUp();
    }

    // What must hold after every event.
    void checkInvariants() {
        const BlockList& blocks = p().blocks();
        const int32_t cw = p().cellWidth(), ch = p().cellHeight();
        if (!blocks.empty() && cw > 0 && ch > 0) {
            int covered[15][15] = {};
            for (const Block& b : blocks) {
                ASSERT_EQ(b.Left % cw, 0);
                ASSERT_EQ(b.Top % ch, 0);
                for (int32_t c = b.Left / cw; c < (b.Right - 1) / cw; ++c)
                    for (int32_t r = b.Top / ch; r < (b.Bottom - 1) / ch; ++r)
                        ++covered[c][r];
            }
            for (auto& column : covered)
                for (int n : column)
                    ASSERT_EQ(n, 1) << "the blocks no longer tile the grid";
        }
        if (!blocks.empty()) {
            std::vector<int> seen(blocks.size(), 0);
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                const int32_t e = p().arrangement()[i];
                ASSERT_GE(e, 0);
                ASSERT_LT(std::size_t(e), blocks.size());
                ASSERT_EQ(++seen[std::size_t(e)], 1) << "the arrangement is no permutation";
            }
        }
        ASSERT_TRUE(p().clickPhase() == 0 || p().clickPhase() == 1);
        if (p().playing()) {
            ASSERT_FALSE(blocks.empty());
            ASSERT_TRUE(w().Timer1->isActive());
            if (p().startTick() == 0) {
                // No click yet in this game.
                ASSERT_EQ(p().swapCount(), 0);
                ASSERT_EQ(p().clickPhase(), 0);
                ASSERT_TRUE(w().Bar->panel(1).text.isEmpty());
                ASSERT_TRUE(w().Bar->panel(2).text.isEmpty());
            } else {
                ASSERT_EQ(w().Bar->panel(2).text.toStdString(), swapPanelText(p().swapCount()));
                ASSERT_EQ(w().Bar->panel(1).text.toStdString(),
                          timePanelText(elapsedSeconds(platform.tick, p().startTick())));
            }
        } else if (!blocks.empty()) {
            ASSERT_TRUE(p().isSolved() || !w().Timer1->isActive() || p().startTick() == 0);
        }
    }

    TempDir dir;
    std::vector<std::string> choices;
};

} // namespace

TEST_F(Soak, RandomPlayKeepsTheGameConsistent) {
    const uint64_t seed = envNumber("ZUV_SOAK_SEED", 20261218);
    const uint64_t events = envNumber("ZUV_SOAK_EVENTS", 20000);
    SCOPED_TRACE("ZUV_SOAK_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    auto pick = [&](uint64_t n) { return std::size_t(rng() % n); };

    showAndActivate(); // the start-up load: one of the folder's pictures
    const uint64_t cap = std::max<uint64_t>(envNumber("ZUV_SOAK_SECONDS", 120), 120);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(cap);
    QAction* levels[] = {w().mmLevel0, w().mmLevel1, w().mmLevel2, w().mmLevel3, w().mmLevel4};
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};

    uint64_t done = 0;
    for (; done < events && std::chrono::steady_clock::now() < deadline; ++done) {
        platform.tick += uint32_t(pick(3000));
        platform.answers = {kIdYes}; // a win always asks for another game
        chooser.answers.clear();
        const std::size_t kind = pick(100);
        if (kind < 70) {
            const int x = int(pick(uint64_t(std::max(w().Image1->width(), 1)) + 10)) - 5;
            const int y = int(pick(uint64_t(std::max(w().Image1->height(), 1)) + 10)) - 5;
            const Qt::MouseButton b = buttons[pick(3)];
            if (pick(10) == 0)
                QTest::mouseDClick(w().Image1, b, {}, QPoint(x, y));
            else
                QTest::mouseClick(w().Image1, b, {}, QPoint(x, y));
        } else if (kind < 80) {
            pressKey(Qt::Key_F4);
        } else if (kind < 85) {
            pressKey(Qt::Key_F1);
        } else if (kind < 90) {
            levels[pick(5)]->trigger();
        } else if (kind < 95) {
            // Browse: a good, broken or missing file, or a cancel.
            if (pick(4) != 0)
                chooser.answers = {choices[pick(choices.size())]};
            pressKey(Qt::Key_F3);
        } else {
            pressKey(Qt::Key_F2);
        }
        // The one-second timer fires between the player's actions.
        if (w().Timer1->isActive())
            w().Timer1Timer(w().Timer1);
        checkInvariants();
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after event " << done;
            return;
        }
    }
    EXPECT_GE(done, std::min<uint64_t>(events, 1000));
    std::size_t wins = 0;
    for (const auto& box : platform.boxes)
        wins += box.caption == QStringLiteral("Memória játék");
    std::cout << "soak: " << done << " of " << events << " events run"
              << (done < events ? " (stopped at the " + std::to_string(cap) + " s cap)" : "")
              << ", " << wins << " wins, " << platform.boxes.size() - wins << " error reports\n";
}
