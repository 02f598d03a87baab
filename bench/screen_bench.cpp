// Cost of bringing a fully changed 640 x 480 screen page to the window's
// presentation buffer (dirty rectangle, flush, paint, present), with its
// speed as a fraction of memcpy of the same bytes measured in the same run
// ("of_memcpy": 1 is as fast as memcpy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/bench_timing.h"
#include "graphics/graphics_init.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/headless/headless_platform.h"
#include "host/screen_output.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr size_t screen_bytes = static_cast<size_t>(r72::frame_stride(width)) * height;

void start_screen()
{
    r72::bench::start_headless_screen(width, height);
}

void stop_screen()
{
    r72::screen_output_end();
    r72::video_buffers_clear();
    r72::vidpages_clear();
    r72::host_install(nullptr);
}

// Both sides of the ratio are the fastest single run, update and memcpy
// alike, so the load of other programs cancels out as far as it can.
void run_full_screen_updates(benchmark::State& state)
{
    double best = 1e18;
    for (auto _ : state) {
        const auto start = r72::bench::Clock::now();
        r72::repaint_request(nullptr, nullptr);
        r72::repaint_flush();
        best = std::min(best, r72::bench::nanoseconds_since(start));
    }
    const int rounds = static_cast<int>(std::clamp<benchmark::IterationCount>(state.iterations(), 20, 500));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
    state.counters["of_memcpy"] = r72::bench::memcpy_nanoseconds(screen_bytes, rounds) / best;
}

void BM_memcpy_screen(benchmark::State& state)
{
    std::vector<uint8_t> from(screen_bytes, 1), to(screen_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen_bytes));
}

// The usual case: a 24-bit display buffer shown as it is.
void BM_screen_full_update(benchmark::State& state)
{
    start_screen();
    run_full_screen_updates(state);
    stop_screen();
}

// Scrolled: the picture is composed with wrap-around first.
void BM_screen_full_update_wrapped(benchmark::State& state)
{
    start_screen();
    r72::window_scroll_set(123, -45);
    run_full_screen_updates(state);
    stop_screen();
}

// An 8-bit display buffer goes through its palette.
void BM_screen_full_update_8bit(benchmark::State& state)
{
    start_screen();
    r72::CreateVIDPAGE(20, width, height, false);
    r72::bench::fill_page(20, 2);
    r72::display_select(20);
    run_full_screen_updates(state);
    stop_screen();
}

}  // namespace

BENCHMARK(BM_memcpy_screen);
BENCHMARK(BM_screen_full_update);
BENCHMARK(BM_screen_full_update_wrapped);
BENCHMARK(BM_screen_full_update_8bit);
