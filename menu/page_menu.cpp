/*
 * Runs a page menu to the end and returns its result. page_menu builds a pointer area group from
 * the table's enabled items, then loops until a decide, a cancel or a break marks the run
 * finished. Each pass either polls that group or reads the keyboard, depending on whether the
 * mouse is in use. A highlight swaps the item's rectangle between the look page and the display
 * page, and the next swap puts both back. The disabled list, the callbacks and the break
 * permission are set before a run, read during it and cleared when it returns.
 */
#include "menu/page_menu.h"

#include <algorithm>

#include "graphics/draw_commands.h"
#include "graphics/video_buffer.h"
#include "host/timer.h"
#include "menu/area_group.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "menu/item_selector.h"

namespace r72 {

namespace {

// One run's working data. The area callbacks hold it by reference, so it must outlive the group
// built from it; page_menu keeps both on its own stack.
struct PageMenuRun {
    PageMenuTable* table = nullptr;
    int32_t display = 0, look = 0;
    bool highlighted = false;
    bool finished = false;
};

// The state callers read through page_menu_state. Each event handler fills it before its callback
// runs, so callbacks see the item's rectangle and value.
PageMenuState state;
// Ids from page_menu_disable for the next run, at most page_menu_disabled_capacity of them;
// duplicates are kept.
std::vector<int32_t> disabled;
std::function<void()> on_highlight, on_unhighlight;
bool break_allowed = false;
// The innermost active run, or null. page_menu saves the previous value and puts it back, so
// nested runs unwind in order.
PageMenuRun* run_now = nullptr;

// Records the pointer position and the first two held buttons at the moment of each event.
void snapshot()
{
    const MouseSnapshot mouse = mouse_snapshot();
    state.pointer_x = mouse.x;
    state.pointer_y = mouse.y;
    state.left = mouse.held[0];
    state.right = mouse.held[1];
}

// The items up to the first of width 0, at most 20.
size_t item_count(const PageMenuTable& table)
{
    // With item widths 30, 30, 0, 30 the count is 2, so the fourth item is never found, drawn or
    // given an area.
    size_t n = 0;
    while (n < table.items.size() && n < page_menu_item_capacity && table.items[n].width != 0)
        ++n;
    return n;
}

// A linear search over the counted items only. With duplicate ids the first one wins, and an id
// past a zero-width item gives null.
const PageMenuItem* find(const PageMenuTable& table, int32_t id)
{
    const size_t n = item_count(table);
    for (size_t i = 0; i < n; ++i)
        if (table.items[i].id == id)
            return &table.items[i];
    return nullptr;
}

bool is_disabled(int32_t id) { return std::find(disabled.begin(), disabled.end(), id) != disabled.end(); }

// Swaps the rectangle held in state between the look page and the display page at the same
// position, so a second swap restores both. The current page is selected again afterwards so the
// caller's selection survives.
void exchange(const PageMenuRun& run)
{
    const int32_t target = page_current_number();
    op_grp_swap(run.look, state.x, state.y, state.width, state.height, run.display, state.x, state.y);
    page_select(target);
}

void highlight(PageMenuRun& run, int32_t id)
{
    const PageMenuItem* item = find(*run.table, id);
    // Does nothing while something is highlighted, so callers unhighlight first. It also does
    // nothing for an id with no counted item, such as page_menu_none, which leaves no highlight.
    if (run.highlighted || !item)
        return;
    snapshot();
    state.x = run.table->origin_x + item->x;
    state.y = run.table->origin_y + item->y;
    state.width = item->width;
    state.height = item->height;
    state.current = id;
    state.value = item->value;
    // The state is filled before the swap and the callback, because exchange reads the rectangle
    // from it and the callback reads the value.
    state.event = PageMenuEvent::highlight;
    exchange(run);
    run.highlighted = true;
    if (on_highlight)
        on_highlight();
}

void unhighlight(PageMenuRun& run)
{
    if (!run.highlighted)
        return;
    // The swap reuses the rectangle still in state from highlight, so those four fields must not
    // change in between.
    snapshot();
    exchange(run);
    run.highlighted = false;
    state.event = PageMenuEvent::unhighlight;
    if (on_unhighlight)
        on_unhighlight();
    // current and value are cleared only after the callback, so on_unhighlight still sees the item
    // that is leaving.
    state.current = page_menu_none;
    state.value = 0;
}

void finish(PageMenuRun& run)
{
    run.finished = true;
    state.event = PageMenuEvent::end;
}

// Without a highlight, decide ends the run only if the table allows deciding outside, with
// decide_outside_result as the result. Otherwise the highlighted id is the result, and its
// highlight stays on the display page.
void decide(PageMenuRun& run)
{
    snapshot();
    if (state.current == page_menu_none) {
        if (!run.table->decide_outside_enabled)
            return;
        state.current = run.table->decide_outside_result;
    }
    finish(run);
}

void cancel(PageMenuRun& run)
{
    // With cancelling disabled, a cancel from any source is ignored and the loop goes on.
    if (!run.table->cancel_enabled)
        return;
    snapshot();
    // The pages are swapped back directly instead of through unhighlight, so on_unhighlight is not
    // called on a cancel.
    if (run.highlighted) {
        exchange(run);
        run.highlighted = false;
    }
    state.current = run.table->cancel_result;
    finish(run);
}

// Used by breaks. Unlike cancel, it runs the unhighlight callback and ignores cancel_enabled.
void end_with(PageMenuRun& run, int32_t code)
{
    unhighlight(run);
    state.current = code;
    finish(run);
}

// Disabled ids get no area, so the pointer cannot reach them. Areas are placed at the origin in
// force.
AreaGroup build_group(PageMenuRun& run)
{
    AreaGroup group;
    group.name = "GRAMENU";
    const size_t n = item_count(*run.table);
    for (size_t i = 0; i < n; ++i) {
        const PageMenuItem& item = run.table->items[i];
        if (is_disabled(item.id))
            continue;
        Area area;
        area.x = run.table->origin_x + item.x;
        area.y = run.table->origin_y + item.y;
        area.width = item.width;
        area.height = item.height;
        const int32_t id = item.id;
        area.enter = [&run, id](int32_t, int32_t) { highlight(run, id); };
        area.leave = [&run](int32_t, int32_t) { unhighlight(run); };
        area.decide = [&run](int32_t, int32_t) { decide(run); };
        area.cancel = [&run](int32_t, int32_t) { cancel(run); };
        area_add(group, std::move(area));
    }
    // A decide or cancel outside every area uses the same handlers, so the table's outside
    // settings apply.
    group.decide_outside = [&run](int32_t, int32_t) { decide(run); };
    group.cancel_outside = [&run](int32_t, int32_t) { cancel(run); };
    return group;
}

void keyboard_pass(PageMenuRun& run)
{
    // The key mask must equal one listed constant exactly, and any other combination is ignored.
    // Tab moves like down and shift-tab like up.
    int32_t PageMenuItem::*direction = nullptr;
    const uint32_t bits = menu_pass_keys();
    switch (bits) {
    case key_bit_cancel: cancel(run); return;
    case key_bit_decide: decide(run); return;
    case key_bit_right: direction = &PageMenuItem::right; break;
    case key_bit_left: direction = &PageMenuItem::left; break;
    case key_bit_down:
    case key_bit_tab: direction = &PageMenuItem::down; break;
    case key_bit_up:
    case key_bit_shift_tab: direction = &PageMenuItem::up; break;
    default: return;
    }
    // When the link walk gives back the current id, nothing is redrawn.
    const int32_t to = page_menu_link(*run.table, disabled, state.current, direction);
    if (to != state.current) {
        unhighlight(run);
        highlight(run, to);
    }
    input_wait_release();
}

void check_break(PageMenuRun& run)
{
    if (!break_allowed)
        return;
    // A poll result of 0 means no break; any other value ends the run with that value as its
    // result.
    const int32_t code = selector_break_poll();
    if (code != 0)
        end_with(run, code);
}

}  // namespace

int32_t page_menu_link(const PageMenuTable& table, const std::vector<int32_t>& disabled_ids, int32_t current,
                       int32_t PageMenuItem::*direction)
{
    const PageMenuItem* from = find(table, current);
    if (!from)
        from = item_count(table) > 1 ? &table.items[1] : nullptr;
    if (!from)
        return current;
    // The walk starts at the neighbour field of `from`, not at `from` itself.
    int32_t id = from->*direction;
    // A chain through disabled ids ends once every item could have been passed.
    for (int n = 0; n <= page_menu_item_capacity; ++n) {
        if (std::find(disabled_ids.begin(), disabled_ids.end(), id) == disabled_ids.end())
            return find(table, id) ? id : current;
        const PageMenuItem* next = find(table, id);
        if (!next)
            return current;
        id = next->*direction;
    }
    return current;
}

// Saves the outer run and the current page, and puts both back before returning whatever
// state.current holds when the loop stops.
int32_t page_menu(PageMenuTable& table, int32_t display_page, int32_t look_page, int32_t origin_x, int32_t origin_y,
                  int32_t initial_id)
{
    PageMenuRun run;
    run.table = &table;
    run.display = display_page;
    run.look = look_page;
    PageMenuRun* const outer = run_now;
    run_now = &run;
    const int32_t target = page_current_number();

    // The origin in force is written into the table, so build_group, highlight and callers after
    // the run all use the same coordinates.
    table.origin_x = origin_x == -1 ? table.x : origin_x;
    table.origin_y = origin_x == -1 ? table.y : origin_y;
    if (initial_id != -1)
        table.initial_id = initial_id;
    // State is reset at each start, so state.current begins as page_menu_none and the keyboard
    // start picks the initial id.
    state = PageMenuState{};
    snapshot();
    state.x = origin_x;
    state.y = origin_y;
    state.width = table.width;
    state.height = table.height;
    state.event = PageMenuEvent::start;
    // A break that came before this run is not for it.
    selector_break_poll();

    AreaGroup group = build_group(run);
    // The run starts in pointer mode when the mouse is in use. Otherwise it starts in keyboard
    // mode with the initial item highlighted.
    bool pointer = mouse_used();
    if (pointer)
        input_release_after_box();
    input_wait_release();
    mouse_snapshot();  // presses from before the menu do not decide it

    // Acts only when nothing is highlighted. It starts from initial_id and follows down links past
    // disabled ids for at most capacity plus one steps, stopping at an id with no item; highlight
    // then ignores an id that has no item.
    auto keyboard_start = [&] {
        if (state.current == page_menu_none) {
            int32_t id = table.initial_id;
            for (int n = 0; n <= page_menu_item_capacity && is_disabled(id); ++n) {
                const PageMenuItem* item = find(table, id);
                if (!item)
                    break;
                id = item->down;
            }
            highlight(run, id);
        }
    };
    if (!pointer)
        keyboard_start();
    // A switch of mode uses continue, so the new mode's handling starts on the next pass and that
    // pass gets no break check.
    while (!run.finished) {
        if (pointer) {
            if (!mouse_used()) {
                input_wait_release();
                // unhighlight clears state.current, so the id is kept aside, put back and
                // highlighted again for the keyboard, which calls both callbacks.
                const int32_t keep = state.current;
                unhighlight(run);
                state.current = keep;
                pointer = false;
                if (state.current != page_menu_none) {
                    const int32_t id = state.current;
                    state.current = page_menu_none;
                    highlight(run, id);
                }
                // This does nothing when the rehighlight above succeeded, because current is then
                // set.
                keyboard_start();
                continue;
            }
            pump_wait(10);
            area_group_poll(group);
        } else {
            if (mouse_used()) {
                unhighlight(run);
                group.hovered = -1;
                pointer = true;
                continue;
            }
            // In keyboard mode, holding the second mouse button cancels.
            if (mouse_snapshot().held[1]) {
                cancel(run);
            } else {
                pump_wait(10);
                keyboard_pass(run);
            }
        }
        // A break is checked only after a pass that did not already finish the run.
        if (!run.finished)
            check_break(run);
    }

    // These settings last one run only, so page_menu_disable, the callbacks and
    // page_menu_allow_break must be called again before each run.
    on_highlight = nullptr;
    on_unhighlight = nullptr;
    disabled.clear();
    break_allowed = false;
    page_select(target);
    run_now = outer;
    return state.current;
}

// Ids past the capacity are dropped without notice.
void page_menu_disable(int32_t id)
{
    if (disabled.size() < page_menu_disabled_capacity)
        disabled.push_back(id);
}

void page_menu_on_highlight(std::function<void()> callback) { on_highlight = std::move(callback); }
void page_menu_on_unhighlight(std::function<void()> callback) { on_unhighlight = std::move(callback); }
const PageMenuState& page_menu_state() { return state; }
bool page_menu_running() { return run_now != nullptr; }
void page_menu_allow_break() { break_allowed = true; }

// Ends the innermost run only while breaks are allowed. The run's loop stops once its current pass
// ends, because finished is set.
void page_menu_break(int32_t code)
{
    if (run_now && break_allowed)
        end_with(*run_now, code);
}

// Clears the shared state, including run_now, without touching any run on the stack.
void page_menu_reset()
{
    state = PageMenuState{};
    disabled.clear();
    on_highlight = nullptr;
    on_unhighlight = nullptr;
    break_allowed = false;
    run_now = nullptr;
}

}  // namespace r72
