// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReducedView.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ZUV_VIEW_SSE2 1
#endif

namespace zuv {

namespace {

using Path = ReducedView::Path;

// Each axis's weights add up to this much per view pixel: small enough that
// a pixel channel times the row weights stays within a signed 16-bit sum,
// which lets one SSE2 instruction weight two columns at once.
constexpr int32_t kWeight = 128;
constexpr int32_t kShift = 14; // log2(kWeight × kWeight)
constexpr int32_t kOpaque = 255 << kShift;
constexpr int32_t kRound = 1 << (kShift - 1);

using LineRecords = std::vector<std::pair<int32_t, Rgb>>;
using Sums = std::array<int32_t, 4>;

#ifdef ZUV_VIEW_SSE2
constexpr Path kPaths[] = {Path::Plain, Path::Sse2};
std::atomic<Path> defaultPath_{Path::Sse2};
#else
constexpr Path kPaths[] = {Path::Plain};
std::atomic<Path> defaultPath_{Path::Plain};
#endif

// acc[x] (four 16-bit channels) gets w times canvas pixel x, a line pixel
// counting as nothing; `records` (for a row whose centre lies in the view
// row) collects the line pixels. Without kMasked there are none, and no
// mask is read.
template <bool kFirst, bool kMasked>
void accumulatePlain(int16_t* acc, const Rgb* row, const uint8_t* mask, int32_t n, int16_t w,
                     LineRecords* records, int32_t x0) {
    for (int32_t x = 0; x < n; ++x) {
        const bool line = kMasked && mask[x];
        const Rgb p = line ? 0 : row[x];
        if (line && records)
            records->emplace_back(x0 + x, row[x]);
        int16_t* a = acc + 4 * std::size_t(x);
        for (int c = 0; c < 4; ++c) {
            const auto v = int16_t(((p >> (8 * c)) & 0xFF) * uint32_t(w));
            a[c] = kFirst ? v : int16_t(a[c] + v);
        }
    }
}

// Column k's sums times weight k, over the cn columns from acc on.
Sums weighPlain(const int16_t* acc, const int16_t* wt, int32_t cn) {
    Sums s{};
    for (int32_t k = 0; k < cn; ++k)
        for (std::size_t c = 0; c < 4; ++c)
            s[c] += int32_t(acc[4 * std::size_t(k) + c]) * wt[k];
    return s;
}

#ifdef ZUV_VIEW_SSE2
// The same, four pixels at a time.
template <bool kFirst, bool kMasked>
void accumulateSse2(int16_t* acc, const Rgb* row, const uint8_t* mask, int32_t n, int16_t w,
                    LineRecords* records, int32_t x0) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(w);
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        uint32_t m = 0;
        if constexpr (kMasked)
            std::memcpy(&m, mask + x, sizeof m);
        if (m != 0) {
            __m128i lanes = _mm_cvtsi32_si128(int(m));
            lanes = _mm_unpacklo_epi8(lanes, lanes);
            lanes = _mm_unpacklo_epi16(lanes, lanes);
            px = _mm_and_si128(px, _mm_cmpeq_epi32(lanes, zero));
            if (records)
                for (int32_t k = 0; k < 4; ++k)
                    if (mask[x + k])
                        records->emplace_back(x0 + x + k, row[x + k]);
        }
        const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), weight);
        const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), weight);
        auto* a = reinterpret_cast<__m128i*>(acc + 4 * std::size_t(x));
        if constexpr (kFirst) {
            _mm_storeu_si128(a, lo);
            _mm_storeu_si128(a + 1, hi);
        } else {
            _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), lo));
            _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), hi));
        }
    }
    accumulatePlain<kFirst, kMasked>(acc + 4 * std::size_t(x), row + x,
                                     kMasked ? mask + x : nullptr, n - x, w, records, x0 + x);
}

// Two columns per multiply-add; a pair reads one column beyond an odd
// count, with weight 0.
__m128i weighSse2(const int16_t* acc, const int16_t* wt, int32_t cn) {
    __m128i sum = _mm_setzero_si128();
    for (int32_t k = 0; k < cn; k += 2) {
        const uint32_t w0 = uint16_t(wt[k]);
        const uint32_t w1 = k + 1 < cn ? uint16_t(wt[k + 1]) : 0;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 4 * std::size_t(k)));
        v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(v, _mm_set1_epi32(int(w0 | (w1 << 16)))));
    }
    return sum;
}
#endif

