// The timed transitions (cross-fade, fade to a colour, mask wipe) and the
// script operations that start transitions. The numbered step effects are
// in step_effects.cpp.
//
// The timed transitions compute their state from the time since they
// started, not from a count of frames: a slow frame makes the next step
// bigger, never the transition longer.
#include "graphics/transitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "graphics/clip.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/fade_blend.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/transition_pacing.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "host/timer.h"

namespace r72 {

namespace {

TransitionServices services;

// A fade's step from the time since it started: rate * ms / 20, in 64 bits
// so that no rate overflows.
int64_t fade_level(int64_t rate, uint32_t start)
{
    return rate * transition_elapsed(start) / 20;
}

bool same_bytes(const VideoBuffer& a, const Rect& ra, const VideoBuffer& b, const Rect& rb)
{
    for (int y = 0; y < ra.h; ++y)
        if (std::memcmp(a.row(ra.y + y) + ra.x * 3, b.row(rb.y + y) + rb.x * 3, static_cast<size_t>(ra.w) * 3) != 0)
            return false;
    return true;
}

bool all_bytes(const VideoBuffer& page, const Rect& r, uint8_t value)
{
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* row = page.row(r.y + y) + r.x * 3;
        if (std::any_of(row, row + r.w * 3, [value](uint8_t b) { return b != value; })) return false;
    }
    return true;
}

// Changing tiles side by side in a row of the grid are worked as one
// rectangle: the same bytes, in longer rows.
bool joins(const Rect& left, const Rect& tile)
{
    return left.y == tile.y && left.h == tile.h && left.x + left.w == tile.x;
}

// A tile of a cross-fade: where it lies in the source and on the target.
struct FadeTile {
    Rect from;
    Rect to;
};

void blend_tile(const VideoBuffer& src, const VideoBuffer& old, VideoBuffer& target, const FadeTile& tile, int weight)
{
    const size_t bytes = static_cast<size_t>(tile.to.w) * 3;
    for (int y = 0; y < tile.to.h; ++y)
        cross_fade_row(src.row(tile.from.y + y) + tile.from.x * 3, old.row(tile.to.y + y) + tile.to.x * 3,
                       target.row(tile.to.y + y) + tile.to.x * 3, bytes, weight);
}

// The blending part of a cross-fade; the caller makes the final copy.
void cross_fade_steps(const VideoBuffer& src, const Rect& from, VideoBuffer& target, const Rect& to, int64_t rate,
                      const TransitionGuard& guard)
{
    // The old screen is copied before anything can change the pages, and
    // only when a step is drawn.
    std::optional<OldScreen> old;
    auto prepare = [&] {
        if (!old) old.emplace(target);
    };
    // Unseen, only the steps something looks at are blended: on the sample
    // game's play-through 199M instructions less. A page faded onto itself
    // blends each step from the one before, so draws them all.
    TransitionSteps steps(&src != &target);
    steps.step(prepare);
    msg_pump();
    const uint32_t start = engine_clock();
    std::vector<FadeTile> changing;
    for (const Rect& tile : fade_tiles(to)) {
        const Rect source{from.x + tile.x - to.x, from.y + tile.y - to.y, tile.w, tile.h};
        if (!same_bytes(src, source, target, tile)) {
            repaint_request(&target, &tile);
            if (!changing.empty() && joins(changing.back().to, tile)) {
                changing.back().from.w += tile.w;
                changing.back().to.w += tile.w;
            } else {
                changing.push_back({source, tile});
            }
        }
    }
    if (changing.empty()) {
        steps.drop();
        return;
    }
    while (!guard.clicked()) {
        transition_turn();
        const int64_t weight = fade_level(rate, start);
        if (weight > 255) break;
        for (const FadeTile& tile : changing) repaint_request(&target, &tile.to);
        steps.step([&, weight] {
            prepare();
            for (const FadeTile& tile : changing)
                blend_tile(src, old->buffer(), target, tile, static_cast<int>(weight));
        });
    }
    // The caller's final copy covers every tile.
    steps.drop();
}

void fade_steps(VideoBuffer& target, const Rect& rect, int64_t rate, bool white, const TransitionGuard& guard)
{
    msg_pump();
    const uint32_t start = engine_clock();
    std::vector<Rect> changing;
    for (const Rect& tile : fade_tiles(rect))
        if (!all_bytes(target, tile, white ? 255 : 0)) {
            repaint_request(&target, &tile);
            if (!changing.empty() && joins(changing.back(), tile))
                changing.back().w += tile.w;
            else
                changing.push_back(tile);
        }
    int64_t previous = 0;
    // Steps move the bytes by saturating amounts, and two such moves are
    // one by their sum (never past 254): unseen, the steps nothing looks at
    // are summed into the next one drawn (124M instructions less on the
    // sample game's play-through).
    TransitionSteps steps;
    int amount = 0;
    while (!changing.empty() && !guard.clicked()) {
        transition_turn();
        const int64_t level = fade_level(rate, start);
        if (level > 254) break;
        amount += static_cast<int>(level - previous);
        previous = level;
        for (const Rect& tile : changing) repaint_request(&target, &tile);
        steps.step([&] {
            for (const Rect& tile : changing)
                for (int y = 0; y < tile.h; ++y) {
                    uint8_t* row = target.row(tile.y + y) + tile.x * 3;
                    white ? fade_row_raise(row, static_cast<size_t>(tile.w) * 3, amount)
                          : fade_row_lower(row, static_cast<size_t>(tile.w) * 3, amount);
                }
            amount = 0;
        });
    }
    // The caller's final fill covers every tile.
    steps.drop();
}

}  // namespace

