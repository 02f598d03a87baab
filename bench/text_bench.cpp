// Drawing a full 640 x 480 page of 16-pixel text (30 lines of 80 bytes),
// plain and anti-aliased, with the glyph cache warm and cold, each with
// its time as a fraction of memcpy of the page's bytes measured in the
// same run ("of_memcpy": 1 is as fast as copying the page; 0.5 takes
// twice as long). One line plain and anti-aliased shows what the
// anti-aliasing costs per piece.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pages.h"
#include "bench/bench_timing.h"
#include "graphics/graphics_init.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/headless/headless_platform.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/sjis.h"
#include "text/glyph_cache.h"
#include "text/text_draw.h"
#include "text/text_font.h"

namespace {

constexpr int32_t target = 20;
constexpr int width = 640, height = 480, line_height = 16, lines = height / line_height;

using r72::bench::Clock;
using r72::bench::memcpy_nanoseconds;
using r72::bench::nanoseconds_since;

// 30 different lines of 80 bytes of Japanese text.
std::vector<std::string> page_lines()
{
    const std::string paragraph = r72::utf8_to_sjis(
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
        "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて"
        "煮て食うという話である。しかしその当時は何という考もなかったから別段恐しいとも思わなかった。");
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i) {
        const size_t at = size_t(i * 14) % (paragraph.size() - 80) & ~size_t(1);
        out.push_back(paragraph.substr(at, 80));
    }
    return out;
}

void start(bool antialias)
{
    r72::bench::start_headless_screen(width, height);
    r72::CreateVIDPAGE(target, width, height, true);
    r72::text_init();
    r72::player_settings().use_antialias = antialias ? 1 : 0;
    r72::text_font_apply({4, 16, 0, line_height, 8});
}

void stop()
{
    r72::player_settings_reset();
    r72::text_shutdown();
    r72::screen_output_end();
    r72::video_buffers_clear();
    r72::vidpages_clear();
    r72::host_install(nullptr);
}

void draw_page(const std::vector<std::string>& text)
{
    for (int i = 0; i < lines; ++i)
        r72::text_draw_page(target, text[size_t(i)], 0, i * line_height, 640, line_height, 0xFFFFFF, -1, -1);
}

// Warm: every glyph in the cache; cold: every glyph rasterised again;
// stored: every glyph drawn from the glyph store file (a new run).
enum class Glyphs { warm, cold, stored };

void run_page(benchmark::State& state, bool antialias, Glyphs glyphs)
{
    const bool cold = glyphs != Glyphs::warm;
    const std::filesystem::path cache_home = std::filesystem::temp_directory_path() / "r72_text_bench_cache";
    if (glyphs == Glyphs::stored)
        setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
    r72::glyph_store_use(glyphs == Glyphs::stored);
    start(antialias);
    const std::vector<std::string> text = page_lines();
    draw_page(text);
    double best = 1e18;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            r72::glyph_cache_clear();
            r72::text_font_apply({4, 16, 0, line_height, 8});
            state.ResumeTiming();
        }
        const auto begin = Clock::now();
        draw_page(text);
        benchmark::ClobberMemory();
        best = std::min(best, nanoseconds_since(begin));
    }
    const size_t bytes = size_t(width) * height * 3;
    const int rounds = int(std::clamp<benchmark::IterationCount>(state.iterations(), 20, 500));
    state.counters["of_memcpy"] = memcpy_nanoseconds(bytes, rounds) / best;
    state.counters["best_us"] = best / 1000;
    stop();
    r72::glyph_store_use(true);
    if (glyphs == Glyphs::stored) {
        r72::glyph_cache_clear();
        std::filesystem::remove_all(cache_home);
        unsetenv("XDG_CACHE_HOME");
    }
}

void BM_text_page_plain_warm(benchmark::State& state) { run_page(state, false, Glyphs::warm); }
void BM_text_page_plain_cold(benchmark::State& state) { run_page(state, false, Glyphs::cold); }
void BM_text_page_plain_stored(benchmark::State& state) { run_page(state, false, Glyphs::stored); }
void BM_text_page_antialiased_warm(benchmark::State& state) { run_page(state, true, Glyphs::warm); }
void BM_text_page_antialiased_cold(benchmark::State& state) { run_page(state, true, Glyphs::cold); }

// One line of 80 bytes: a new text each time, so the anti-aliased piece
// renders its coverage every time.
void run_piece(benchmark::State& state, bool antialias)
{
    start(antialias);
    const std::vector<std::string> text = page_lines();
    draw_page(text);
    size_t next = 0;
    double best = 1e18;
    for (auto _ : state) {
        const auto begin = Clock::now();
        r72::text_draw_page(target, text[next], 0, 0, 640, line_height, 0xFFFFFF, -1, -1);
        benchmark::ClobberMemory();
        best = std::min(best, nanoseconds_since(begin));
        next = (next + 1) % text.size();
    }
    state.counters["best_us"] = best / 1000;
    stop();
}

void BM_text_piece_plain(benchmark::State& state) { run_piece(state, false); }
void BM_text_piece_antialiased(benchmark::State& state) { run_piece(state, true); }

}  // namespace

BENCHMARK(BM_text_page_plain_warm);
BENCHMARK(BM_text_page_plain_cold)->Iterations(20);
BENCHMARK(BM_text_page_plain_stored)->Iterations(20);
BENCHMARK(BM_text_page_antialiased_warm);
BENCHMARK(BM_text_page_antialiased_cold)->Iterations(10);
BENCHMARK(BM_text_piece_plain);
BENCHMARK(BM_text_piece_antialiased);
