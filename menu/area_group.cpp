/*
 * Hit-tests pointer areas whose rectangles are relative to the group origin, preferring the
 * smallest area that contains the pointer. area_left adds a rule by which a large area gives way
 * to a small one inside it. area_group_step applies one poll in a fixed order, leave, then enter,
 * then decide or cancel, with hovered carried between polls. area_group_poll builds that input
 * from the mouse snapshot, recent clicks and key bits.
 */
#include "menu/area_group.h"

#include "menu/input_devices.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

// Computed in 64 bits so that large int32 sizes do not overflow.
int64_t area_size(const Area& area) { return int64_t(area.width) * area.height; }

bool contains(const AreaGroup& group, const Area& area, int32_t x, int32_t y)
{
    const int32_t left = group.x + area.x;
    const int32_t top = group.y + area.y;
    // Half-open bounds: an area 10 wide at left 100 covers x from 100 to 109.
    return x >= left && x < left + area.width && y >= top && y < top + area.height;
}

void call(const AreaCallback& callback, int32_t x, int32_t y)
{
    if (callback)
        callback(x, y);
}

}  // namespace

bool area_add(AreaGroup& group, Area area)
{
    if (group.areas.size() >= area_group_capacity)
        return false;
    group.areas.push_back(std::move(area));
    return true;
}

int area_under(const AreaGroup& group, int32_t x, int32_t y)
{
    int found = -1;
    for (int i = 0; i < int(group.areas.size()); ++i) {
        const Area& area = group.areas[i];
        if (!contains(group, area, x, y))
            continue;
        // The strict comparison keeps the first of equal sizes. For example, a 40×30 button (1200)
        // inside a 200×100 panel (20000) wins when the pointer is over both.
        if (found < 0 || area_size(area) < area_size(group.areas[found]))
            found = i;
    }
    return found;
}

bool area_left(const AreaGroup& group, int index, int32_t x, int32_t y)
{
    const Area& area = group.areas[index];
    if (!contains(group, area, x, y))
        return true;
    // A small area counts as left only when the pointer is outside it.
    if (area_size(area) <= area_small_limit)
        return false;
    // A large area counts as left when the pointer is over a small area inside it, so the small
    // one can take the hover on the same poll.
    for (int i = 0; i < int(group.areas.size()); ++i)
        if (i != index && area_size(group.areas[i]) <= area_small_limit && contains(group, group.areas[i], x, y))
            return true;
    return false;
}

void area_group_step(AreaGroup& group, const PointerInput& input)
{
    // A stale index, left after areas were removed, is dropped without a leave callback.
    if (group.hovered >= int(group.areas.size()))
        group.hovered = -1;
    // hovered is cleared before the leave callback runs, so the callback sees no area hovered.
    if (group.hovered >= 0 && area_left(group, group.hovered, input.x, input.y)) {
        const Area& area = group.areas[group.hovered];
        group.hovered = -1;
        call(area.leave, group.x + area.x, group.y + area.y);
    }
    // Runs after a leave on the same poll, so the pointer can move straight from one area to
    // another.
    if (group.hovered < 0) {
        const int under = area_under(group, input.x, input.y);
        if (under >= 0) {
            group.hovered = under;
            const Area& area = group.areas[under];
            call(area.enter, group.x + area.x, group.y + area.y);
        }
    }
    // A callback above may have ended the menu and emptied the group.
    const Area* hovered = group.hovered >= 0 && group.hovered < int(group.areas.size()) ? &group.areas[group.hovered]
                                                                                      : nullptr;
    // When both decide and cancel are set in one poll, only decide is handled.
    if (input.decide) {
        if (hovered)
            call(hovered->decide, group.x + hovered->x, group.y + hovered->y);
        else
            call(group.decide_outside, input.x, input.y);
    } else if (input.cancel) {
        if (hovered)
            call(hovered->cancel, group.x + hovered->x, group.y + hovered->y);
        else
            call(group.cancel_outside, input.x, input.y);
    }
}

void area_group_poll(AreaGroup& group)
{
    const MouseSnapshot mouse = mouse_snapshot();
    const uint32_t keys = key_bits();
    PointerInput input;
    input.x = mouse.x;
    input.y = mouse.y;
    // A recent click counts even when the button is up again, so that a
    // quick click is never lost between two polls (other polls take the
    // mouse's press counts).
    input.decide = mouse.pressed[0] || input_recent(input_left) != 0 || (keys & key_bit_decide) != 0;
    input.cancel = mouse.pressed[1] || input_recent(input_right) != 0 || (keys & key_bit_cancel) != 0;
    area_group_step(group, input);
}

}  // namespace r72
