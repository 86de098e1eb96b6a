// SPDX-License-Identifier: GPL-3.0-or-later
#include "play/PictureId.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zuv {
namespace {

using test::TempDir;

std::string written(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string file = (dir.path() / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// A file changed in one byte, wherever it lies (in the eight-byte steps, in
// their top byte, in the tail, across the reads' 64 KiB pieces), is told
// apart from the original and from every other such change.
TEST(PictureId, OneChangedByteAnywhereChangesTheHash) {
    TempDir dir;
    std::string bytes(65536 + 13, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    const auto original = identifyPicture(written(dir, "a.jpg", bytes));
    ASSERT_TRUE(original);
    EXPECT_EQ(original->size, bytes.size());
    EXPECT_EQ(identifyPicture(written(dir, "b.jpg", bytes))->hash, original->hash);

    std::set<uint64_t> hashes{original->hash};
    for (const std::size_t at : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(65535),
                                 std::size_t(65536), bytes.size() - 1}) {
        for (const unsigned flip : {0x01u, 0x80u}) {
            std::string changed = bytes;
            changed[at] = char(uint8_t(changed[at]) ^ flip);
            const auto id = identifyPicture(written(dir, "c.jpg", changed));
            ASSERT_TRUE(id);
            EXPECT_TRUE(hashes.insert(id->hash).second) << "byte " << at << " ^ " << flip;
        }
    }
}

TEST(PictureId, PiecesOfWholeWordsHashAsTheWhole) {
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz!";
    const uint64_t whole = contentHash(bytes.data(), bytes.size());
    EXPECT_EQ(contentHash(bytes.data() + 16, bytes.size() - 16, contentHash(bytes.data(), 16)),
              whole);
    EXPECT_NE(contentHash(bytes.data(), bytes.size() - 1), whole);
}

TEST(PictureId, AFileThatCannotBeReadHasNone) {
    TempDir dir;
    EXPECT_FALSE(identifyPicture((dir.path() / "missing.jpg").string()));
    EXPECT_FALSE(identifyPicture(dir.path().string()));
}

} // namespace
} // namespace zuv
