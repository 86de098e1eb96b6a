// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReducedView.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <utility>

namespace zuv {

namespace {

// Each axis's weights add up to this much per view pixel: small enough that
// a pixel channel times the row weights stays within a signed 16-bit sum,
// which lets one SSE2 instruction weight two columns at once.
constexpr int32_t kWeight = 128;
constexpr int32_t kShift = 14; // log2(kWeight × kWeight)
constexpr int32_t kOpaque = 255 << kShift;

// Below this many canvas pixels a refresh runs on the calling thread: waking
// the others would cost more than it saves.
constexpr int64_t kThreadedPixels = int64_t(1) << 20;

using LineRecords = std::vector<std::pair<int32_t, Rgb>>;

// acc[x] (four 16-bit channels) gets w times canvas pixel x, a line pixel
// counting as nothing; `records` (for a row whose centre lies in the view
// row) collects the line pixels. Without kMasked there are none, and no
// mask is read.
template <bool kFirst, bool kMasked>
void accumulateRow(int16_t* acc, const Rgb* row, const uint8_t* mask, int32_t n, int16_t w,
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
    for (; x < n; ++x) {
        const bool line = kMasked && mask[x];
        const Rgb p = line ? 0 : row[x];
        if (line && records)
            records->emplace_back(x0 + x, row[x]);
        for (int c = 0; c < 4; ++c) {
            const auto v = int16_t(((p >> (8 * c)) & 0xFF) * uint32_t(w));
            int16_t& a = acc[4 * std::size_t(x) + std::size_t(c)];
            a = kFirst ? v : int16_t(a + v);
        }
    }
}

QThreadPool& viewPool() {
    static QThreadPool pool;
    return pool;
}

} // namespace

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
    if (view_.width() != viewWidth || view_.height() != viewHeight)
        view_ = Bitmap::filled(viewWidth, viewHeight, kWhite);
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
    std::vector<Rect> rects;
    int64_t total = 0;
    for (const Rect& v : viewRects) {
        const Rect r{std::max(v.left, 0), std::max(v.top, 0), std::min(v.right, view_.width()),
                     std::min(v.bottom, view_.height())};
        if (r.isEmpty())
            continue;
        rects.push_back(r);
        total += int64_t(r.right - r.left) * (r.bottom - r.top);
    }
    // In canvas pixels, what the rectangles stand for.
    const int64_t pixels =
        total * int64_t(canvas.pixelCount()) / std::max<int64_t>(1, int64_t(view_.pixelCount()));
    if (pixels < kThreadedPixels || threads <= 1) {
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
    QThreadPool& pool = viewPool();
    if (pool.maxThreadCount() < threads)
        pool.setMaxThreadCount(threads);
    QtConcurrent::blockingMap(&pool, bands, [&](const Band& band) {
        refreshRows(canvas, lines, band.rect, band.top, band.bottom);
    });
}

void ReducedView::refreshRows(const Bitmap& canvas, const uint8_t* lines, const Rect& r,
                              int32_t top, int32_t bottom) {
    const std::size_t stride = std::size_t(canvas.width());
    const std::size_t last = std::size_t(r.right - 1);
    const int32_t sx0 = columns_.first[std::size_t(r.left)];
    const int32_t sx1 = columns_.first[last] + columns_.count[last];
    const int32_t n = sx1 - sx0;
    // Two spare entries: the column pairs read one beyond an odd count.
    std::vector<int16_t> acc(4 * (std::size_t(n) + 2), 0);
    LineRecords records;
    std::vector<uint8_t> lineShown(std::size_t(r.right - r.left), 0);
    std::vector<int32_t> shownAt;
    const __m128i round = _mm_set1_epi32(1 << (kShift - 1));

    for (int32_t j = top; j < bottom; ++j) {
        records.clear();
        const std::size_t rj = std::size_t(j);
        const int32_t y0 = rows_.first[rj], yn = rows_.count[rj];
        for (int32_t k = 0; k < yn; ++k) {
            const int32_t y = y0 + k;
            const int16_t w = rows_.weight[std::size_t(rows_.offset[rj] + k)];
            LineRecords* rec = rows_.centreOf(y) == j ? &records : nullptr;
            const Rgb* row = canvas.row(y) + sx0;
            if (!lines) {
                if (k == 0)
                    accumulateRow<true, false>(acc.data(), row, nullptr, n, w, rec, sx0);
                else
                    accumulateRow<false, false>(acc.data(), row, nullptr, n, w, rec, sx0);
                continue;
            }
            const uint8_t* mask = lines + std::size_t(y) * stride + std::size_t(sx0);
            if (k == 0)
                accumulateRow<true, true>(acc.data(), row, mask, n, w, rec, sx0);
            else
                accumulateRow<false, true>(acc.data(), row, mask, n, w, rec, sx0);
        }

        Rgb* out = view_.row(j);
        for (int32_t ox = r.left; ox < r.right; ++ox) {
            const std::size_t c = std::size_t(ox);
            const int32_t f = columns_.first[c] - sx0, cn = columns_.count[c];
            const int16_t* wt = columns_.weight.data() + columns_.offset[c];
            __m128i sum = _mm_setzero_si128();
            for (int32_t k = 0; k < cn; k += 2) {
                const uint32_t w0 = uint16_t(wt[k]);
                const uint32_t w1 = k + 1 < cn ? uint16_t(wt[k + 1]) : 0;
                __m128i v = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(acc.data() + 4 * std::size_t(f + k)));
                v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(v, _mm_set1_epi32(int(w0 | (w1 << 16)))));
            }
            alignas(16) int32_t s[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
            if (s[3] == kOpaque) {
                __m128i v = _mm_srai_epi32(_mm_add_epi32(sum, round), kShift);
                v = _mm_packs_epi32(v, v);
                v = _mm_packus_epi16(v, v);
                out[ox] = Rgb(_mm_cvtsi128_si32(v));
            } else if (s[3] == 0) {
                // Nothing but lines under it: the pixel at its centre.
                out[ox] = canvas.pixel(sx0 + f + cn / 2, y0 + yn / 2);
            } else {
                const int32_t a = s[3];
                const auto channel = [&](int i) {
                    return uint32_t(std::min(255, (s[i] * 255 + a / 2) / a)) << (8 * i);
                };
                out[ox] = 0xFF000000u | channel(0) | channel(1) | channel(2);
            }
        }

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
