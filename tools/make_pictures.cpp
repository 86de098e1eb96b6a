// SPDX-License-Identifier: GPL-3.0-or-later
// make-pictures OUTDIR
//
// Draws the game's own sample pictures and writes them into OUTDIR:
// zuvendel.jpg and zuvendel.bmp (the same colourful collage, as JPEG and as
// a 24-bit Windows bitmap) and taj.jpg (a landscape). Everything is computed
// here, so the pictures carry no one else's licence. Each region differs in
// colour, shape or gradient, so that every block of a game can be told apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kJpegQuality = 90;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r = 0, g = 0, b = 0; // 0 … 1
};

Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hue in turns (0 … 1, wrapping), saturation and value 0 … 1.
Colour hsv(double h, double s, double v) {
    h = (h - std::floor(h)) * 6.0;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Inside a regular five-pointed star of outer radius r centred at (cx, cy).
bool inStar(double x, double y, double cx, double cy, double r, double turn) {
    const double dx = x - cx, dy = y - cy;
    const double d = std::hypot(dx, dy);
    if (d > r)
        return false;
    double a = std::atan2(dy, dx) / (2 * kPi) + 0.25 - turn;
    a = (a - std::floor(a)) * 5.0;
    a = a - std::floor(a); // position within one point, 0 … 1
    const double inner = r * 0.42;
    // The edge between an outer and an inner corner, straight in polar
    // terms: close enough to a real star at this size.
    const double edge = inner + (r - inner) * std::fabs(1.0 - 2.0 * a);
    return d <= edge;
}

// 5 × 7 glyphs of the letters in the program's name.
struct Glyph {
    char letter;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
};

bool glyphDot(char letter, int col, int row) {
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter)
            return g.rows[row][col] == '#';
    return false;
}

