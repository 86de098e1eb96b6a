// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/Clock.h"
#include "play/StatusTexts.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using zuv::clockText;
using zuv::elapsedSeconds;

// Hours are neither padded nor capped: 3725 is 3600 + 2 * 60 + 5, so 1:02:05, and the largest
// 32-bit value leaves 847 seconds after 596523 hours, which is 14:07.
TEST(ClockText, HoursOnlyWhenThereAreAnyAndTwoDigitMinutesAndSeconds) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},        {5, "00:05"},          {9, "00:09"},
        {10, "00:10"},       {59, "00:59"},         {60, "01:00"},
        {65, "01:05"},       {599, "09:59"},        {600, "10:00"},
        {3599, "59:59"},     {3600, "1:00:00"},     {3601, "1:00:01"},
        {3725, "1:02:05"},   {7199, "1:59:59"},     {36000, "10:00:00"},
        {86399, "23:59:59"}, {360000, "100:00:00"}, {2147483647, "596523:14:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockText(c.seconds), c.text) << c.seconds << " s";
}

// Rounds instead of cutting off: 1499 ms gives 1 and 1501 ms gives 2. Unsigned subtraction carries
// the difference across a wrap of the counter: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms, which
// rounds to 1.
TEST(ClockElapsed, RoundsMillisecondsToTheNearestSecond) {
    const struct {
        uint32_t start, now;
        int32_t seconds;
    } cases[] = {
        {1000, 1000, 0},
        {1000, 1499, 0},
        {5000, 6499, 1},
        {5000, 6501, 2},
        {7, 7 + 59600, 60},
        {7, 7 + 59400, 59},
        {1, 1 + 3725000, 3725},
        {100, 100 + 999, 1},
        // The tick counter wrapped between the start and now.
        {0xFFFFFF00u, 0x00000100u, 1},
        {0xFFFFFFFFu, 0x000003E7u, 1},
        {0xFFFF0000u, 0x0000C350u, 116}, // 65 536 + 50 000 ms, 115.5 s
    };
    // The function takes now first, while the table lists the start first.
    for (const auto& c : cases)
        EXPECT_EQ(elapsedSeconds(c.now, c.start), c.seconds) << c.start << " -> " << c.now;
    // Rounding happens before formatting, so 59.6 seconds shows as a full minute.
    EXPECT_EQ(clockText(elapsedSeconds(7 + 59600, 7)), "01:00");
}

TEST(StatusTexts, PanelsCarryTheirPrefixesWithBlanksOnBothSides) {
    EXPECT_EQ(zuv::timePanelText(0), " Eltelt id\u0151: 00:00");
    EXPECT_EQ(zuv::timePanelText(3725), " Eltelt id\u0151: 1:02:05");
    EXPECT_EQ(zuv::swapPanelText(0), " Cser\u00e9k sz\u00e1ma: 0");
    EXPECT_EQ(zuv::swapPanelText(1234), " Cser\u00e9k sz\u00e1ma: 1234");
    // These are C strings, so STREQ compares their characters; EQ would compare pointers.
    EXPECT_STREQ(zuv::kBrandLabel, "Quellmar");
    EXPECT_STREQ(zuv::kWinCaption, "Mem\u00f3ria j\u00e1t\u00e9k");
}

// The time stands in plain seconds here, 83 and not 01:23, and the blank before the second break
// is part of the text.
TEST(StatusTexts, WinMessageBreaksLinesWithSingleCarriageReturns) {
    const std::string text = zuv::winMessage(83, 17);
    EXPECT_EQ(text, "Gratul\u00e1lok!\rSiker\u00fclt megtal\u00e1lni a p\u00e1rokat \r"
                    "83 m\u00e1sodperc alatt 17 pr\u00f3b\u00e1val!\r\rJ\u00e1tszunk m\u00e9g "
                    "egyet?");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(zuv::winMessage(0, 0).find("\r0 m\u00e1sodperc alatt 0 pr\u00f3b\u00e1val!\r"),
              std::string::npos);
}

} // namespace
