#include "graphics/transition_pacing.h"

#include <cstring>

#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/timer.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

// About one frame of a fast display; short enough for smooth fades, long
// enough that a transition does not spin a processor core.
constexpr uint32_t turn_ms = 5;

int running = 0;
bool clicked_flag = false;
TransitionSteps* active_steps = nullptr;

void settle_active_steps()
{
    if (active_steps) active_steps->settle();
}

int click_hook(int32_t id, int32_t)
{
    if (id == input_left || id == input_right || id == input_middle) clicked_flag = true;
    return 0;
}

}  // namespace

void transition_turn()
{
    msg_pump();
    spin_wait(turn_ms);
}

uint32_t transition_elapsed(uint32_t start)
{
    const uint32_t now = clock_tick();
    // The clock wraps like a 32-bit counter; either order counts.
    const uint32_t forward = now - start;
    const uint32_t backward = start - now;
    return forward < backward ? forward : backward;
}

void transition_pause(uint32_t ms)
{
    const uint32_t start = clock_tick();
    while (transition_elapsed(start) < ms) transition_turn();
}

TransitionGuard::TransitionGuard() : nested_(running > 0)
{
    if (!nested_) {
        clicked_flag = false;
        input_press_hook_add(click_hook);
    }
    ++running;
}

TransitionGuard::~TransitionGuard()
{
    --running;
    if (!nested_) input_press_hook_remove(click_hook);
}

bool TransitionGuard::clicked() const
{
    return clicked_flag;
}

OldScreen::OldScreen(const VideoBuffer& page) : number_(video_buffer_free_number())
{
    // A 24-bit page fills the whole copy, which then needs no zeroing first
    // (its 921,600 bytes at 640 x 480 per transition).
    if (page.is8bit)
        CreateVideoBuffer24(page.width, page.height, number_);
    else
        CreateVideoBufferUnfilled(page.width, page.height, number_, false);
    buffer_ = page_find(number_);
    std::memcpy(buffer_->pixels, page.pixels, static_cast<size_t>(page.pitch) * page.height);
}

OldScreen::~OldScreen()
{
    DeleteVideoBuffer(number_);
}

TransitionSteps::TransitionSteps(bool replacing)
    : unseen_(replacing && host_installed() && host().window && !host().window->seen()), outer_(active_steps)
{
    if (!unseen_) return;
    active_steps = this;
    add_settle_hook(settle_active_steps);
}

TransitionSteps::~TransitionSteps()
{
    if (!unseen_) return;
    settle();
    active_steps = outer_;
    if (!outer_) remove_settle_hook(settle_active_steps);
}

void TransitionSteps::step(std::function<void()> step)
{
    if (unseen_)
        kept_ = std::move(step);
    else
        step();
}

void TransitionSteps::settle()
{
    if (!kept_) return;
    // Taken first: the step may pump, and so come back here.
    const std::function<void()> step = std::move(kept_);
    kept_ = nullptr;
    step();
}

bool transition_running()
{
    return running > 0;
}

}  // namespace r72
