// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv {

namespace {

// Pixel-mapping rule of the stretch copy: destination pixel j of n takes the
// source pixel whose span holds the centre of j, that is source offset
// floor((2j + 1) × m / (2n)) for a source extent of m. Equal extents map each
// pixel to itself. A source coordinate outside the source bitmap (a block's
// shared line one beyond the picture's edge) takes the nearest edge pixel.
// From j on, next() steps to j + 1, j + 2 … without a division each: the
// numerator (2j + 1) × m grows by 2m a step.
class CoordinateSteps {
public:
    CoordinateSteps() = default;
    CoordinateSteps(int64_t j, int64_t n, int64_t m, int32_t origin, int32_t limit)
        : quotient_((2 * j + 1) * m / (2 * n)), remainder_((2 * j + 1) * m % (2 * n)),
          stepQuotient_(m / n), stepRemainder_(2 * (m % n)), divisor_(2 * n), origin_(origin),
          limit_(limit) {}

    int32_t value() const {
        return static_cast<int32_t>(std::clamp<int64_t>(origin_ + quotient_, 0, limit_ - 1));
    }
    void next() {
        quotient_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++quotient_;
        }
    }

private:
    int64_t quotient_ = 0, remainder_ = 0, stepQuotient_ = 0, stepRemainder_ = 0, divisor_ = 1;
    int32_t origin_ = 0, limit_ = 1;
};

// The rule for pixel j alone.
inline int32_t mapCoordinate(int64_t j, int64_t n, int64_t m, int32_t origin, int32_t limit) {
    return CoordinateSteps(j, n, m, origin, limit).value();
}

Rect clipTo(const Rect& r, const Bitmap& b) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, b.width()),
                std::min(r.bottom, b.height())};
}

// A job made ready for the row loop: its clipped destination, its vertical
// mapping and where its column map and row buffer lie in the shared stores.
struct Prepared {
    Rect clip;
    int64_t dh = 0, sh = 0;
    int32_t toTop = 0, fromTop = 0;
    std::size_t columns = 0; // offset into the column store
    std::size_t line = 0;    // offset into the row buffer store
    // The columns are one run of consecutive source columns, from
    // firstColumn on: a row is a plain copy, and the job has no column map.
    bool straight = false;
    int32_t firstColumn = 0;
    // Enlarging downwards: source rows repeat, so a row is sampled once into
    // the job's own buffer and copied from there for each repeat. (Reading it
    // back from the row above would pick up what a later job put there.)
    bool repeats = false;
    int32_t lastSource = -1;
};

void sampleRowPlain(Rgb* out, const Rgb* in, const int32_t* columns, int32_t n, int32_t) {
    for (int32_t i = 0; i < n; ++i)
        out[i] = in[columns[i]];
}

#if defined(__x86_64__)
// Sixteen pixels at a time. The column map never decreases, so sixteen
// neighbouring columns of an enlarging copy lie within one or two 16-pixel
// loads, and those of a copy shrinking by up to four within four, and
// permutes pick them; wider spans gather. A gather of sixteen costs as much
// as four loads and their permutes several times over: with it, the groups
// of a side-10 shuffle that shrink by two to four (one in twelve) took a
// quarter of the sampling's time. `limit` is the source row's width: loads
// stay inside the row.
__attribute__((target("avx512f"))) void
sampleRowAvx512(Rgb* out, const Rgb* in, const int32_t* columns, int32_t n, int32_t limit) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const int32_t base = columns[i];
        const int32_t span = columns[i + 15] - base;
        const __m512i at = _mm512_loadu_si512(columns + i);
        const __m512i offset = _mm512_sub_epi32(at, _mm512_set1_epi32(base));
        // The masked forms with every lane on: the plain ones start from an
        // "undefined" register that GCC 12 warns about.
        const __m512i none = _mm512_setzero_si512();
        __m512i pixels;
        if (span < 16 && base + 16 <= limit)
            pixels =
                _mm512_mask_permutexvar_epi32(none, 0xFFFF, offset, _mm512_loadu_si512(in + base));
        else if (span < 32 && base + 32 <= limit)
            pixels = _mm512_permutex2var_epi32(_mm512_loadu_si512(in + base), offset,
                                               _mm512_loadu_si512(in + base + 16));
        else if (span < 64 && base + 64 <= limit) {
            // Offsets 0 … 31 come from the first pair of loads, 32 … 63 from
            // the second; a two-table permute reads only the low five bits.
            const __m512i low = _mm512_permutex2var_epi32(_mm512_loadu_si512(in + base), offset,
                                                          _mm512_loadu_si512(in + base + 16));
            const __m512i high = _mm512_permutex2var_epi32(
                _mm512_loadu_si512(in + base + 32), offset, _mm512_loadu_si512(in + base + 48));
            const __mmask16 fromHigh = _mm512_test_epi32_mask(offset, _mm512_set1_epi32(32));
            pixels = _mm512_mask_mov_epi32(low, fromHigh, high);
        } else
            pixels = _mm512_mask_i32gather_epi32(none, 0xFFFF, at, in, 4);
        _mm512_storeu_si512(out + i, pixels);
    }
    sampleRowPlain(out + i, in, columns + i, n - i, limit);
}
#endif

