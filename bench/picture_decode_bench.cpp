// Decoding a 640 x 480 photograph-like picture as ED8, EDT and JPEG, against
// decoding the same picture as PNG through libpng in the same run. ED8 is
// also measured against libpng decoding its own indices and palette as a
// paletted PNG (`speed_vs_png8`, above 1 is faster). Each
// benchmark reports its fastest decode against PNG's fastest as `vs_png`
// (this time / PNG time) and `speed_vs_png` (PNG time / this time, above 1
// is faster), and its file size as `size_vs_png`. The fastest decode is the
// one the other work on a shared machine left alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "graphics/ed8_decode.h"
#include "graphics/ed8_encode.h"
#include "graphics/edt_decode.h"
#include "graphics/edt_encode.h"
#include "graphics/jpeg_decode.h"
#include "graphics/jpeg_encode.h"
#include "graphics/picture_png.h"
#include "graphics/picture_quantise.h"

namespace {

using r72::PictureImage;

constexpr int width = 640;
constexpr int height = 480;

// Smooth shapes of light and colour with a little sensor noise.
PictureImage photograph()
{
    PictureImage image;
    image.reset(width, height, 24);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = x / double(width), v = y / double(height);
            double light = 0.6 + 0.4 * std::sin(3.1 * u + 1.7 * v) * std::cos(2.3 * v - 0.8 * u);
            double shade[3] = {90 + 80 * v + 40 * std::sin(9 * u), 120 + 60 * std::cos(5 * v + 2 * u),
                               150 + 70 * u - 30 * std::sin(7 * v)};
            uint8_t* p = image.row(y) + x * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(shade[c] * light + noise(random), 0.0, 255.0));
        }
    return image;
}

struct Files {
    std::vector<uint8_t> png, png8, ed8, edt, jpg;
};

const Files& files()
{
    static const Files made = [] {
        Files f;
        PictureImage photo = photograph();
        std::string error;
        r72::png_write(photo, f.png, error);
        r72::PngPicture png;
        r72::png_read(f.png, png, error);
        PictureImage paletted;
        r72::picture_from_png_8bit(png, std::nullopt, paletted, error);
        r72::png_write(paletted, f.png8, error);
        r72::ed8_encode(paletted, false, f.ed8, error);
        r72::edt_encode(photo, f.edt, error);
        r72::jpeg_encode(photo, 90, false, f.jpg, error);
        return f;
    }();
    return made;
}

double png_seconds = 0;   // fastest decode, from BM_png_decode
double png8_seconds = 0;  // fastest decode, from BM_png8_decode

enum class Role { png, png8, other };

// Returns the fastest decode in seconds.
template <typename Decode>
double decode_loop(benchmark::State& state, const std::vector<uint8_t>& file, Decode decode, Role role = Role::other)
{
    PictureImage image;
    double seconds = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        decode(file, image);
        benchmark::DoNotOptimize(image.pixels.data());
        seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (role == Role::png)
        png_seconds = seconds;
    if (role == Role::png8)
        png8_seconds = seconds;
    if (png_seconds > 0) {
        state.counters["vs_png"] = seconds / png_seconds;
        state.counters["speed_vs_png"] = png_seconds / seconds;
    }
    state.counters["size_vs_png"] = double(file.size()) / double(files().png.size());
    state.counters["bytes"] = double(file.size());
    return seconds;
}

void BM_png_decode(benchmark::State& state)
{
    decode_loop(state, files().png, [](const auto& file, PictureImage& image) {
        std::string error;
        r72::png_decode_bgr(file, image, error);
    }, Role::png);
}

// The paletted PNG decoded to one index per pixel and a palette of blue,
// green, red, alpha: the work an ED8 decode does.
void BM_png8_decode(benchmark::State& state)
{
    decode_loop(state, files().png8, [](const auto& file, PictureImage& image) {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, file.data(), file.size()))
            return;
        png.format = PNG_FORMAT_BGRA_COLORMAP;
        image.reset(int32_t(png.width), int32_t(png.height), 8);
        png_image_finish_read(&png, nullptr, image.pixels.data(), image.pitch, image.palette.data());
    }, Role::png8);
}

void BM_ed8_decode(benchmark::State& state)
{
    double seconds =
        decode_loop(state, files().ed8, [](const auto& file, PictureImage& image) { r72::ed8_decode(file, image); });
    if (png8_seconds > 0)
        state.counters["speed_vs_png8"] = png8_seconds / seconds;
}

// The same file through the plain bit-at-a-time decompression, to show
// what the fast one gains.
void BM_ed8_decode_plain(benchmark::State& state)
{
    double seconds = decode_loop(state, files().ed8, [](const auto& file, PictureImage& image) {
        r72::Ed8Header header;
        r72::ed8_read_header(file, header);
        image.reset(header.width, header.height, 8);
        image.palette = header.palette;
        std::span<const uint8_t> stream = std::span<const uint8_t>(file).subspan(header.data_offset);
        stream = stream.first(std::min<size_t>(stream.size(), header.data_length));
        // 640 is a multiple of 4, so the rows need no spreading.
        r72::ed8_unpack_bits_plain(stream, header.width,
                                   std::span<uint8_t>(image.pixels).first(size_t(header.width) * header.height));
    });
    if (png8_seconds > 0)
        state.counters["speed_vs_png8"] = png8_seconds / seconds;
}

void BM_edt_decode(benchmark::State& state)
{
    decode_loop(state, files().edt, [](const auto& file, PictureImage& image) { r72::edt_decode(file, image); });
}

void BM_jpeg_decode(benchmark::State& state)
{
    decode_loop(state, files().jpg, [](const auto& file, PictureImage& image) { r72::jpeg_decode(file, image); });
}

}  // namespace

// PNG first: the others are measured against it.
BENCHMARK(BM_png_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_png8_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ed8_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ed8_decode_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_edt_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jpeg_decode)->Unit(benchmark::kMillisecond);