TransitionServices& transition_services()
{
    return services;
}

void transition_services_reset()
{
    services = TransitionServices{};
}

int transition_speed()
{
    if (services.fixed_speed()) return 100;
    return std::clamp(player_settings().effect_speed, 0, 150);
}

std::vector<Rect> fade_tiles(const Rect& r)
{
    if (r.w < 80 || r.h < 80) return {r};
    std::vector<Rect> tiles;
    tiles.reserve(64);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const int x0 = i * r.w / 8, x1 = (i + 1) * r.w / 8;
            const int y0 = j * r.h / 8, y1 = (j + 1) * r.h / 8;
            tiles.push_back({r.x + x0, r.y + y0, x1 - x0, y1 - y0});
        }
    return tiles;
}

bool cross_fade(int32_t src, Rect rect, int32_t dx, int32_t dy, int rate)
{
    VideoBuffer* source = page_find(src);
    VideoBuffer* target = page_current();
    if (!source || !target) return false;
    Rect to{dx, dy, 0, 0};
    if (clip_copy_rects(*source, rect, *target, to) != 0) {
        msg_pump();
        return false;
    }
    const TransitionGuard guard;
    const int64_t h = std::llabs(static_cast<int64_t>(rate));
    if (h != 0 && !guard.nested() && !source->is8bit && !target->is8bit)
        cross_fade_steps(*source, rect, *target, to, h, guard);
    page_copy(src, rect, page_current_number(), to.x, to.y);
    msg_pump();
    return guard.clicked() && !guard.nested();
}

bool fade_to_colour(Rect rect, int rate, bool white)
{
    VideoBuffer* target = page_current();
    if (!target || clip_to_target(rect) != 0) return false;
    const TransitionGuard guard;
    const int64_t h = std::llabs(static_cast<int64_t>(rate));
    if (h != 0 && !guard.nested() && !target->is8bit) fade_steps(*target, rect, h, white, guard);
    page_fill(rect.x, rect.y, rect.w, rect.h, white ? 0xFFFFFF : 0);
    msg_pump();
    return guard.clicked() && !guard.nested();
}

namespace {

// The rate of a timed fade for a (negative) transition number at the
// speed: n * 100 / speed, -255 at speed 0, and -1 where that gives 0.
int64_t timed_rate(int32_t n, int speed)
{
    if (speed == 0) return -255;
    const int64_t r = static_cast<int64_t>(n) * 100 / speed;
    return r == 0 ? -1 : r;
}

Rect whole(int32_t page)
{
    const VideoBuffer* buffer = page_find(page);
    return buffer ? Rect{0, 0, buffer->width, buffer->height} : Rect{};
}

int clamp_rate(int64_t rate)
{
    return static_cast<int>(std::clamp<int64_t>(rate, -0x7FFFFFFF, 0x7FFFFFFF));
}

void fill_page(int32_t page, int32_t colour)
{
    if (page_select(page) != 0) return;
    const Rect all = whole(page);
    page_fill(0, 0, all.w, all.h, colour);
}

}  // namespace

void op_grp_transition(int32_t n)
{
    if (n >= 0) {
        transition_effect(n);
        services.announce(true);
        return;
    }
    const int64_t r = timed_rate(n, transition_speed());
    page_select(screen_page);
    cross_fade(next_screen_page, whole(screen_page), 0, 0, clamp_rate(-r));
}

void op_grp_colour_out(int32_t n, bool white)
{
    const int32_t colour = white ? 0xFFFFFF : 0;
    services.announce(false);
    update_lock();
    for (int32_t page : {background_page, int32_t{12}})
        if (page_find(page)) fill_page(page, colour);
    update_unlock();
    const int speed = transition_speed();
    const int64_t r = timed_rate(n, speed);
    if (n >= 0) {
        fill_page(next_screen_page, colour);
        services.sprites_draw(next_screen_page);
        transition_effect(n);
    } else if (speed != 0 && r > -255) {
        fill_page(next_screen_page, colour);
        const bool sprites = services.sprites_draw(next_screen_page);
        page_select(screen_page);
        if (sprites)
            cross_fade(next_screen_page, whole(screen_page), 0, 0, clamp_rate(-r));
        else
            fade_to_colour(whole(screen_page), clamp_rate(-r), white);
    } else {
        fill_page(screen_page, colour);
        services.sprites_draw(screen_page);
    }
    services.announce(true);
}

void op_grp_mask_wipe(int32_t mask_page, int32_t rate, int32_t softness)
{
    const int speed = transition_speed();
    if (speed == 0 || speed == 1) {
        page_copy(next_screen_page, whole(next_screen_page), screen_page, 0, 0);
        return;
    }
    const VideoBuffer* mask = page_find(mask_page);
    const VideoBuffer* screen = page_find(screen_page);
    if (!mask || !mask->is8bit || (screen && (mask->width < screen->width || mask->height < screen->height)))
        graphics_report("grp_mask_wipe : マスクには画面の大きさ以上の8Bitページを指定してください (ページ" +
                        std::to_string(mask_page) + ")");
    page_select(screen_page);
    mask_wipe(next_screen_page, mask_page, clamp_rate(static_cast<int64_t>(rate) * 100 / speed),
              clamp_rate(static_cast<int64_t>(softness) * 100 / speed));
    services.announce(true);
}

}  // namespace r72
