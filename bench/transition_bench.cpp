// A cross-fade step over a whole 640 x 480 screen (every tile of the grid
// blended, as a fade's frame does), a 2x scaled copy onto a 640 x 480 page
// and a rotation of a 640 x 480 page, each with its speed as a fraction of
// memcpy of the screen's bytes measured in the same run ("of_memcpy": 1 is
// as fast as memcpy). The cross-fade also runs on the table form and on
// each vector path, for the gain of the vectors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/copy_blend.h"
#include "graphics/fade_blend.h"
#include "graphics/graphics_init.h"
#include "graphics/transforms.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/headless/headless_platform.h"
#include "host/screen_output.h"
#include "bench/bench_pages.h"
#include "bench/bench_timing.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int32_t fresh_page = 20;
constexpr int32_t old_page = 21;
constexpr int32_t target_page = 22;
constexpr int32_t half_page = 23;

using r72::bench::Clock;
using r72::bench::fill_page;
using r72::bench::memcpy_nanoseconds;
using r72::bench::nanoseconds_since;


void start_pages()
{
    r72::bench::start_headless_screen(64, 48);
    r72::CreateVIDPAGE(fresh_page, width, height, true);
    r72::CreateVIDPAGE(old_page, width, height, true);
    r72::CreateVIDPAGE(target_page, width, height, true);
    r72::CreateVIDPAGE(half_page, width / 2, height / 2, true);
    fill_page(fresh_page, 1);
    fill_page(old_page, 2);
    fill_page(half_page, 3);
}

void stop_pages()
{
    r72::screen_output_end();
    r72::video_buffers_clear();
    r72::vidpages_clear();
    r72::host_install(nullptr);
}

template <typename Work>
void run(benchmark::State& state, Work work)
{
    start_pages();
    double best = 1e18;
    int step = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work(step++ & 255);
        benchmark::ClobberMemory();
        best = std::min(best, nanoseconds_since(start));
    }
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    const int rounds = static_cast<int>(std::clamp<benchmark::IterationCount>(state.iterations(), 20, 500));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["of_memcpy"] = memcpy_nanoseconds(bytes, rounds) / best;
    stop_pages();
}

// One frame of a cross-fade with every tile changing: the tiles of a row
// of the grid side by side make whole rows of the screen, blended at F.
template <typename Row>
void fade_frame(int weight, Row row)
{
    const r72::VideoBuffer& fresh = *r72::page_find(fresh_page);
    const r72::VideoBuffer& old = *r72::page_find(old_page);
    r72::VideoBuffer& target = *r72::page_find(target_page);
    for (int y = 0; y < height; ++y)
        row(fresh.row(y), old.row(y), target.row(y), static_cast<size_t>(width) * 3, weight);
}

void cross_fade_on(benchmark::State& state, r72::BlendIsa isa)
{
    const r72::BlendIsa previous = r72::blend_isa_limit(isa);
    run(state, [](int weight) { fade_frame(weight, r72::cross_fade_row); });
    r72::blend_isa_limit(previous);
}

void BM_cross_fade_step(benchmark::State& state)
{
    cross_fade_on(state, r72::blend_isa_best());
}
void BM_cross_fade_step_sse(benchmark::State& state)
{
    cross_fade_on(state, r72::BlendIsa::sse);
}
void BM_cross_fade_step_scalar(benchmark::State& state)
{
    cross_fade_on(state, r72::BlendIsa::scalar);
}

void BM_cross_fade_step_tables(benchmark::State& state)
{
    run(state, [](int weight) {
        const r72::CrossFadeTables tables = r72::cross_fade_tables(weight);
        fade_frame(weight, [&](const uint8_t* n, const uint8_t* o, uint8_t* out, size_t count, int) {
            r72::cross_fade_row_tables(tables, n, o, out, count);
        });
    });
}

void BM_scaled_copy_2x(benchmark::State& state)
{
    run(state, [](int) {
        r72::scaled_copy(half_page, {0, 0, width / 2, height / 2}, target_page, {0, 0, width, height});
    });
}

void BM_rotate_copy(benchmark::State& state)
{
    r72::RotateParams params;
    params.scx = params.dcx = width * 50;
    params.scy = params.dcy = height * 50;
    params.angle = 300;
    run(state, [&](int) {
        r72::rotated_copy(*r72::page_find(fresh_page), *r72::page_find(target_page), {0, 0, width, height}, params);
    });
}

}  // namespace

BENCHMARK(BM_cross_fade_step);
BENCHMARK(BM_cross_fade_step_sse);
BENCHMARK(BM_cross_fade_step_scalar);
BENCHMARK(BM_cross_fade_step_tables);
BENCHMARK(BM_scaled_copy_2x);
BENCHMARK(BM_rotate_copy);