template <bool kFirst, bool kMasked>
void accumulateOn(Path path, int16_t* acc, const Rgb* row, const uint8_t* mask, int32_t n,
                  int16_t w, LineRecords* records, int32_t x0) {
#ifdef ZUV_VIEW_SSE2
    if (path == Path::Sse2)
        return accumulateSse2<kFirst, kMasked>(acc, row, mask, n, w, records, x0);
#endif
    (void)path;
    accumulatePlain<kFirst, kMasked>(acc, row, mask, n, w, records, x0);
}

void accumulateRow(Path path, bool first, int16_t* acc, const Rgb* row, const uint8_t* mask,
                   int32_t n, int16_t w, LineRecords* records, int32_t x0) {
    if (first && mask)
        accumulateOn<true, true>(path, acc, row, mask, n, w, records, x0);
    else if (first)
        accumulateOn<true, false>(path, acc, row, mask, n, w, records, x0);
    else if (mask)
        accumulateOn<false, true>(path, acc, row, mask, n, w, records, x0);
    else
        accumulateOn<false, false>(path, acc, row, mask, n, w, records, x0);
}

// The sums of a view pixel; true with the pixel itself in `out` where
// nothing but picture pixels lie under it (nearly every pixel).
template <Path kPath>
bool weigh(const int16_t* acc, const int16_t* wt, int32_t cn, Sums& s, Rgb& out) {
#ifdef ZUV_VIEW_SSE2
    if constexpr (kPath == Path::Sse2) {
        const __m128i sum = weighSse2(acc, wt, cn);
        if (_mm_cvtsi128_si32(_mm_shuffle_epi32(sum, 0xFF)) == kOpaque) {
            __m128i v = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kRound)), kShift);
            v = _mm_packs_epi32(v, v);
            out = Rgb(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
            return true;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.data()), sum);
        return false;
    }
#endif
    s = weighPlain(acc, wt, cn);
    if (s[3] != kOpaque)
        return false;
    out = 0;
    for (std::size_t i = 0; i < 4; ++i)
        out |= uint32_t(std::min(255, (s[i] + kRound) >> kShift)) << (8 * i);
    return true;
}

