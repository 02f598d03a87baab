// One sprite-layer update at 640 x 480 with 32 sprites of 64 x 64 moving
// over a background page: plain, faded, keyed and anti-data sprites, the
// changed grid cells restored and composed, and the screen repainted.
#include <benchmark/benchmark.h>

#include "bench/bench_pages.h"
#include "graphics/draw_fill.h"
#include "graphics/graphics_init.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/headless/headless_platform.h"
#include "host/screen_output.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_table.h"
#include "sprite/sprite_update.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int sprites = 32;

void make_pages()
{
    // The background fills the whole 640 x 480 screen, so every cell a sprite leaves has a page to
    // be restored from.
    r72::CreateVIDPAGE(r72::background_page, width, height, true);
    r72::page_select(r72::background_page);
    r72::page_fill(0, 0, width, height, 0x00406080);
    r72::CreateVIDPAGE(1000, 64, 64, true);   // plain
    r72::CreateVIDPAGE(1001, 64, 64, false);  // keyed
    r72::CreateVIDPAGE(1002, 64, 64, false);  // anti data of 1000's copy
    r72::CreateVIDPAGE(1003, 64, 64, true);   // with anti data
    r72::page_select(1000);
    r72::page_fill(0, 0, 64, 64, 0x000000FF);
    r72::page_select(1001);
    r72::page_fill(8, 8, 48, 48, 0x01000000 + 100);
    r72::vidpage_find(1001)->transparency = 0x01000000;
    r72::vidpage_find(1001)->has_effects = true;
    r72::VideoBuffer& weights = *r72::page_find(1002);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) weights.row(y)[x] = static_cast<uint8_t>(x * 4);
    r72::page_select(1003);
    r72::page_fill(0, 0, 64, 64, 0x0000FF00);
    // The anti page is linked before recompute_effects, so the recomputation sees it.
    r72::vidpage_find(1003)->anti_page = 1002;
    r72::vidpage_find(1003)->recompute_effects();
}

// A move of 40 pixels over 640 ms, back and forth: one pixel per update.
void start_move(r72::Sprite& s, int direction)
{
    // Both x and y move by 40, so the path is diagonal; at 16 ms per update that is one pixel each
    // step.
    s.move_state = r72::motion_running;
    s.move_start = 0;
    s.move_end = 640;
    s.move_from_x = s.x;
    s.move_from_y = s.y;
    s.move_to_x = s.x + 40 * direction;
    s.move_to_y = s.y + 40 * direction;
}

void add_sprites()
{
    for (int i = 0; i < sprites; ++i) {
        r72::Sprite& s = *r72::sprite_add();
        s.number = i + 1;
        s.show_count = 1;
        // i % 4 picks the data page: 0 gives 1000, 1 gives 1001, and both 2 and 3 give 1003, so
        // page 1002 serves only as anti data.
        s.data_page = 1000 + (i % 4 == 2 ? 3 : i % 4);
        s.width = s.height = 64;
        // Every fourth sprite (i % 4 == 0) is faded.
        s.fade_level = i % 4 == 0 ? 100 : 0;
        // With the modulus of width - 144, x stays in 40..535, so a 64-pixel sprite moved 40
        // either way stays within 0..639. For example, i = 5 gives 485 + 40 = 525, which moves to
        // 565 with its right edge at 628. y works the same way with 336, staying in 40..375.
        s.x = 40 + (i * 97) % (width - 144);
        s.y = 40 + (i * 53) % (height - 144);
        // Odd sprites move down-right and even ones up-left.
        start_move(s, i % 2 ? 1 : -1);
    }
}

void BM_sprite_update_32_moving(benchmark::State& state)
{
    r72::bench::start_headless_screen(width, height);
    r72::sprite_layer_install();
    r72::sprite_reset();
    make_pages();
    add_sprites();
    // The cast relies on the headless host set up above, whose clock moves only when it is
    // advanced by hand.
    auto& clock = static_cast<r72::HeadlessClock&>(*r72::host().clock);
    int64_t now = 1000;
    for (auto _ : state) {
        // 16 ms of virtual time per update, one pixel of each move.
        now += 16;
        clock.advance_to(now);
        r72::sprite_update(false, nullptr);
        r72::repaint_flush();
        // Only the 32 sprites added are checked. A finished move restarts the other way: a move
        // from 100 to 140 ends at 140 > 100 and goes back with -1.
        for (r72::Sprite& s : r72::sprite_table().first(sprites))
            if (s.move_state == r72::motion_none) start_move(s, s.x > s.move_from_x ? -1 : 1);
    }
    // Teardown clears the sprites first, then the screen, the buffers and pages, and finally the
    // host.
    r72::sprite_reset();
    r72::screen_output_end();
    r72::video_buffers_clear();
    r72::vidpages_clear();
    r72::host_install(nullptr);
}

}  // namespace

// Reported in microseconds, since one update is far shorter than a millisecond.
BENCHMARK(BM_sprite_update_32_moving)->Unit(benchmark::kMicrosecond);