using SampleRow = void (*)(Rgb*, const Rgb*, const int32_t*, int32_t, int32_t);

SampleRow chooseSampleRow() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f"))
        return sampleRowAvx512;
#endif
    return sampleRowPlain;
}

// The sampling this processor does best, chosen on first use.
SampleRow sampleRow() {
    static const SampleRow sample = chooseSampleRow();
    return sample;
}

// Copies n pixels between rows that don't overlap. The pieces of a board's
// rows are a few dozen to a few hundred pixels of every length, and the C
// library's copy picks its way by the length on every call. With one loop
// for all of them the copies of a 1-megapixel shuffle of 1 × 1 blocks took
// 0.7 of their time on their own, and the whole shuffle 0.9.
void copyPixelsPlain(Rgb* out, const Rgb* in, int32_t n) {
    std::memcpy(out, in, std::size_t(n) * sizeof(Rgb));
}

#if defined(__x86_64__)
__attribute__((target("avx512f"))) void copyPixelsAvx512(Rgb* out, const Rgb* in, int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(out + i, _mm512_loadu_si512(in + i));
    if (i < n) {
        const auto rest = __mmask16((1u << (n - i)) - 1);
        _mm512_mask_storeu_epi32(out + i, rest, _mm512_maskz_loadu_epi32(rest, in + i));
    }
}
#endif

// A way of copying n pixels of a row.
using CopyPixels = void (*)(Rgb*, const Rgb*, int32_t);

CopyPixels chooseCopyPixels() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f"))
        return copyPixelsAvx512;
#endif
    return copyPixelsPlain;
}

// The plain copy this processor does best, chosen on first use.
CopyPixels copyPixels() {
    static const CopyPixels copy = chooseCopyPixels();
    return copy;
}

// For a bitmap copied onto itself.
void movePixels(Rgb* out, const Rgb* in, int32_t n) {
    std::memmove(out, in, std::size_t(n) * sizeof(Rgb));
}

// A batch that writes this much goes past the inner caches: it would only
// push out what they hold, and writing whole lines without reading them
// first saves a third of the memory traffic. Ordinary stores read each line
// in before they write it, and a block's rows are a few hundred pixels, too
// short for the C library's own copy to write past the caches. Streamed
// from here on, and with its rows written once, left to right, a 6-megapixel
// shuffle of 1 × 1 blocks (24 MB) takes 0.85 of the time it took before.
constexpr std::size_t kStreamingBytes = std::size_t(8) << 20;

#if defined(__SSE2__)
// Copies n pixels with non-temporal stores for the whole 64-byte lines of
// `out`, ordinary ones for the partial lines at either end.
void streamRowSse2(Rgb* out, const Rgb* in, int32_t n) {
    const auto at = reinterpret_cast<std::uintptr_t>(out);
    const int32_t head = std::min<int32_t>(n, int32_t(((64 - (at & 63)) & 63) / sizeof(Rgb)));
    std::memcpy(out, in, std::size_t(head) * sizeof(Rgb));
    int32_t i = head;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; k += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + k)));
    std::memcpy(out + i, in + i, std::size_t(n - i) * sizeof(Rgb));
}

#if defined(__x86_64__)
// The same with one store a line, as the C library's own large copies make.
__attribute__((target("avx512f"))) void streamRowAvx512(Rgb* out, const Rgb* in, int32_t n) {
    const auto at = reinterpret_cast<std::uintptr_t>(out);
    const int32_t head = std::min<int32_t>(n, int32_t(((64 - (at & 63)) & 63) / sizeof(Rgb)));
    std::memcpy(out, in, std::size_t(head) * sizeof(Rgb));
    int32_t i = head;
    for (; i + 16 <= n; i += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), _mm512_loadu_si512(in + i));
    std::memcpy(out + i, in + i, std::size_t(n - i) * sizeof(Rgb));
}
#endif

