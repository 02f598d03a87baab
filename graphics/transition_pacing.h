// The pacing shared by the transitions: one turn of a transition's loop,
// the click that stops a transition, and the guard that lets only one
// transition run at a time.
#pragma once

#include <cstdint>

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

}  // namespace r72
