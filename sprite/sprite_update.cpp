/*
 * Runs the periodic sprite update. At most once per interval, or whenever forced, it calls the
 * script draw callbacks, steps each shown sprite's animation, move and fade, and marks the old and
 * new rectangles in a dirty grid. It then composes those blocks onto the screen page, or, during
 * an unseen wait, adds them to a pending grid that sprite_settle composes later. Moves and fades
 * share a lazy clock: the command leaves the duration in the end field with start 0, and the first
 * step turns that into absolute times. Arrived moves are reset and their callbacks run after
 * composition.
 */
#include "sprite/sprite_update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "graphics/screen_gate.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/timer.h"
#include "sprite/dirty_grid.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_table.h"

namespace r72 {

namespace {

// Both guards protect against re-entry through script callbacks that
// wait (and so update again), not against other threads.
std::atomic<bool> update_guard{false};
std::atomic<bool> draw_callback_guard{false};
// This is the engine clock of the last update that ran. The interval test uses the absolute
// difference, so a clock that jumps backwards also triggers an update.
uint32_t last_update = 0;
// Each non-empty string is a callback name; an empty string marks a free slot.
std::array<std::string, draw_callback_capacity> draw_callbacks;

// Unsigned subtraction followed by a signed cast keeps the difference correct across the 32-bit
// wrap, so now 5 and then 0xFFFFFFFB give 10.
int32_t elapsed(uint32_t now, uint32_t then)
{
    return static_cast<int32_t>(now - then);
}

// Where a move or fade stands: the fraction t / total of the way, and
// whether it has arrived. The first step after the command starts the
// clock; the duration waited in `end` until then.
struct Progress {
    bool started = false;
    bool arrived = false;
    int64_t t = 0;
    int64_t total = 1;
};

// On the first call, start becomes now and end becomes now plus the stored duration, and an
// unstarted Progress is returned so nothing moves this step. For example, duration 300 at now 1000
// gives start 1000 and end 1300; at now 1150 the result is t 150 of total 300. Past the end, or
// with a total of zero or less, it reports arrival with t clamped to total.
Progress progress(uint32_t& start, uint32_t& end, uint32_t now)
{
    if (start == 0) {
        start = now;
        end = now + end;
        return {};
    }
    Progress p{true, false, elapsed(now, start), elapsed(end, start)};
    if (p.total < p.t || p.total <= 0) {
        p.arrived = true;
        p.t = p.total;
    }
    return p;
}

// The interpolation is done in 64 bits so the product cannot overflow, and the division truncates
// toward zero. From 0 to 100 at t 150 of 300 this gives 50.
int32_t along(int32_t from, int32_t to, const Progress& p)
{
    if (p.total <= 0) return to;
    return static_cast<int32_t>(from + (int64_t{to} - from) * p.t / p.total);
}

// Nothing runs while the sprite links are unwinding. Pending compositions are settled before any
// callback can look at the pages.
void call_draw_callbacks(uint32_t now)
{
    if (sprite_links().unwinding()) return;
    // The callbacks are script code, which may look at the pages.
    if (std::any_of(draw_callbacks.begin(), draw_callbacks.end(), [](const std::string& n) { return !n.empty(); }))
        sprite_settle();
    // A nested call made from inside a callback returns here and leaves the outer run to finish.
    if (draw_callback_guard.exchange(true)) return;
    // A copy: the callbacks may change the slots.
    const auto names = draw_callbacks;
    for (const std::string& name : names)
        if (!name.empty()) sprite_links().draw_callback(name, static_cast<int32_t>(now));
    draw_callback_guard.store(false);
}

// Only list records that are shown and have a move, fade or animation are stepped. All three steps
// run even if an earlier one changed something. Both the old and the new rectangle are marked, so
// the area the sprite leaves is redrawn too.
void step_sprites(uint32_t now, DirtyGrid& grid)
{
    auto table = sprite_table();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number; ++i) {
        Sprite& sprite = table[i];
        if (!sprite.shown() ||
            (sprite.move_state == motion_none && !sprite.animated && sprite.fade_state == motion_none))
            continue;
        const Rect before = sprite.screen_rect();
        const bool animated = sprite_animation_step(sprite, now);
        const bool moved = sprite_move_step(sprite, now);
        const bool faded = sprite_fade_step(sprite, now);
        if (animated || moved || faded) {
            grid.mark(before);
            grid.mark(sprite.screen_rect());
        }
    }
}

void compose_marked(const DirtyGrid& grid)
{
    // Each marked block is passed as the clip rectangle, so only the changed cells of the screen
    // page are composed again.
    grid.for_each_block([](const Rect& block) { sprite_compose(screen_page, &block, true); });
}

// Compositions put off while nobody sees the screen: the cells they cover.
// A composition draws each pixel from the background and the sprites as
// they stand, so composing the cells once with the latest state gives the
// pixels that composing them at every update would have left.
DirtyGrid pending_grid;
// True while pending_grid holds marks and sprite_settle is installed as both the page access hook
// and a settle hook.
bool pending = false;
// Counts the nested script waits; deferral is only considered while it is above 0.
int wait_depth = 0;
// The default condition always allows deferral until the script layer installs its own.
bool (*deferral_allowed)() = [] { return true; };

// Deferral needs every condition at once: inside a wait, a host with a window that is not seen, no
// transition running, no script update lock, and the script layer's permission.
bool deferring()
{
    return wait_depth > 0 && host_installed() && host().window && !host().window->seen() && !transition_running() &&
           script_update_lock_count() == 0 && deferral_allowed();
}

// The first deferral copies the grid only to take its size, then clears it and installs the hooks,
// so any later page reader forces composition first. Later deferrals only add their blocks.
void defer(const DirtyGrid& grid)
{
    if (!pending) {
        pending_grid = grid;
        pending_grid.clear();
        pending = true;
        page_access_hook = sprite_settle;
        add_settle_hook(sprite_settle);
    }
    grid.for_each_block([](const Rect& block) { pending_grid.mark(block); });
}

// Each arrived move goes back to motion_none. The callback is cleared before the call, so the
// script may set a new one, and the call works from a copy because the script may change the
// table.
void call_move_callbacks()
{
    if (sprite_links().unwinding()) return;
    auto table = sprite_table();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number; ++i) {
        Sprite& sprite = table[i];
        if (sprite.move_state != motion_arrived) continue;
        sprite.move_state = motion_none;
        if (sprite.callback.empty()) continue;
        const Sprite arrived = sprite;
        sprite.callback.clear();
        sprite_links().move_callback(arrived.callback, arrived.number, arrived.x, arrived.y);
    }
}

