// Pointer areas: a named group of rectangles polled against the mouse.
// Each area has callbacks for the pointer entering and leaving it and for
// a decide or cancel over it; the group has two more for a decide or
// cancel with no area under the pointer. The item selector and the page
// menu build one group per run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace r72 {

constexpr int area_group_capacity = 64;
// An area larger than this (in square pixels) is left for a smaller area
// inside it.
constexpr int64_t area_small_limit = 4000;

// Callbacks receive the area's absolute position (or the pointer's, for
// the group's outside callbacks).
using AreaCallback = std::function<void(int32_t x, int32_t y)>;

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;  // relative to the origin
    AreaCallback enter, leave, decide, cancel;
};

struct AreaGroup {
    std::string name;
    int32_t x = 0, y = 0;  // origin
    std::vector<Area> areas;
    AreaCallback decide_outside, cancel_outside;
    int hovered = -1;
};

// Adds an area; false (and nothing added) when the group is full.
bool area_add(AreaGroup& group, Area area);

// The area under the pointer: among those containing it, the one with the
// smallest width x height (the first of equal ones); -1 when none.
int area_under(const AreaGroup& group, int32_t x, int32_t y);
// Whether the pointer has left area `index`: it is outside it, or, for an
// area larger than area_small_limit, inside another area no larger than
// that.
bool area_left(const AreaGroup& group, int index, int32_t x, int32_t y);

// What one poll sees: the pointer and whether a decide or a cancel is
// asked for.
struct PointerInput {
    int32_t x = 0, y = 0;
    bool decide = false;
    bool cancel = false;
};
// One poll from given input: leave, enter, then decide and cancel.
void area_group_step(AreaGroup& group, const PointerInput& input);
// One poll of the mouse: decide is the left button or the decide key,
// cancel the right button or the cancel key.
void area_group_poll(AreaGroup& group);

}  // namespace r72
