// SPDX-License-Identifier: GPL-3.0-or-later
#include "Stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zuv {

namespace {

// The stretch rule along one axis: destination offset j of n takes source
// offset floor((2j + 1) × m / (2n)) of m, counted from `origin` and held
// inside 0 … limit − 1 (a block's shared line may lie one beyond the picture).
int32_t sourceOffset(int64_t j, int64_t n, int64_t m, int32_t origin, int32_t limit) {
    return int32_t(std::clamp<int64_t>(origin + (2 * j + 1) * m / (2 * n), 0, limit - 1));
}

int32_t sourceRow(int32_t y, const Rect& to, const Rect& from, int32_t limit) {
    return sourceOffset(y - to.top, int64_t(to.bottom) - to.top, int64_t(from.bottom) - from.top,
                        from.top, limit);
}

// The source columns of the destination columns [left, right) of `to`,
// worked out once for all the rows of a copy. They never decrease.
struct ColumnMap {
    std::vector<int32_t> columns;
    bool straight = true; // one run of consecutive columns: a row is a plain copy
};

ColumnMap mapColumns(int32_t left, int32_t right, const Rect& to, const Rect& from, int32_t limit) {
    ColumnMap map;
    map.columns.resize(std::size_t(right - left));
    const int64_t n = int64_t(to.right) - to.left, m = int64_t(from.right) - from.left;
    for (int32_t x = left; x < right; ++x) {
        const int32_t s = sourceOffset(x - to.left, n, m, from.left, limit);
        map.columns[std::size_t(x - left)] = s;
        map.straight = map.straight && s == map.columns.front() + (x - left);
    }
    return map;
}

// Columns [left, right) of row y from src to dst, where that is not empty.
void copyRowPart(Bitmap& dst, const Bitmap& src, int32_t y, int32_t left, int32_t right) {
    left = std::max(left, 0);
    if (left < right)
        std::memcpy(dst.row(y) + left, src.row(y) + left, std::size_t(right - left) * sizeof(Rgb));
}

// out[i] = in[columns[i]] for each of the n columns.
void sampleRow(Rgb* out, const Rgb* in, const int32_t* columns, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = in[columns[i]];
}

bool sameRow(const Rgb* a, const Rgb* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(Rgb)) == 0;
}

// True when own[i] equals shown[columns[i]] for every i; compared in chunks
// without an early exit, so the inner loop needs no branch a pixel.
bool sampledRowEquals(const Rgb* own, const Rgb* shown, const std::vector<int32_t>& columns) {
    for (std::size_t i = 0; i < columns.size(); i += 64) {
        const std::size_t end = std::min(columns.size(), i + 64);
        Rgb differs = 0;
        for (std::size_t k = i; k < end; ++k)
            differs |= own[k] ^ shown[columns[k]];
        if (differs != 0)
            return false;
    }
    return true;
}

} // namespace

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from) {
    const Rect clip = clipTo(to, dst.width(), dst.height());
    if (src.empty() || from.isEmpty() || to.isEmpty() || clip.isEmpty())
        return;
    const ColumnMap map = mapColumns(clip.left, clip.right, to, from, src.width());
    const std::size_t bytes = map.columns.size() * sizeof(Rgb);
    int32_t lastSource = -1;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const int32_t sy = sourceRow(y, to, from, src.height());
        Rgb* const out = dst.row(y) + clip.left;
        if (map.straight) {
            // memmove: a bitmap may be copied onto itself.
            std::memmove(out, src.row(sy) + map.columns.front(), bytes);
        } else if (sy == lastSource) {
            // Enlarging downwards repeats a source row, sampled on the row above.
            std::memcpy(out, dst.row(y - 1) + clip.left, bytes);
        } else {
            sampleRow(out, src.row(sy), map.columns.data(), map.columns.size());
        }
        lastSource = sy;
    }
}

bool stretchShowsSame(const Bitmap& src, const Rect& to, const Rect& from, const Rect& area) {
    const Rect a{std::max(area.left, to.left), std::max(area.top, to.top),
                 std::min(area.right, to.right), std::min(area.bottom, to.bottom)};
    if (a.isEmpty())
        return true;
    // Where src has no pixels there is no picture to show, its own or another's.
    if (!(clipTo(a, src.width(), src.height()) == a))
        return false;
    // An empty copy draws nothing, so it shows what is there already.
    if (from.isEmpty())
        return true;
    const ColumnMap map = mapColumns(a.left, a.right, to, from, src.width());
    const std::size_t cols = map.columns.size();
    const int32_t first = map.columns.front();
    const std::size_t sampled = std::size_t(map.columns.back() - first + 1);
    const Rgb* lastShown = nullptr;
    const Rgb* lastOwn = nullptr;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        const Rgb* const shown = src.row(sourceRow(y, to, from, src.height()));
        const Rgb* const own = src.row(y) + a.left;
        if (map.straight) {
            if (!sameRow(own, shown + first, cols))
                return false;
            continue;
        }
        // A row whose own pixels and sampled source row equal the last row's
        // compares as that one did: flat and striped areas cost a memcmp.
        if (lastOwn && sameRow(own, lastOwn, cols) &&
            (shown == lastShown || sameRow(shown + first, lastShown + first, sampled)))
            continue;
        if (!sampledRowEquals(own, shown, map.columns))
            return false;
        lastShown = shown;
        lastOwn = own;
    }
    return true;
}

void drawAt00(Bitmap& dst, const Bitmap& src) {
    const int32_t w = std::min(dst.width(), src.width());
    const int32_t h = std::min(dst.height(), src.height());
    if (w <= 0 || h <= 0)
        return;
    if (dst.width() == src.width()) {
        std::memcpy(dst.data(), src.data(), std::size_t(h) * src.bytesPerLine());
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst.row(y), src.row(y), std::size_t(w) * sizeof(Rgb));
}

void drawAt00Outside(Bitmap& dst, const Bitmap& src, std::span<const Rect> holes) {
    const int32_t w = std::min(dst.width(), src.width());
    const int32_t h = std::min(dst.height(), src.height());
    std::vector<std::pair<int32_t, int32_t>> spans; // the holes' columns on one row
    for (int32_t y = 0; y < h; ++y) {
        spans.clear();
        for (const Rect& r : holes)
            if (r.top <= y && y < r.bottom && r.left < r.right)
                spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        int32_t x = 0; // the row is done up to here
        for (const auto& [left, right] : spans) {
            copyRowPart(dst, src, y, x, std::min(left, w));
            x = std::max(x, right);
        }
        copyRowPart(dst, src, y, x, w);
    }
}

} // namespace zuv
