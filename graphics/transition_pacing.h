// The pacing shared by the transitions: one turn of a transition's loop,
// the click that stops a transition, and the guard that lets only one
// transition run at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace r72 {

struct VideoBuffer;

// One turn: pumps window messages (painting what changed) and lets a few
// milliseconds pass, so the screen keeps up and a headless run's virtual
// clock moves on.
void transition_turn();

// Milliseconds of the engine clock since `start` (the clock read as the
// waiting loops read it).
uint32_t transition_elapsed(uint32_t start);

// Pumps turns until `ms` milliseconds of the engine clock have passed.
void transition_pause(uint32_t ms);

// While one of these lives, a press of any mouse-button event sets the
// clicked flag (the press still reaches the input table), and
// transition_running() is true. Only the first of nested guards counts as
// running a transition: a later one reports `nested`.
class TransitionGuard {
public:
    TransitionGuard();
    ~TransitionGuard();
    TransitionGuard(const TransitionGuard&) = delete;
    TransitionGuard& operator=(const TransitionGuard&) = delete;

    bool nested() const { return nested_; }
    bool clicked() const;

private:
    bool nested_;
};

// A work buffer holding a copy of all of a 24-bit page (the old screen),
// under a number no script sees; deleted with this object.
class OldScreen {
public:
    explicit OldScreen(const VideoBuffer& page);
    ~OldScreen();
    OldScreen(const OldScreen&) = delete;
    OldScreen& operator=(const OldScreen&) = delete;

    const VideoBuffer& buffer() const { return *buffer_; }

private:
    int32_t number_;
    VideoBuffer* buffer_;
};

// The drawing of a transition's steps. Each step draws over the one
// before, so when nobody sees the screen (Window::seen) only the latest
// step is kept, and drawn once something could look at the pages: before
// a message reaches the window hooks or the idle hooks run, when the
// engine ends, at settle() and at the end of the transition. Seen, each
// step is drawn at once; so is each step of one that builds on the pixels
// of the one before (`replacing` false).
class TransitionSteps {
public:
    explicit TransitionSteps(bool replacing = true);
    ~TransitionSteps();
    TransitionSteps(const TransitionSteps&) = delete;
    TransitionSteps& operator=(const TransitionSteps&) = delete;

    // Draws `step` now, or keeps it in place of the step kept before.
    void step(std::function<void()> step);
    // Draws the step kept, if any.
    void settle();
    // Forgets the step kept: the caller draws over all of it.
    void drop() { kept_ = nullptr; }

private:
    bool unseen_;
    std::function<void()> kept_;
    TransitionSteps* outer_;
};

}  // namespace r72
