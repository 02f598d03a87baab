/*
 * Keeps a fixed table of input slots, one per event id, each holding the last press time and
 * value, a press count and whether the input is down. input_press and input_release, called from
 * the device hooks, are the writers. A registered press or release hook may claim an event first
 * and keep it from the table. Queries look a slot up by id and return defaults when none exists,
 * and the forget functions clear slots so later presses count afresh.
 */
#include "menu/input_events.h"

#include <algorithm>
#include <array>

#include "host/message_pump.h"
#include "host/timer.h"

namespace r72 {

namespace {

struct InputSlot {
    int32_t id = 0;
    uint32_t press_time = 0;
    int32_t value = 0;
    int32_t press_count = 0;
    bool down = false;
};

std::array<InputSlot, input_slot_count> slots{};
std::array<InputPressHook, input_hook_capacity> press_hooks{};
std::array<InputReleaseHook, input_hook_capacity> release_hooks{};

InputSlot* find(int32_t id)
{
    // Id 0 marks a free slot, so find(0) matches nothing.
    for (InputSlot& slot : slots)
        if (slot.id == id && id != 0)
            return &slot;
    return nullptr;
}

template <typename Hook, size_t N>
int add_hook(std::array<Hook, N>& table, Hook hook)
{
    // Returns 1 for a null hook, a hook already present, or a full table, and 0 once the hook is
    // stored.
    if (!hook || std::find(table.begin(), table.end(), hook) != table.end())
        return 1;
    auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end())
        return 1;
    *free = hook;
    return 0;
}

template <typename Hook, size_t N>
void remove_hook(std::array<Hook, N>& table, Hook hook)
{
    // Every equal entry becomes null, leaving holes that add_hook reuses.
    std::replace(table.begin(), table.end(), hook, Hook{nullptr});
}

}  // namespace

void input_press(int32_t id, int32_t value)
{
    // The first hook returning nonzero swallows the press, so no slot is made or changed.
    for (InputPressHook hook : press_hooks)
        if (hook && hook(id, value))
            return;
    InputSlot* slot = find(id);
    if (!slot) {
        auto free = std::find_if(slots.begin(), slots.end(), [](const InputSlot& s) { return s.id == 0; });
        // With no free slot, slot 0 is overwritten and its id's record is lost.
        slot = free != slots.end() ? &*free : &slots[0];
        *slot = {id, 0, 0, 0, false};
    }
    slot->press_time = engine_clock();
    slot->value = value;
    ++slot->press_count;
    slot->down = true;
}

void input_release(int32_t id)
{
    // Hooks run only for ids that already have a slot.
    InputSlot* slot = find(id);
    if (!slot)
        return;
    for (InputReleaseHook hook : release_hooks)
        if (hook && hook(id))
            return;
    slot->down = false;
}

int input_press_hook_add(InputPressHook hook) { return add_hook(press_hooks, hook); }
void input_press_hook_remove(InputPressHook hook) { remove_hook(press_hooks, hook); }
int input_release_hook_add(InputReleaseHook hook) { return add_hook(release_hooks, hook); }
void input_release_hook_remove(InputReleaseHook hook) { remove_hook(release_hooks, hook); }

int32_t input_press_count(int32_t id)
{
    const InputSlot* slot = find(id);
    return slot ? slot->press_count : 0;
}

int32_t input_value(int32_t id)
{
    const InputSlot* slot = find(id);
    return slot ? slot->value : 0;
}

int32_t input_since_press(int32_t id)
{
    const InputSlot* slot = find(id);
    // Returns -1 when there is no slot; the unsigned subtraction carries over a clock wrap.
    return slot ? static_cast<int32_t>(engine_clock() - slot->press_time) : -1;
}

bool input_down(int32_t id)
{
    const InputSlot* slot = find(id);
    return slot && slot->down;
}

int32_t input_recent(int32_t id)
{
    const InputSlot* slot = find(id);
    if (!slot || slot->press_count == 0)
        return 0;
    const uint32_t age = engine_clock() - slot->press_time;
    // For example, three presses with the last one inside input_recent_ms give 3; later they give
    // 0, though press_count stays 3.
    return age <= input_recent_ms ? slot->press_count : 0;
}

uint32_t input_clicked(int mask)
{
    msg_pump();
    const int32_t ids[] = {input_left, input_right, input_middle};
    for (int i = 0; i < 3; ++i)
        if ((mask & (1 << i)) && input_recent(ids[i]))
            return static_cast<uint32_t>(input_value(ids[i])) | 0x80000000u;
    return 0;
}

void input_forget(int32_t id)
{
    if (InputSlot* slot = find(id))
        *slot = {};
}

void input_clear_clicks()
{
    input_forget(input_left);
    input_forget(input_right);
    input_forget(input_middle);
}

void input_forget_from(int32_t first_id)
{
    // Clears every slot with an id of at least first_id.
    for (InputSlot& slot : slots)
        if (slot.id >= first_id)
            slot = {};
}

void input_events_reset()
{
    slots.fill({});
    press_hooks.fill(nullptr);
    release_hooks.fill(nullptr);
}

}  // namespace r72