// Runs work(0 … count − 1) on up to `threads` threads of its own and
// returns when every call has returned. The caller only waits, so that the
// work's threads are all alike (and ThreadSanitizer checks them apart from
// the caller's Qt frames).
template <typename Work> void shareOut(std::size_t count, int threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t n = std::min(count, std::size_t(std::max(threads, 1)));
    helpers.reserve(n);
    try {
        for (std::size_t t = 0; t < n; ++t)
            helpers.emplace_back(take);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are do the rest.
    }
    if (helpers.empty())
        take();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace

std::span<const Path> ReducedView::paths() {
    return kPaths;
}

Path ReducedView::defaultPath() {
    return defaultPath_.load();
}

void ReducedView::setDefaultPath(Path path) {
    if (std::find(std::begin(kPaths), std::end(kPaths), path) != std::end(kPaths))
        defaultPath_ = path;
}

void ReducedView::Axis::build(int32_t sourceSize, int32_t viewSize) {
    source = sourceSize;
    view = viewSize;
    first.assign(std::size_t(view), 0);
    count.assign(std::size_t(view), 0);
    offset.assign(std::size_t(view), 0);
    weight.clear();
    weight.reserve(std::size_t(source) + std::size_t(view));
    const int64_t n = source, v = view;
    for (int64_t j = 0; j < v; ++j) {
        // View pixel j covers [j·n, (j+1)·n) and source pixel i [i·v, (i+1)·v),
        // in units of 1/v source pixel; a weight is the share of the cover,
        // rounded on the running sum so that the shares add up exactly.
        const int64_t a = j * n, b = (j + 1) * n;
        const int64_t i0 = a / v, i1 = (b + v - 1) / v;
        auto share = [&](int64_t t) { return ((t - a) * kWeight + n / 2) / n; };
        first[std::size_t(j)] = int32_t(i0);
        count[std::size_t(j)] = int32_t(i1 - i0);
        offset[std::size_t(j)] = int32_t(weight.size());
        for (int64_t i = i0; i < i1; ++i)
            weight.push_back(int16_t(share(std::min(b, (i + 1) * v)) - share(std::max(a, i * v))));
    }
}

void ReducedView::setSizes(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                           int32_t viewHeight) {
    columns_.build(pictureWidth, viewWidth);
    rows_.build(pictureHeight, viewHeight);
    // Not filled: every pixel is worked out before the view shows (the
    // control marks all of a new view stale), and a refit comes often.
    if (view_.width() != viewWidth || view_.height() != viewHeight)
        view_ = Bitmap::uninitialised(viewWidth, viewHeight);
}

Rect ReducedView::viewRectOf(const Rect& r) const {
    const auto low = [](int64_t p, const Axis& a) {
        return int32_t(std::clamp<int64_t>(p * a.view / a.source, 0, a.view));
    };
    const auto high = [](int64_t p, const Axis& a) {
        return int32_t(std::clamp<int64_t>((p * a.view + a.source - 1) / a.source, 0, a.view));
    };
    return Rect{low(r.left, columns_), low(r.top, rows_), high(r.right, columns_),
                high(r.bottom, rows_)};
}

std::vector<Rect> ReducedView::disjoint(std::span<const Rect> rects) {
    // Strips between every top and bottom; in each, the runs of columns
    // that some rectangle covers; a strip with the same runs as the one
    // above it joins it.
    std::vector<int32_t> edges;
    for (const Rect& r : rects)
        if (!r.isEmpty())
            edges.insert(edges.end(), {r.top, r.bottom});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Rect> out, above, runs;
    std::vector<std::pair<int32_t, int32_t>> spans;
    const auto sameColumns = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.right == b.right;
    };
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        spans.clear();
        for (const Rect& r : rects)
            if (!r.isEmpty() && r.top <= top && bottom <= r.bottom)
                spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        runs.clear();
        for (const auto& [l, r] : spans) {
            if (!runs.empty() && l <= runs.back().right)
                runs.back().right = std::max(runs.back().right, r);
            else
                runs.push_back(Rect{l, top, r, bottom});
        }
        if (!runs.empty() && runs.size() == above.size() &&
            std::equal(runs.begin(), runs.end(), above.begin(), sameColumns)) {
            for (Rect& a : above)
                a.bottom = bottom;
            continue;
        }
        out.insert(out.end(), above.begin(), above.end());
        above = runs;
    }
    out.insert(out.end(), above.begin(), above.end());
    return out;
}

void ReducedView::refresh(const Bitmap& canvas, const uint8_t* lines, const Rect& viewRect,
                          int threads) {
    refresh(canvas, lines, std::span<const Rect>(&viewRect, 1), threads);
}

void ReducedView::refresh(const Bitmap& canvas, const uint8_t* lines,
                          std::span<const Rect> viewRects, int threads) {
    if (canvas.width() != columns_.source || canvas.height() != rows_.source)
        return;
    struct Band {
        Rect rect;
        int32_t top, bottom;
    };
    std::vector<Rect> clipped;
    for (const Rect& v : viewRects)
        clipped.push_back(Rect{std::max(v.left, 0), std::max(v.top, 0),
                               std::min(v.right, view_.width()),
                               std::min(v.bottom, view_.height())});
    // Every view pixel in one rectangle only: two threads never write the
    // same pixel, and none is worked out twice.
    const std::vector<Rect> rects = disjoint(clipped);
    int64_t total = 0;
    for (const Rect& r : rects)
        total += int64_t(r.right - r.left) * (r.bottom - r.top);
    // In canvas pixels, what the rectangles stand for.
    const int64_t pixels =
        total * int64_t(canvas.pixelCount()) / std::max<int64_t>(1, int64_t(view_.pixelCount()));
    // Below kThreadedPixels the calling thread does it all.
    if (pixels < int64_t(kThreadedPixels) || threads <= 1) {
        for (const Rect& r : rects)
            refreshRows(canvas, lines, r, r.top, r.bottom);
        return;
    }
    // Bands of rows from every rectangle, about as many per rectangle as its
    // share of the work, all handed out at once.
    std::vector<Band> bands;
    for (const Rect& r : rects) {
        const int32_t rows = r.bottom - r.top;
        const int64_t area = int64_t(r.right - r.left) * rows;
        const int n = int(std::clamp<int64_t>((area * threads + total - 1) / total, 1, rows));
        for (int k = 0; k < n; ++k)
            bands.push_back(Band{r, r.top + int32_t(int64_t(rows) * k / n),
                                 r.top + int32_t(int64_t(rows) * (k + 1) / n)});
    }
    shareOut(bands.size(), threads, [&](std::size_t i) {
        refreshRows(canvas, lines, bands[i].rect, bands[i].top, bands[i].bottom);
    });
}

