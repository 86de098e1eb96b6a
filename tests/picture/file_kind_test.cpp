// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/FileKind.h"
#include "picture/PictureFormat.h"

#include <gtest/gtest.h>

using namespace zuv;

// Checks, by plain calls on name strings, that a picture's reader is chosen from the extension
// after the last dot, whatever its ASCII case, and that the helpers cut and fold names as
// expected.
TEST(FileKind, JpgJpegJpeAndJfifInAnyCaseAreReadAsJpeg) {
    const std::pair<const char*, bool> cases[] = {
        {"/a/b/photo.jpg", true},
        {"photo.JPG", true},
        {"photo.Jpg", true},
        {"/a/b.x/.jpg", true},
        {"photo.jpeg", true},
        {"photo.jpe", true},
        {"photo.JFIF", true},
        {"photo.jPeG", true},
        {"photo.jfi", false},
        {"photo.jpegs", false},
        {"photo.jp", false},
        {"/a/b.jpeg/photo", false},
        {"photo", false},
        {"/a/b.jpg/photo", false},
        {"photo.jpg.bmp", false},
        {"photo.bmp.jpg", true},
        {"photo.jpg ", false},
        {"", false},
        {"photo.\xc3\xa9jpg", false},
        {"photo.JPG\xc3\xa9", false},
    };
    // The false cases only rule out the JPEG reader; which other reader they get is not checked.
    for (const auto& [name, jpeg] : cases)
        EXPECT_EQ(formatOf(name).reader == PictureReader::Jpeg, jpeg) << name;
}

TEST(FileKind, ExtensionRunsFromTheLastDotOfTheName) {
    EXPECT_EQ(extensionOf("/x/y/a.b.c"), ".c");
    // A dot in a folder's name doesn't count, so the result is empty, unlike the lone dot "a."
    // gives.
    EXPECT_EQ(extensionOf("/x.y/a"), "");
    EXPECT_EQ(extensionOf("a."), ".");
    EXPECT_EQ(asciiUpper("kép.jpg"), "KéP.JPG"); // only a … z change
    EXPECT_EQ(asciiLower("KÉP.JPG"), "kÉp.jpg"); // only A … Z change
}
