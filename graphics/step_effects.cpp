// The sixteen numbered step effects that bring page 1 onto page 0: column
// sweeps, spirals in 12 x 12 blocks, random tiles, closing and opening
// boxes, dissolves and falling or rising lines.
//
// Effects 0 to 7, 10 and 11 wait between steps for a time scaled by the
// transition speed; the dissolves (8, 9, 12 to 15) move on 25 ms a step
// whatever the speed, which instead chooses how many steps they take.
// After every paced step a click or the skip mode puts all of page 1 on
// the screen and ends the effect.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <utility>

#include "graphics/copy_plain.h"
#include "graphics/graphics_init.h"
#include "graphics/screen_gate.h"
#include "graphics/transition_pacing.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/timer.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

constexpr uint32_t dissolve_step_ms = 25;

class StepEffect {
public:
    StepEffect() : speed_(transition_speed()), last_(clock_tick())
    {
        const VideoBuffer* next = page_find(next_screen_page);
        width_ = next ? next->width : 0;
        height_ = next ? next->height : 0;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    int speed_class() const { return speed_ / 50; }

    void copy(int x, int y, int w, int h) const
    {
        if (w > 0 && h > 0) page_copy(next_screen_page, Rect{x, y, w, h}, screen_page, x, y);
    }
    void copy_all() const { copy(0, 0, width_, height_); }

    // After a step: true (with page 1 on the screen) when the skip mode is
    // on or the player clicked.
    bool skip_check() const
    {
        if (!transition_services().skip_mode_on() && input_clicked(3) == 0) return false;
        copy_all();
        input_clear_clicks();
        return true;
    }

    // Waits until ms, scaled by the speed, have passed since the last step.
    void step_wait(uint32_t ms)
    {
        const uint32_t needed = ms * static_cast<uint32_t>(speed_) / 100;
        while (transition_elapsed(last_) < needed) {
            transition_services().music_idle();
            transition_turn();
        }
        last_ = clock_tick();
    }

    bool paced_step(uint32_t ms)
    {
        if (skip_check()) return true;
        step_wait(ms);
        return false;
    }

private:
    int speed_;
    uint32_t last_;
    int width_ = 0;
    int height_ = 0;
};

// Copies under the update lock, then one repaint of the whole screen: the
// same picture as one repaint per copy, with far fewer requests.
template <typename Copies>
void copy_batch(Copies copies)
{
    update_lock();
    copies();
    update_unlock();
    repaint_request(page_find(screen_page), nullptr);
}

bool columns(StepEffect& e, bool backwards)
{
    for (int k = 0; k < 12; ++k) {
        const int i = backwards ? 11 - k : k;
        copy_batch([&] {
            for (int x = i; x < e.width(); x += 12) e.copy(x, 0, 1, e.height());
        });
        repaint_flush();
        if (e.paced_step(40)) return true;
    }
    return false;
}

constexpr std::array<std::pair<int, int>, 16> spiral_cells = {{
    {0, 0},
    {3, 0},
    {6, 0},
    {9, 0},
    {9, 3},
    {9, 6},
    {9, 9},
    {6, 9},
    {3, 9},
    {0, 9},
    {0, 6},
    {0, 3},
    {3, 3},
    {6, 3},
    {6, 6},
    {3, 6},
}};

bool spiral(StepEffect& e, bool backwards)
{
    for (int k = 0; k < 16; ++k) {
        const auto [cx, cy] = spiral_cells[backwards ? 15 - k : k];
        for (int row = 0; row < e.height(); row += 12) {
            update_lock();
            for (int col = 0; col < e.width(); col += 12) e.copy(col + cx, row + cy, 3, 3);
            update_unlock();
            const Rect band{0, row + cy, e.width(), 3};
            repaint_request(page_find(screen_page), &band);
        }
        if (e.paced_step(30)) return true;
    }
    return false;
}

bool random_tiles(StepEffect& e)
{
    std::array<int, 16> order;
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < 16; ++i) std::swap(order[i], order[graphics_random() & 15]);
    for (int c : order) {
        const int x0 = (c % 4) * e.width() / 4, x1 = (c % 4 + 1) * e.width() / 4;
        const int y0 = (c / 4) * e.height() / 4, y1 = (c / 4 + 1) * e.height() / 4;
        e.copy(x0, y0, x1 - x0, y1 - y0);
        if (e.paced_step(30)) return true;
    }
    return false;
}

void box_step(StepEffect& e, int i)
{
    const int w = e.width(), h = e.height();
    const int d = i * w / 80, y = i * h / 80;
    const int t = (i + 1) * w / 80 - d + 1;
    const int inner = y + t;
    e.copy(d, y, w - 2 * d, t);
    e.copy(d, h - t - y, w - 2 * d, t);
    e.copy(d, inner, t, h - 2 * inner);
    e.copy(w - t - d, inner, t, h - 2 * inner);
}

bool box(StepEffect& e, bool opening)
{
    for (int k = 0; k < 40; ++k) {
        box_step(e, opening ? 39 - k : k);
        if (e.paced_step(10)) return true;
    }
    return false;
}

