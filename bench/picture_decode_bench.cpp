// Decoding a 640 x 480 photograph-like picture as ED8, EDT and JPEG, against
// decoding the same picture as PNG through libpng in the same run. Each
// benchmark reports its fastest decode against PNG's fastest as `vs_png`
// (this time / PNG time) and `speed_vs_png` (PNG time / this time, above 1
// is faster), and its file size as `size_vs_png`. The fastest decode is the
// one the other work on a shared machine left alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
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
    std::vector<uint8_t> png, ed8, edt, jpg;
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
        r72::ed8_encode(paletted, false, f.ed8, error);
        r72::edt_encode(photo, f.edt, error);
        r72::jpeg_encode(photo, 90, false, f.jpg, error);
        return f;
    }();
    return made;
}

double png_seconds = 0;  // fastest decode, from BM_png_decode

template <typename Decode>
void decode_loop(benchmark::State& state, const std::vector<uint8_t>& file, Decode decode, bool is_png)
{
    PictureImage image;
    double seconds = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        decode(file, image);
        benchmark::DoNotOptimize(image.pixels.data());
        seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (is_png)
        png_seconds = seconds;
    if (png_seconds > 0) {
        state.counters["vs_png"] = seconds / png_seconds;
        state.counters["speed_vs_png"] = png_seconds / seconds;
    }
    state.counters["size_vs_png"] = double(file.size()) / double(files().png.size());
    state.counters["bytes"] = double(file.size());
}

void BM_png_decode(benchmark::State& state)
{
    decode_loop(state, files().png, [](const auto& file, PictureImage& image) {
        std::string error;
        r72::png_decode_bgr(file, image, error);
    }, true);
}

void BM_ed8_decode(benchmark::State& state)
{
    decode_loop(state, files().ed8, [](const auto& file, PictureImage& image) { r72::ed8_decode(file, image); },
                false);
}

void BM_edt_decode(benchmark::State& state)
{
    decode_loop(state, files().edt, [](const auto& file, PictureImage& image) { r72::edt_decode(file, image); },
                false);
}

void BM_jpeg_decode(benchmark::State& state)
{
    decode_loop(state, files().jpg, [](const auto& file, PictureImage& image) { r72::jpeg_decode(file, image); },
                false);
}

}  // namespace

// PNG first: the others are measured against it.
BENCHMARK(BM_png_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ed8_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_edt_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jpeg_decode)->Unit(benchmark::kMillisecond);