// This keeps the grid the size of the screen page; without a screen page the grid keeps its old
// size.
void resize_grid(DirtyGrid& grid)
{
    const VideoBuffer* screen = page_peek(screen_page);
    if (screen) grid.resize(screen->width, screen->height);
}

}  // namespace

// Collect mode is on only while the draw callbacks run. A given rectangle is always composed at
// once, never deferred. Move callbacks run after composition, so scripts see the arrived position
// already drawn.
void sprite_update(bool forced, const Rect* rect)
{
    if (update_guard.exchange(true)) return;
    const uint32_t now = engine_clock();
    // With the 11 ms interval, an update 12 ms after the last one runs, while one after exactly 11
    // ms does not.
    if (forced || std::abs(elapsed(now, last_update)) > static_cast<int32_t>(sprite_update_interval_ms)) {
        last_update = now;
        DirtyGrid& grid = sprite_dirty_grid();
        resize_grid(grid);
        grid.clear();
        sprite_collect_mode_set(true);
        call_draw_callbacks(now);
        sprite_collect_mode_set(false);
        step_sprites(now, grid);
        if (rect) grid.mark(*rect);
        if (!rect && deferring())
            defer(grid);
        else
            compose_marked(grid);
        call_move_callbacks();
    }
    update_guard.store(false);
}

