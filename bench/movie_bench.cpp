// Decoding and presenting a 640 x 480 movie against real time: a movie of
// the engine's era (MPEG-1 pictures with MPEG audio layer II at 29.97
// pictures a second) and one in a modern container, each decoded on one
// core and laid over the screen of a headless window picture by picture.
// The counter x_real_time says how many seconds of movie one second of
// processor time plays (processor time, so a busy machine does not lower
// it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/platform.h"
#include "host/screen_output.h"
#include "movie/movie_decoder.h"
#include "movie/movie_encoder.h"
#include "tests/support/headless_host.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int pictures = 90;  // 3 seconds
constexpr double seconds = pictures * 1001.0 / 30000.0;

// A gradient under a checkerboard, both moving every picture, so each
// picture differs from the last as a film's do.
void draw(std::vector<uint8_t>& pixels, int n)
{
    const int stride = r72::frame_stride(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            const bool light = (((x + n * 4) / 40) + ((y + n * 2) / 40)) % 2 == 0;
            p[0] = static_cast<uint8_t>(x / 3 + n * 2);
            p[1] = static_cast<uint8_t>(y / 2 + n);
            p[2] = light ? 200 : 60;
        }
}

std::string make_movie(const std::string& name)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("r72_movie_bench_" + name)).string();
    r72::MovieEncoder encoder;
    r72::MovieFormat format;
    std::string error;
    if (!encoder.open(path, format, error))
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(r72::frame_stride(width)) * height);
    std::vector<int16_t> sound(1472 * 2, 0);
    for (int n = 0; n < pictures; ++n) {
        draw(pixels, n);
        encoder.add_picture({pixels.data(), width, height, r72::frame_stride(width)});
        for (size_t i = 0; i < sound.size(); ++i)
            sound[i] = static_cast<int16_t>((i * 37 + n * 11) % 2000);
        encoder.add_sound(sound.data(), 1471);
    }
    encoder.finish();
    return path;
}

// The benchmark runs its function several times; each movie is made once.
const std::string& movie_for(const std::string& name)
{
    static std::map<std::string, std::string> made;
    auto found = made.find(name);
    if (found == made.end())
        found = made.emplace(name, make_movie(name)).first;
    return found->second;
}

void play(benchmark::State& state, const std::string& name)
{
    const std::string& path = movie_for(name);
    if (path.empty()) {
        state.SkipWithError("the movie could not be made");
        return;
    }
    r72::test::HeadlessHost host({}, width, height);
    r72::screen_output_init(width, height);
    std::vector<int16_t> sound;
    for (auto _ : state) {
        r72::MovieDecoder decoder;
        std::string error;
        if (!decoder.open_file(path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        r72::FrameView view{};
        for (int64_t ms = 0; !decoder.ended_at(ms); ms += 10) {
            if (decoder.advance_to(ms)) {
                if (!view.pixels) {
                    view = {decoder.picture().data(), decoder.output_width(), decoder.output_height(),
                            decoder.output_stride()};
                    r72::screen_set_overlay(&view, {0, 0, width, height});
                }
                r72::screen_overlay_changed();
                r72::screen_paint();
            }
            sound.clear();
            decoder.audio_take(sound);
        }
        r72::screen_set_overlay(nullptr, {});
    }
    r72::screen_output_end();
    state.counters["x_real_time"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_movie_mpeg1_640x480(benchmark::State& state) { play(state, "era.mpg"); }
void BM_movie_h264_640x480(benchmark::State& state) { play(state, "modern.mkv"); }

}  // namespace

// The movies are removed when the program ends.
struct MovieCleanup {
    ~MovieCleanup()
    {
        std::error_code error;
        for (const char* name : {"era.mpg", "modern.mkv"})
            std::filesystem::remove(std::filesystem::temp_directory_path() / ("r72_movie_bench_" + std::string(name)), error);
    }
} cleanup;

BENCHMARK(BM_movie_mpeg1_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_movie_h264_640x480)->Unit(benchmark::kMillisecond);