// The collage: a rainbow background with bubbles, a striped banner, a
// checkered disc, rainbow rings, a colour wheel, stars and the name.
Colour collageAt(double x, double y) {
    // Background: hue along the diagonal, darker towards the bottom, with a
    // lattice of faint bubbles so that even plain stretches have landmarks.
    Colour c = hsv((x + y) / 1400.0 + 0.03 * std::sin(y / 37.0), 0.55, 0.95 - 0.3 * y / kHeight);
    {
        const double bx = std::fmod(x + 1000, 50.0) - 25,
                     by = std::fmod(y + (int(x / 50) % 2) * 25, 50.0) - 25;
        const double d = std::hypot(bx, by);
        c = mix(c, Colour{1, 1, 1}, 0.25 * (1 - smoothstep(8, 10, d)));
    }

    // Striped banner, top left, stripes turning through the hues.
    if (x >= 40 && x < 340 && y >= 40 && y < 200) {
        const double s = (x + y * 0.6) / 22.0;
        const int band = int(std::floor(s));
        c = (band % 2 == 0) ? hsv(band / 14.0, 0.85, 0.95) : Colour{0.98, 0.96, 0.9};
        if (x < 44 || x >= 336 || y < 44 || y >= 196)
            c = Colour{0.15, 0.12, 0.3};
    }

    // Checkered disc with a dark rim, top right.
    {
        const double d = std::hypot(x - 620, y - 140);
        if (d < 115) {
            const bool odd =
                (int(std::floor((x - 620) / 23.0)) + int(std::floor((y - 140) / 23.0))) % 2 != 0;
            c = odd ? Colour{0.95, 0.8, 0.1} : Colour{0.1, 0.35, 0.75};
            c = mix(c, Colour{1, 1, 1}, 0.35 * (1 - d / 115));
            if (d > 106)
                c = Colour{0.2, 0.1, 0.1};
        }
    }

    // Rainbow rings with a dark centre, bottom left.
    {
        const double d = std::hypot(x - 175, y - 445);
        if (d < 130) {
            c = hsv(d / 130.0 * 0.85, 0.8, 0.9 - 0.25 * (std::fmod(d, 16.0) < 3));
            if (d < 20)
                c = Colour{0.1, 0.1, 0.15};
        }
    }

    // Colour wheel: hue by angle, saturation by distance, bottom right.
    {
        const double dx = x - 615, dy = y - 450;
        const double d = std::hypot(dx, dy);
        if (d < 120) {
            c = hsv(std::atan2(dy, dx) / (2 * kPi), d / 120.0, 1.0);
            if (d > 114)
                c = Colour{0.25, 0.25, 0.25};
        }
    }

    // A diamond with a gradient, bottom centre.
    if (std::fabs(x - 395) / 75.0 + std::fabs(y - 505) / 70.0 < 1.0)
        c = mix(Colour{0.55, 0.1, 0.6}, Colour{1.0, 0.55, 0.2}, (x - 320) / 150.0);

    // Stars of different colours, sizes and turns.
    struct Star {
        double x, y, r, turn;
        Colour colour;
    };
    static const Star stars[] = {
        {420, 90, 45, 0.0, {1.0, 0.85, 0.1}},   {745, 300, 38, 0.05, {0.9, 0.2, 0.3}},
        {60, 300, 34, 0.1, {0.2, 0.75, 0.35}},  {330, 400, 28, 0.02, {1.0, 1.0, 1.0}},
        {500, 230, 22, 0.15, {0.3, 0.3, 0.95}}, {760, 570, 25, 0.08, {1.0, 0.5, 0.0}},
        {40, 560, 26, 0.12, {0.95, 0.35, 0.8}},
    };
    for (const Star& s : stars)
        if (inStar(x, y, s.x, s.y, s.r, s.turn))
            c = mix(s.colour, Colour{0, 0, 0}, 0.25 * std::hypot(x - s.x, y - s.y) / s.r);

    // The name in rounded dots with a drop shadow, across the middle.
    constexpr char kName[] = "ZUVENDEL";
    constexpr double kDot = 12, kLeft = 400 - (8 * 6 - 1) * kDot / 2, kTop = 250;
    for (int pass = 0; pass < 2; ++pass) {
        const double shift = pass == 0 ? 4 : 0; // shadow first
        const double gx = (x - kLeft - shift) / kDot, gy = (y - kTop - shift) / kDot;
        if (gx < 0 || gy < 0 || gx >= 47 || gy >= 7)
            continue;
        const int col = int(gx), row = int(gy);
        if (col % 6 == 5 || !glyphDot(kName[col / 6], col % 6, row))
            continue;
        const double fx = gx - col - 0.5, fy = gy - row - 0.5;
        if (std::hypot(fx, fy) > 0.62)
            continue;
        c = pass == 0 ? mix(c, Colour{0, 0, 0}, 0.5)
                      : hsv(col / 47.0, 0.7, 1.0 - 0.35 * (fy + 0.5));
    }
    return c;
}

