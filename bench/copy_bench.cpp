// The copies between pages over whole screens of 640 x 480 and 1280 x 960,
// each with its speed as a fraction of memcpy of the same bytes measured in
// the same run ("of_memcpy": 1 is as fast as memcpy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/bench_timing.h"
#include "graphics/copy_alpha.h"
#include "graphics/copy_anti.h"
#include "graphics/copy_blend.h"
#include "graphics/copy_keyed.h"
#include "graphics/copy_plain.h"
#include "graphics/graphics_init.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/headless/headless_platform.h"
#include "host/screen_output.h"

namespace {

constexpr int32_t source = 20;
constexpr int32_t source8 = 21;
constexpr int32_t anti = 22;
constexpr int32_t destination = 23;

using r72::bench::Clock;
using r72::bench::fill_page;
using r72::bench::memcpy_nanoseconds;
using r72::bench::nanoseconds_since;


// Pages of the given size, away from the screen so no repaint is counted.
void start_pages(int width, int height)
{
    r72::bench::start_headless_screen(64, 48);
    r72::CreateVIDPAGE(source, width, height, true);
    r72::CreateVIDPAGE(source8, width, height, false);
    r72::CreateVIDPAGE(anti, width, height, false);
    r72::CreateVIDPAGE(destination, width, height, true);
    fill_page(source, 1);
    fill_page(source8, 2);
    fill_page(anti, 3);
    fill_page(destination, 4);
}

void stop_pages()
{
    r72::screen_output_end();
    r72::video_buffers_clear();
    r72::vidpages_clear();
    r72::host_install(nullptr);
}

// `prepare`, when given, changes the pages before the copies are timed.
template <typename Copy>
void run_copy(benchmark::State& state, Copy copy, void (*prepare)() = nullptr)
{
    const int width = static_cast<int>(state.range(0));
    const int height = width * 3 / 4;
    start_pages(width, height);
    if (prepare) prepare();
    const r72::Rect all{0, 0, width, height};
    // Both sides of the ratio are the fastest single run, copy and memcpy
    // alike, so the load of other programs cancels out as far as it can.
    double best = 1e18;
    for (auto _ : state) {
        const auto start = Clock::now();
        copy(all);
        benchmark::ClobberMemory();
        best = std::min(best, nanoseconds_since(start));
    }
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    const int rounds = static_cast<int>(std::clamp<benchmark::IterationCount>(state.iterations(), 20, 500));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["of_memcpy"] = memcpy_nanoseconds(bytes, rounds) / best;
    stop_pages();
}

// memcpy itself, for comparing the copies' CPU times in the same run.
void BM_memcpy(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const size_t bytes = static_cast<size_t>(width) * (width * 3 / 4) * 3;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_page_copy(benchmark::State& state)
{
    run_copy(state, [](const r72::Rect& all) { r72::page_copy(source, all, destination, 0, 0); });
}

void BM_page_copy_8_to_24(benchmark::State& state)
{
    run_copy(state, [](const r72::Rect& all) { r72::page_copy(source8, all, destination, 0, 0); });
}

void BM_page_copy_keyed(benchmark::State& state)
{
    const r72::CopyKey key{0x01000000 + 10, 0x01000000 + 20, 0x00FF0000, 50};
    run_copy(state, [&](const r72::Rect& all) { r72::page_copy_keyed(source8, all, destination, 0, 0, key); });
}

// Keyed between two 8-bit pages (the anti page stands in as the target).
void BM_page_copy_keyed_8bit(benchmark::State& state)
{
    const r72::CopyKey key{0x01000000 + 10, -1, 0, 0};
    run_copy(state, [&](const r72::Rect& all) { r72::page_copy_keyed(source8, all, anti, 0, 0, key); });
}

void BM_page_copy_alpha(benchmark::State& state)
{
    run_copy(state, [](const r72::Rect& all) { r72::page_copy_alpha(source, all, destination, 0, 0, 128); });
}

void BM_page_copy_anti(benchmark::State& state)
{
    run_copy(state, [](const r72::Rect& all) { r72::page_copy_anti(source, all, destination, 0, 0, anti, 0); });
}

// The same on the 256-bit path, as on processors without AVX-512.
void BM_page_copy_anti_avx2(benchmark::State& state)
{
    const r72::BlendIsa previous = r72::blend_isa_limit(r72::BlendIsa::avx2);
    BM_page_copy_anti(state);
    r72::blend_isa_limit(previous);
}

void BM_page_copy_anti_8bit(benchmark::State& state)
{
    run_copy(state, [](const r72::Rect& all) { r72::page_copy_anti(source8, all, destination, 0, 0, anti, 40); });
}

// Anti data shaped like a text line's coverage: rows of 24-pixel glyph
// cells whose strokes are 0 with grey edges, 255 (the background kept)
// around and between them, and the lines' right quarter left empty.
void fill_text_coverage(int32_t page)
{
    r72::VideoBuffer& b = *r72::page_find(page);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int cx = x % 24, cy = y % 24;
            const bool in_glyph = x < b.width * 3 / 4 && cx >= 2 && cx < 22 && cy >= 3 && cy < 21;
            const int stroke = (cx + cy / 6) % 6;
            b.row(y)[x] = !in_glyph || stroke > 2 ? 255 : stroke == 1 ? 0 : 128;
        }
}

void BM_page_copy_anti_text(benchmark::State& state)
{
    run_copy(
        state, [](const r72::Rect& all) { r72::page_copy_anti(source, all, destination, 0, 0, anti, 0); },
        [] { fill_text_coverage(anti); });
}

}  // namespace

BENCHMARK(BM_memcpy)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_8_to_24)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_keyed)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_keyed_8bit)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_alpha)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_anti)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_anti_avx2)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_anti_8bit)->Arg(640)->Arg(1280);
BENCHMARK(BM_page_copy_anti_text)->Arg(640)->Arg(1280);