CopyPixels chooseStreamRow() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f"))
        return streamRowAvx512;
#endif
    return streamRowSse2;
}
constexpr bool kCanStream = true;
#else
CopyPixels chooseStreamRow() {
    return copyPixelsPlain;
}
constexpr bool kCanStream = false;
#endif

// The same for the copy that writes past the caches.
CopyPixels streamRow() {
    static const CopyPixels stream = chooseStreamRow();
    return stream;
}

// stretchCopies, and with `whole` drawAt00ThenStretchCopies, for both.
void stretchCopiesOver(Bitmap& dst, const Bitmap& src, std::span<const StretchJob> jobs,
                       bool whole) {
    if (src.empty())
        return;
    std::vector<Prepared> prepared;
    prepared.reserve(jobs.size());
    std::vector<int32_t> columns; // every job's column map, worked out once for all its rows
    std::size_t lineCount = 0;
    for (const StretchJob& job : jobs) {
        const Rect& to = job.to;
        const Rect& from = job.from;
        const int64_t dw = int64_t(to.right) - to.left, sw = int64_t(from.right) - from.left;
        Prepared p;
        p.dh = int64_t(to.bottom) - to.top;
        p.sh = int64_t(from.bottom) - from.top;
        if (dw <= 0 || p.dh <= 0 || sw <= 0 || p.sh <= 0)
            continue;
        p.clip = clipTo(to, dst);
        if (p.clip.isEmpty())
            continue;
        p.toTop = to.top;
        p.fromTop = from.top;
        const int32_t cols = p.clip.right - p.clip.left;
        p.firstColumn = mapCoordinate(p.clip.left - to.left, dw, sw, from.left, src.width());
        const int32_t lastColumn =
            mapCoordinate(p.clip.right - 1 - to.left, dw, sw, from.left, src.width());
        // Equal widths map to consecutive columns unless the edge clamp bites.
        p.straight = lastColumn - p.firstColumn == cols - 1 && (cols == 1 || sw == dw);
        if (!p.straight) {
            p.columns = columns.size();
            columns.resize(columns.size() + std::size_t(cols));
            int32_t* map = columns.data() + p.columns;
            CoordinateSteps column(p.clip.left - to.left, dw, sw, from.left, src.width());
            for (int32_t i = 0; i < cols; ++i, column.next())
                map[i] = column.value();
        }
        p.repeats = !p.straight && p.dh > p.sh;
        if (p.repeats) {
            p.line = lineCount;
            lineCount += std::size_t(cols);
        }
        prepared.push_back(p);
    }
    // The whole picture under the jobs: src's pixels at the same place,
    // copied only where no job of the row writes.
    const int32_t wholeRight = whole ? std::min(dst.width(), src.width()) : 0;
    const int32_t wholeBottom = whole ? std::min(dst.height(), src.height()) : 0;
    whole = wholeRight > 0 && wholeBottom > 0;
    if (prepared.empty() && !whole)
        return;
    const auto lines = std::make_unique_for_overwrite<Rgb[]>(lineCount);

    std::size_t written =
        whole ? std::size_t(wholeRight) * std::size_t(wholeBottom) * sizeof(Rgb) : 0;
    std::size_t widest = 0;
    for (const Prepared& p : prepared) {
        const std::size_t cols = std::size_t(p.clip.right - p.clip.left);
        written += cols * std::size_t(p.clip.bottom - p.clip.top) * sizeof(Rgb);
        widest = std::max(widest, cols);
    }
    const bool apart = &src != &dst;
    const bool streaming = kCanStream && apart && written >= kStreamingBytes;
    // Where rows are streamed, a sampled row is put together here first.
    const auto row = std::make_unique_for_overwrite<Rgb[]>(streaming ? widest : 0);

    const SampleRow sample = sampleRow();
    const CopyPixels stream = streamRow();
    const CopyPixels copy = streaming ? stream : apart ? copyPixels() : movePixels;
    // Columns [left, right) of row y of a job whose columns are mapped,
    // from its source row sy. (A straight job's row is a plain copy.)
    auto sampleJobRow = [&](Prepared& p, int32_t y, int32_t sy, int32_t left, int32_t right) {
        const int32_t skip = left - p.clip.left, cols = right - left;
        const int32_t* map = columns.data() + p.columns;
        Rgb* out = dst.row(y) + left;
        if (!p.repeats) {
            if (streaming) {
                sample(row.get(), src.row(sy), map + skip, cols, src.width());
                stream(out, row.get(), cols);
            } else {
                sample(out, src.row(sy), map + skip, cols, src.width());
            }
        } else {
            Rgb* line = lines.get() + p.line;
            if (sy != p.lastSource) {
                sample(line, src.row(sy), map, p.clip.right - p.clip.left, src.width());
                p.lastSource = sy;
            }
            copy(out, line + skip, cols);
        }
    };

    // Bands of rows in which the same jobs are at work.
    std::vector<int32_t> edges;
    edges.reserve(prepared.size() * 2 + 2);
    for (const Prepared& p : prepared) {
        edges.push_back(p.clip.top);
        edges.push_back(p.clip.bottom);
    }
    if (whole) {
        edges.push_back(0);
        edges.push_back(wholeBottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The jobs at work in a band, in their order: each band takes those that
    // begin at its top and drops those that ended above it.
    std::vector<Prepared*> byTop(prepared.size());
    for (std::size_t k = 0; k < prepared.size(); ++k)
        byTop[k] = &prepared[k];
    std::stable_sort(byTop.begin(), byTop.end(), [](const Prepared* a, const Prepared* b) {
        return a->clip.top < b->clip.top;
    });
    auto nextToBegin = byTop.begin();
    std::vector<Prepared*> active;
    active.reserve(prepared.size());
    // What a band's rows are made of: the columns [left, right) of a job's
    // row, or of the whole picture where the job is null.
    struct Piece {
        int32_t left, right;
        Prepared* job;
        CoordinateSteps rows{}; // the job's source row for each row of the band
        // A row that is a plain copy (no job, or a straight one) starts here
        // in its source row.
        int32_t column = 0;
        bool plain = false;
    };
    std::vector<Piece> pieces;
    std::vector<int32_t> cuts;
    std::vector<int32_t> owner; // per stretch between two cuts: the job that has it, or -1
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int32_t top = edges[e], bottom = edges[e + 1];
        std::erase_if(active, [top](const Prepared* p) { return p->clip.bottom <= top; });
        const std::size_t going = active.size();
        for (; nextToBegin != byTop.end() && (*nextToBegin)->clip.top == top; ++nextToBegin)
            active.push_back(*nextToBegin);
        std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(going), active.end());
        pieces.clear();
        if (apart) {
            // Where jobs overlap the later one's pixels stay: each column
            // goes to the last job over it, or to the picture where no job
            // is, and the row is written once, left to right.
            const bool picture = whole && top < wholeBottom;
            cuts.clear();
            for (const Prepared* p : active) {
                cuts.push_back(p->clip.left);
                cuts.push_back(p->clip.right);
            }
            if (picture) {
                cuts.push_back(0);
                cuts.push_back(wholeRight);
            }
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            owner.assign(cuts.empty() ? 0 : cuts.size() - 1, -1);
            for (std::size_t k = 0; k < active.size(); ++k) {
                const auto from = std::lower_bound(cuts.begin(), cuts.end(), active[k]->clip.left);
                const auto to = std::lower_bound(from, cuts.end(), active[k]->clip.right);
                std::fill(owner.begin() + (from - cuts.begin()),
                          owner.begin() + (to - cuts.begin()), int32_t(k));
            }
            for (std::size_t i = 0; i < owner.size(); ++i) {
                const int32_t left = cuts[i], right = cuts[i + 1];
                Prepared* job = owner[i] >= 0 ? active[std::size_t(owner[i])] : nullptr;
                if (!job && !(picture && right <= wholeRight))
                    continue;
                if (!pieces.empty() && pieces.back().job == job && pieces.back().right == left)
                    pieces.back().right = right;
                else
                    pieces.push_back(Piece{left, right, job});
            }
        } else {
            // Onto itself: the jobs whole and in their order, since a later
            // one may read what an earlier one wrote.
            for (Prepared* p : active)
                pieces.push_back(Piece{p->clip.left, p->clip.right, p});
        }
        for (Piece& piece : pieces) {
            const Prepared* p = piece.job;
            // The picture under the jobs reads row y for row y.
            piece.rows = p ? CoordinateSteps(top - p->toTop, p->dh, p->sh, p->fromTop, src.height())
                           : CoordinateSteps(top, 1, 1, 0, src.height());
            piece.plain = !p || p->straight;
            piece.column = p ? p->firstColumn + piece.left - p->clip.left : piece.left;
        }
        for (int32_t y = top; y < bottom; ++y) {
            Rgb* const out = dst.row(y);
            for (Piece& piece : pieces) {
                const int32_t sy = piece.rows.value();
                piece.rows.next();
                if (piece.plain)
                    copy(out + piece.left, src.row(sy) + piece.column, piece.right - piece.left);
                else
                    sampleJobRow(*piece.job, y, sy, piece.left, piece.right);
            }
        }
    }
#if defined(__SSE2__)
    if (streaming)
        _mm_sfence(); // the streamed lines are visible before anything reads them
#endif
}

} // namespace