// A landscape: evening sky, sun, mountain ranges, hills with fields, a lake.
Colour landscapeAt(double x, double y) {
    const double horizon = 330;
    // The sky darkens upwards and reddens towards the sun on the right.
    Colour c = mix(Colour{0.1, 0.15, 0.45}, Colour{1.0, 0.6, 0.3}, y / horizon);
    c = mix(c, Colour{0.45, 0.2, 0.5}, 0.55 * (1 - x / kWidth) * (0.7 + 0.3 * y / horizon));
    // Stars, one somewhere in each 40-pixel square, fading towards the
    // horizon.
    {
        const int cx = int(x / 40), cy = int(y / 40);
        const uint32_t h = (uint32_t(cx) * 73856093u) ^ (uint32_t(cy) * 19349663u) ^ 0x9E3779B9u;
        const double sx = cx * 40 + h % 37 + 1.5, sy = cy * 40 + (h >> 8) % 37 + 1.5;
        if (std::hypot(x - sx, y - sy) < 1.2 + (h >> 16) % 3 * 0.6)
            c = mix(c, Colour{1, 1, 0.9}, 1.0 - 0.7 * y / horizon);
    }
    // Thin streaks of cloud low in the sky.
    for (int i = 0; i < 6; ++i) {
        const double cx = 70 + i * 135 + 30 * std::cos(i * 2.1), cy = 150 + 22 * std::sin(i * 2.9);
        const double e = std::hypot((x - cx) / 60.0, (y - cy) / 5.0);
        c = mix(c, Colour{0.95, 0.7, 0.65}, 0.6 * (1 - smoothstep(0.6, 1.0, e)));
    }
    // Sun with a glow.
    const double ds = std::hypot(x - 560, y - 250);
    c = mix(c, Colour{1.0, 0.9, 0.5}, 0.6 * (1 - smoothstep(40, 140, ds)));
    if (ds < 42)
        c = Colour{1.0, 0.95, 0.7};
    // Clouds: soft bands of ellipses.
    for (int i = 0; i < 5; ++i) {
        const double cx = 90 + i * 160, cy = 70 + 35 * std::sin(i * 1.7);
        const double e = std::hypot((x - cx) / 70.0, (y - cy) / 18.0);
        c = mix(c, Colour{1, 0.92, 0.9}, 0.85 * (1 - smoothstep(0.7, 1.0, e)));
    }
    // Far and near mountain ranges.
    const double far = horizon - 80 - 50 * std::sin(x / 90.0) - 25 * std::sin(x / 31.0 + 1);
    if (y > far)
        c = mix(Colour{0.45, 0.4, 0.65}, Colour{0.35, 0.3, 0.5}, (y - far) / 120.0);
    const double nearRange =
        horizon - 30 - 60 * std::fabs(std::sin(x / 140.0 + 0.5)) - 10 * std::sin(x / 17.0);
    if (y > nearRange) {
        // Forest: bluer far left, patchy throughout.
        c = mix(Colour{0.25, 0.35, 0.3}, Colour{0.15, 0.25, 0.2}, (y - nearRange) / 90.0);
        c = mix(c, Colour{0.15, 0.3, 0.45}, 0.6 * (1 - x / kWidth));
        c = mix(c, Colour{0.35, 0.5, 0.15},
                0.5 * (0.5 + 0.5 * std::sin(x / 21.0) * std::sin(y / 9.0 + x / 57.0)));
        if (y < nearRange + (horizon - 75 - nearRange) * 0.6)
            c = Colour{0.95, 0.95, 1.0}; // snow caps on the high peaks
    }
    if (y >= horizon) {
        // Fields on the left, a lake on the right under the sun, divided by
        // a winding shore.
        const double shore = 330 + 70 * std::sin(y / 60.0) - (y - horizon) * 0.6;
        if (x > shore) {
            c = mix(Colour{0.2, 0.35, 0.6}, Colour{0.1, 0.2, 0.4}, (y - horizon) / 270.0);
            c = mix(c, Colour{0.1, 0.45, 0.45}, (x - 400) / 600.0);
            // Ripples that widen towards the shore.
            if (std::sin(x / (8 + (y - horizon) * 0.15) + y * 0.9) > 0.92)
                c = mix(c, Colour{0.8, 0.9, 1.0}, 0.3);
            // The sun's reflection in broken stripes.
            if (std::fabs(x - 560) < 45 - (y - horizon) * 0.1 && std::fmod(y, 9.0) < 3)
                c = mix(c, Colour{1.0, 0.85, 0.5}, 0.7);
        } else {
            const int field = int(x / 70.0 + (y - horizon) / 45.0);
            const Colour fields[] = {{0.55, 0.7, 0.2},
                                     {0.85, 0.75, 0.25},
                                     {0.35, 0.55, 0.15},
                                     {0.7, 0.45, 0.2},
                                     {0.6, 0.8, 0.35}};
            c = fields[field % 5];
            if (std::fmod(x + y * 0.5, 14.0) < 2)
                c = mix(c, Colour{0, 0, 0}, 0.2); // furrows
        }
    }
    // A row of trees in the fields: triangles on trunks.
    for (int i = 0; i < 5; ++i) {
        const double tx = 40 + i * 62 + 12 * std::sin(i * 2.3);
        const double base = horizon + 40 + 25 * std::sin(i * 1.1);
        const double h = 70 + 20 * std::cos(i * 1.9);
        if (y < base && y > base - h && std::fabs(x - tx) < (y - (base - h)) * 0.35)
            c = mix(Colour{0.1, 0.45, 0.2}, Colour{0.05, 0.25, 0.1}, (x - tx + 25) / 50.0);
        else if (y >= base && y < base + 14 && std::fabs(x - tx) < 4)
            c = Colour{0.35, 0.2, 0.1};
    }
    // A sailing boat on the lake.
    if (y > 470 && y < 490 && x > 650 - (490 - y) * 0.8 && x < 740 + (490 - y) * 0.8)
        c = Colour{0.45, 0.25, 0.15};
    if (y > 380 && y <= 465 && x >= 698 && x < 698 + (y - 380) * 0.6)
        c = Colour{0.98, 0.97, 0.92};
    if (y > 400 && y <= 465 && x < 694 && x > 694 - (y - 400) * 0.5)
        c = Colour{0.9, 0.3, 0.25};
    if (y > 375 && y <= 470 && x >= 694 && x < 698)
        c = Colour{0.3, 0.2, 0.1}; // mast
    // A small red-roofed house in the fields.
    if (x > 110 && x < 190 && y > 470 && y < 520)
        c = (x > 140 && x < 160 && y > 490) ? Colour{0.3, 0.2, 0.1} : Colour{0.95, 0.9, 0.8};
    if (y <= 470 && y > 430 && std::fabs(x - 150) < (y - 430) * 1.2)
        c = Colour{0.75, 0.15, 0.1};
    return c;
}