void line_step(StepEffect& e, int o)
{
    copy_batch([&] {
        for (int k = 0; k < 16; ++k) e.copy(0, o - 17 * k, e.width(), 1);
    });
}

bool lines(StepEffect& e, bool rising)
{
    if (!rising) {
        for (int o = 15; o < e.height() + 272; o += 16) {
            line_step(e, o);
            if (e.paced_step(15)) return true;
        }
    } else {
        for (int o = e.height() + 271; o >= 0; o -= 16) {
            line_step(e, o);
            if (e.paced_step(15)) return true;
        }
    }
    return false;
}

// The pixels of page 1 copied by a dissolve step: `chosen` (y, w, copy)
// calls copy(x) for each pixel x (below w) of row y that is copied. Both
// pages must have the same depth; otherwise the whole picture goes at once.
// Visiting only the copied pixels, not testing every one, makes a dissolve
// step about four times cheaper (callgrind, sample play-through).
template <typename Chosen>
void dissolve_step(const StepEffect& e, Chosen chosen)
{
    const VideoBuffer* from = page_find(next_screen_page);
    VideoBuffer* to = page_find(screen_page);
    if (!from || !to || from->is8bit != to->is8bit) {
        e.copy_all();
        return;
    }
    const int bytes = from->is8bit ? 1 : 3;
    const int w = std::min(from->width, to->width), h = std::min(from->height, to->height);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = from->row(y);
        uint8_t* dst = to->row(y);
        chosen(y, w, [&](int x) { std::memcpy(dst + x * bytes, src + x * bytes, bytes); });
    }
    const Rect all{0, 0, w, h};
    repaint_request(to, &all);
    clock_advance(dissolve_step_ms);
    transition_pause(dissolve_step_ms);
}

// Step s copies the pixels x of row y with x mod steps == (s + y) mod steps.
void checkerboard(const StepEffect& e, int steps)
{
    for (int s = 0; s < steps; ++s)
        dissolve_step(e, [&](int y, int w, auto copy) {
            for (int x = (s + y) % steps; x < w; x += steps) copy(x);
        });
}

// Step s copies, in row y, groups of 8 pixels every 8 * steps pixels from
// pixel ((s + y) mod steps) * 8, pixel b of a group where bit b of `mask`
// is set.
void mask_dissolve(const StepEffect& e, uint8_t mask, int steps)
{
    const int period = 8 * steps;
    for (int s = 0; s < steps; ++s)
        dissolve_step(e, [&](int y, int w, auto copy) {
            for (int group = ((s + y) % steps) * 8; group < w; group += period)
                for (int b = 0; b < 8 && group + b < w; ++b)
                    if ((mask >> b) & 1) copy(group + b);
        });
}

// Masks of a dissolve, each followed by the skip check.
bool masks(StepEffect& e, std::initializer_list<uint8_t> list, int steps)
{
    for (uint8_t mask : list) {
        mask_dissolve(e, mask, steps);
        if (e.skip_check()) return true;
    }
    return false;
}

// Speed class 3 (speed 150, the slowest) has no variant of its own in the
// dissolves; it uses the variant of class 2, so page 1 always arrives.
bool dissolve_8(StepEffect& e)
{
    switch (e.speed_class()) {
        case 0:
            checkerboard(e, 2);
            return false;
        case 1:
            return masks(e, {0x55, 0xFF}, 2);
        default:
            return masks(e, {0x11, 0x55, 0x77, 0xFF}, 5);
    }
}

void dissolve_12(StepEffect& e)
{
    switch (e.speed_class()) {
        case 0:
            e.copy_all();
            break;
        case 1:
            checkerboard(e, 2);
            break;
        default:
            mask_dissolve(e, 0x55, 2);
            mask_dissolve(e, 0xFF, 2);
    }
}

void dissolve_14(StepEffect& e)
{
    if (e.speed_class() < 2)
        e.copy_all();
    else
        checkerboard(e, 2);
}

bool run_effect(StepEffect& e, int n)
{
    switch (n) {
        case 0:
            return columns(e, false);
        case 1:
            return columns(e, true);
        case 3:
            return spiral(e, true);
        case 4:
        case 5:
            return random_tiles(e);
        case 6:
            return box(e, false);
        case 7:
            return box(e, true);
        case 8:
        case 9:
            return dissolve_8(e);
        case 10:
            return lines(e, false);
        case 11:
            return lines(e, true);
        case 12:
        case 13:
            dissolve_12(e);
            return false;
        case 14:
        case 15:
            dissolve_14(e);
            return false;
        default:
            return spiral(e, false);  // 2, and every number from 16 on
    }
}

}  // namespace

bool transition_effect(int n)
{
    const TransitionGuard guard;
    StepEffect effect;
    const bool stopped = !guard.nested() && run_effect(effect, n);
    // Every pixel of page 1 ends on the screen, whatever the effect's steps
    // left out at the edges of odd sizes (and at once when nested).
    effect.copy_all();
    return stopped;
}

}  // namespace r72