void stretchCopies(Bitmap& dst, const Bitmap& src, std::span<const StretchJob> jobs) {
    stretchCopiesOver(dst, src, jobs, false);
}

void drawAt00ThenStretchCopies(Bitmap& dst, const Bitmap& src, std::span<const StretchJob> jobs) {
    // A bitmap drawn onto itself stays as it is.
    stretchCopiesOver(dst, src, jobs, &src != &dst);
}

void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from) {
    const StretchJob job{to, from};
    stretchCopies(dst, src, std::span<const StretchJob>(&job, 1));
}

bool stretchShowsSame(const Bitmap& src, const Rect& to, const Rect& from, const Rect& area) {
    const Rect a{std::max(area.left, to.left), std::max(area.top, to.top),
                 std::min(area.right, to.right), std::min(area.bottom, to.bottom)};
    if (a.isEmpty())
        return true;
    // Where src has no pixels there is no picture to show, its own or another's.
    if (!(clipTo(a, src) == a))
        return false;
    const int64_t dw = int64_t(to.right) - to.left, sw = int64_t(from.right) - from.left;
    const int64_t dh = int64_t(to.bottom) - to.top, sh = int64_t(from.bottom) - from.top;
    // An empty copy draws nothing, so it shows what is there already.
    if (sw <= 0 || sh <= 0)
        return true;
    const int32_t cols = a.right - a.left;
    const int32_t first = mapCoordinate(a.left - to.left, dw, sw, from.left, src.width());
    const int32_t last = mapCoordinate(a.right - 1 - to.left, dw, sw, from.left, src.width());
    const bool straight = last - first == cols - 1 && (cols == 1 || sw == dw);
    std::vector<int32_t> map;
    if (!straight) {
        map.resize(std::size_t(cols));
        for (int32_t x = a.left; x < a.right; ++x)
            map[std::size_t(x - a.left)] =
                mapCoordinate(x - to.left, dw, sw, from.left, src.width());
    }
    const std::size_t sampled = std::size_t(std::max(first, last) - std::min(first, last) + 1);
    const Rgb* lastShown = nullptr;
    const Rgb* lastOwn = nullptr;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        const Rgb* shown = src.row(mapCoordinate(y - to.top, dh, sh, from.top, src.height()));
        const Rgb* own = src.row(y) + a.left;
        if (straight) {
            if (std::memcmp(own, shown + first, std::size_t(cols) * sizeof(Rgb)) != 0)
                return false;
            continue;
        }
        // A row whose own pixels and sampled source row equal the last row's
        // compares as that one did: flat and striped areas cost a memcmp.
        if (lastOwn && std::memcmp(own, lastOwn, std::size_t(cols) * sizeof(Rgb)) == 0 &&
            (shown == lastShown ||
             std::memcmp(shown + std::min(first, last), lastShown + std::min(first, last),
                         sampled * sizeof(Rgb)) == 0))
            continue;
        // In chunks without an early exit, so the loop needs no branch a pixel.
        for (int32_t i = 0; i < cols; i += 64) {
            const int32_t end = std::min(cols, i + 64);
            Rgb differs = 0;
            for (int32_t k = i; k < end; ++k)
                differs |= own[k] ^ shown[map[std::size_t(k)]];
            if (differs != 0)
                return false;
        }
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

Bitmap Canvas::assign(Bitmap picture) {
    Bitmap previous = std::exchange(bitmap_, std::move(picture));
    pen_ = kBlack;
    brush_ = BrushStyle::Solid;
    drawn(Rect{0, 0, bitmap_.width(), bitmap_.height()}, false);
    changed(Rect{0, 0, bitmap_.width(), bitmap_.height()});
    return previous;
}

void Canvas::drawn(const Rect& r, bool line) {
    if (onDrawn && !r.isEmpty())
        onDrawn(r, line);
}

void Canvas::changed(const Rect& r) {
    if (onChanged && !r.isEmpty())
        onChanged(r);
}

void Canvas::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top)
        return;
    const Rect whole = clipTo(Rect{left, top, right, bottom}, bitmap_);
    if (whole.isEmpty())
        return;

    if (brush_ == BrushStyle::Solid) {
        const Rect inside = clipTo(Rect{left + 1, top + 1, right - 1, bottom - 1}, bitmap_);
        // A rectangle one pixel wide has no inside; filling it would run backwards.
        if (!inside.isEmpty()) {
            for (int32_t y = inside.top; y < inside.bottom; ++y)
                std::fill(bitmap_.row(y) + inside.left, bitmap_.row(y) + inside.right, kWhite);
            drawn(inside, false);
        }
    }

    // Each line reports the span of pixels that it really changed: drawing
    // the outlines of a whole board again after a swap then asks for the
    // repaint of the two blocks only.
    const Rgb pen = pen_;
    auto hline = [&](int32_t y) {
        if (y < whole.top || y >= whole.bottom)
            return;
        drawn(Rect{whole.left, y, whole.right, y + 1}, true);
        Rgb* const begin = bitmap_.row(y) + whole.left;
        Rgb* const end = bitmap_.row(y) + whole.right;
        auto differs = [pen](Rgb p) { return p != pen; };
        Rgb* const first = std::find_if(begin, end, differs);
        if (first == end)
            return;
        Rgb* const last = std::find_if(std::make_reverse_iterator(end),
                                       std::make_reverse_iterator(first), differs)
                              .base();
        std::fill(first, last, pen);
        changed(Rect{whole.left + int32_t(first - begin), y, whole.left + int32_t(last - begin),
                     y + 1});
    };
    auto vline = [&](int32_t x) {
        if (x < whole.left || x >= whole.right)
            return;
        int32_t first = -1, last = -1;
        for (int32_t y = whole.top; y < whole.bottom; ++y) {
            Rgb& p = bitmap_.row(y)[x];
            if (p != pen) {
                p = pen;
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        drawn(Rect{x, whole.top, x + 1, whole.bottom}, true);
        if (first >= 0)
            changed(Rect{x, first, x + 1, last + 1});
    };
    hline(top);
    hline(bottom - 1);
    vline(left);
    vline(right - 1);
    if (brush_ == BrushStyle::Solid)
        changed(whole);
}

void Canvas::stretchFrom(const Rect& to, const Bitmap& src, const Rect& from) {
    const StretchJob job{to, from};
    stretchFrom(src, std::span<const StretchJob>(&job, 1));
}

void Canvas::stretchFrom(const Bitmap& src, std::span<const StretchJob> jobs) {
    stretchCopies(bitmap_, src, jobs);
    for (const StretchJob& job : jobs)
        if (job.from.right > job.from.left && job.from.bottom > job.from.top && !src.empty()) {
            drawn(clipTo(job.to, bitmap_), false);
            changed(clipTo(job.to, bitmap_));
        }
}

void Canvas::drawWhole(const Bitmap& src) {
    drawAt00(bitmap_, src);
    const Rect r{0, 0, std::min(bitmap_.width(), src.width()),
                 std::min(bitmap_.height(), src.height())};
    drawn(r, false);
    changed(r);
}

void Canvas::drawWholeThenStretchFrom(const Bitmap& src, std::span<const StretchJob> jobs) {
    drawAt00ThenStretchCopies(bitmap_, src, jobs);
    const Rect whole{0, 0, std::min(bitmap_.width(), src.width()),
                     std::min(bitmap_.height(), src.height())};
    drawn(whole, false);
    changed(whole);
    for (const StretchJob& job : jobs)
        if (job.from.right > job.from.left && job.from.bottom > job.from.top && !src.empty()) {
            drawn(clipTo(job.to, bitmap_), false);
            changed(clipTo(job.to, bitmap_));
        }
}

} // namespace zuv