// Renders with 2 × 2 samples a pixel, rows top-down, R, G, B bytes.
std::vector<uint8_t> render(const std::function<Colour(double, double)>& scene) {
    std::vector<uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Colour sum;
            for (double sy : {0.25, 0.75})
                for (double sx : {0.25, 0.75}) {
                    const Colour c = scene(x + sx, y + sy);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b;
                }
            for (double v : {sum.r, sum.g, sum.b})
                *out++ = uint8_t(std::lround(std::clamp(v / 4, 0.0, 1.0) * 255));
        }
    return rgb;
}

bool writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The library's default error handler prints its message and exits,
    // which is all a build step needs.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit, uncompressed Windows bitmap: rows bottom-up, B, G, R, each row
// padded to a multiple of four bytes.
bool writeBmp(const std::string& path, const std::vector<uint8_t>& rgb) {
    const uint32_t stride = (kWidth * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * kHeight;
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + pixelBytes); // file size
    put32(out, 0);               // reserved
    put32(out, 54);              // offset of the pixels
    put32(out, 40);              // BITMAPINFOHEADER
    put32(out, kWidth);
    put32(out, kHeight); // positive: bottom-up
    put16(out, 1);       // planes
    put16(out, 24);      // bits per pixel
    put32(out, 0);       // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835); // 72 dpi, in pixels per metre
    put32(out, 2835);
    put32(out, 0); // colours used
    put32(out, 0); // important colours
    for (int y = kHeight - 1; y >= 0; --y) {
        const uint8_t* in = &rgb[std::size_t(y) * kWidth * 3];
        for (int x = 0; x < kWidth; ++x, in += 3) {
            out.push_back(in[2]);
            out.push_back(in[1]);
            out.push_back(in[0]);
        }
        for (uint32_t pad = kWidth * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-pictures OUTDIR\n", stderr);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "make-pictures: no folder %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> collage = render(collageAt);
    const std::vector<uint8_t> landscape = render(landscapeAt);
    for (const std::string name : {"zuvendel.jpg", "zuvendel.bmp", "taj.jpg"}) {
        const std::vector<uint8_t>& pixels = name == "taj.jpg" ? landscape : collage;
        const bool ok =
            name.ends_with(".bmp") ? writeBmp(dir + name, pixels) : writeJpeg(dir + name, pixels);
        if (!ok) {
            std::fprintf(stderr, "make-pictures: cannot write %s%s\n", dir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