void ReducedView::accumulate(const Bitmap& canvas, const uint8_t* lines, int32_t j, int32_t sx0,
                             int32_t n, int16_t* acc, LineRecords& records) const {
    const std::size_t stride = std::size_t(canvas.width());
    const std::size_t rj = std::size_t(j);
    const int32_t y0 = rows_.first[rj], yn = rows_.count[rj];
    for (int32_t k = 0; k < yn; ++k) {
        const int32_t y = y0 + k;
        const int16_t w = rows_.weight[std::size_t(rows_.offset[rj] + k)];
        LineRecords* rec = rows_.centreOf(y) == j ? &records : nullptr;
        const uint8_t* mask = lines ? lines + std::size_t(y) * stride + std::size_t(sx0) : nullptr;
        accumulateRow(path_, k == 0, acc, canvas.row(y) + sx0, mask, n, w, rec, sx0);
    }
}

template <Path kPath>
void ReducedView::weighRow(const Bitmap& canvas, const int16_t* acc, int32_t sx0, int32_t j,
                           int32_t left, int32_t right, Rgb* out) const {
    const std::size_t rj = std::size_t(j);
    for (int32_t ox = left; ox < right; ++ox) {
        const std::size_t c = std::size_t(ox);
        const int32_t f = columns_.first[c] - sx0, cn = columns_.count[c];
        Sums s;
        if (weigh<kPath>(acc + 4 * std::size_t(f), columns_.weight.data() + columns_.offset[c], cn,
                         s, out[ox]))
            continue;
        if (s[3] == 0) {
            // Nothing but lines under it: the pixel at its centre.
            out[ox] = canvas.pixel(sx0 + f + cn / 2, rows_.first[rj] + rows_.count[rj] / 2);
        } else {
            const int32_t a = s[3];
            const auto channel = [&](std::size_t i) {
                return uint32_t(std::min(255, (s[i] * 255 + a / 2) / a)) << (8 * i);
            };
            out[ox] = 0xFF000000u | channel(0) | channel(1) | channel(2);
        }
    }
}

void ReducedView::refreshRows(const Bitmap& canvas, const uint8_t* lines, const Rect& r,
                              int32_t top, int32_t bottom) {
    const std::size_t last = std::size_t(r.right - 1);
    const int32_t sx0 = columns_.first[std::size_t(r.left)];
    const int32_t sx1 = columns_.first[last] + columns_.count[last];
    const int32_t n = sx1 - sx0;
    // Two spare entries: the column pairs read one beyond an odd count.
    std::vector<int16_t> acc(4 * (std::size_t(n) + 2), 0);
    LineRecords records;
    std::vector<uint8_t> lineShown(std::size_t(r.right - r.left), 0);
    std::vector<int32_t> shownAt;

    for (int32_t j = top; j < bottom; ++j) {
        records.clear();
        accumulate(canvas, lines, j, sx0, n, acc.data(), records);
        Rgb* out = view_.row(j);
        if (path_ == Path::Sse2)
            weighRow<Path::Sse2>(canvas, acc.data(), sx0, j, r.left, r.right, out);
        else
            weighRow<Path::Plain>(canvas, acc.data(), sx0, j, r.left, r.right, out);

        // The lines whose pixels' centres lie in this view row: a pick's
        // colour wins over the black outlines it meets.
        for (const auto& [x, colour] : records) {
            const int32_t ox = columns_.centreOf(x);
            if (ox < r.left || ox >= r.right)
                continue;
            uint8_t& shown = lineShown[std::size_t(ox - r.left)];
            if (!shown) {
                shown = 1;
                shownAt.push_back(ox);
                out[ox] = colour;
            } else if (colour != kBlack) {
                out[ox] = colour;
            }
        }
        for (int32_t ox : shownAt)
            lineShown[std::size_t(ox - r.left)] = 0;
        shownAt.clear();
    }
}

} // namespace zuv