void sprite_settle()
{
    if (!pending) return;
    // Cleared first: the compositions look pages up, which comes back here.
    pending = false;
    page_access_hook = nullptr;
    remove_settle_hook(sprite_settle);
    // Collect mode is switched off for the compositions and then restored, because settle can be
    // reached while the draw callbacks are collecting.
    const bool collecting = sprite_collect_mode();
    sprite_collect_mode_set(false);
    compose_marked(pending_grid);
    sprite_collect_mode_set(collecting);
}

void sprite_wait_enter()
{
    ++wait_depth;
}

void sprite_wait_leave()
{
    // Pending compositions are flushed before the depth drops, so nothing stays deferred once the
    // wait ends.
    sprite_settle();
    if (wait_depth > 0) --wait_depth;
}

void sprite_deferral_condition_set(bool (*allowed)())
{
    deferral_allowed = allowed;
}

// The frame index is clamped before use. A frame lasts while the elapsed time is below its
// duration; after that, frame_time advances by the duration under timing 1 (keeping a steady rate)
// or jumps to now. The next entry wraps after 128. cell_list_end restarts at entry 0, cell_base
// restores the creation source, and any other negative cell leaves the source as it is. Every
// frame change returns true.
bool sprite_animation_step(Sprite& sprite, uint32_t now)
{
    if (!sprite.animated) return false;
    const int32_t index = std::clamp(sprite.frame_index, 0, sprite_frame_capacity - 1);
    const int32_t duration = sprite.frames[index].duration;
    if (std::abs(int64_t{elapsed(now, sprite.frame_time)}) < duration) return false;
    sprite.frame_time = sprite.frame_timing == 1 ? sprite.frame_time + duration : now;
    sprite.frame_index = index + 1 < sprite_frame_capacity ? index + 1 : 0;
    int cell = sprite.frames[sprite.frame_index].cell;
    if (cell == cell_list_end) {
        sprite.frame_index = 0;
        cell = sprite.frames[0].cell;
    }
    if (cell == cell_base) {
        sprite.source_x = sprite.base_x;
        sprite.source_y = sprite.base_y;
    } else if (cell >= 0) {
        sprite_set_cell(sprite, cell);
    }
    return true;
}

// Returns false on the step that starts the clock and whenever the rounded position did not
// change. Arrival sets motion_arrived, which call_move_callbacks later clears.
bool sprite_move_step(Sprite& sprite, uint32_t now)
{
    if (sprite.move_state == motion_none) return false;
    const Progress p = progress(sprite.move_start, sprite.move_end, now);
    if (!p.started) return false;
    if (p.arrived) sprite.move_state = motion_arrived;
    const int32_t x = along(sprite.move_from_x, sprite.move_to_x, p);
    const int32_t y = along(sprite.move_from_y, sprite.move_to_y, p);
    if (x == sprite.x && y == sprite.y) return false;
    sprite.x = x;
    sprite.y = y;
    return true;
}

// This follows the same clock as a move. Arrival leaves fade_state at motion_arrived, since no
// later code here resets it.
bool sprite_fade_step(Sprite& sprite, uint32_t now)
{
    if (sprite.fade_state == motion_none) return false;
    const Progress p = progress(sprite.fade_start, sprite.fade_end, now);
    if (!p.started) return false;
    if (p.arrived) sprite.fade_state = motion_arrived;
    const int32_t level = along(sprite.fade_from, sprite.fade_to, p);
    if (level == sprite.fade_level) return false;
    sprite.fade_level = level;
    return true;
}

// Removing first keeps each name in at most one slot. Re-adding takes the first free slot, which
// may come before the name's old slot.
bool sprite_draw_callback_add(std::string_view name)
{
    sprite_draw_callback_remove(name);
    for (std::string& slot : draw_callbacks)
        if (slot.empty()) {
            slot = name;
            return true;
        }
    return false;
}

void sprite_draw_callback_remove(std::string_view name)
{
    for (std::string& slot : draw_callbacks)
        if (slot == name) slot.clear();
}

// Settling comes first, so deferred marks are composed from the old table rather than left pending
// after the records are cleared.
void sprite_reset()
{
    sprite_settle();
    wait_depth = 0;
    sprite_table_clear();
    last_update = 0;
    for (std::string& slot : draw_callbacks) slot.clear();
}

}  // namespace r72
