/*
 * Runs one wait for a choice among item rectangles and returns either a table index or a code that
 * is not an item. selector_run puts a SelectorRun in run_now, keeping any outer run so it can
 * restore it. It then builds an area group whose callbacks write into that run. It loops through a
 * pointer or keyboard pass, a bound-key check, a break check, the idle callback and the time-out
 * until some step sets finished. The module-wide settings feed every step and are cleared when the
 * run returns, so each caller installs them before each run. selector_step, selector_link and
 * selector_move only compute keyboard moves and touch no run state.
 */
#include "menu/item_selector.h"

#include "host/timer.h"
#include "menu/area_group.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

// Shared by every run, nested ones included; selector_run puts the defaults back when it returns.
SelectorSettings settings;
// The default source never reports a break; selector_set_break_source falls back to it when given
// null.
int32_t (*break_source)() = [] { return int32_t{0}; };

// The state of the run that waits (one at a time: a run started from a
// callback of another replaces nothing, it nests on the C++ stack).
struct SelectorRun {
    const SelectorTable* table = nullptr;
    // Holds the lit item index while highlighted; once finished it holds the result, which may be
    // selector_none, a target code, selector_timeout or a break code.
    int32_t current = selector_none;
    bool highlighted = false;
    bool finished = false;
    // Unlike current, this survives unhighlighting, and selector_run copies it to
    // last_highlighted_done so selector_last_highlighted still answers after the run.
    int32_t last_highlighted = -1;
    int32_t key_item = -1;  // the item of the last bound key pressed
};

// Points at the innermost waiting run's stack object, or null; selector_take_key writes into it
// from outside the loop.
SelectorRun* run_now = nullptr;
int32_t last_highlighted_done = -1;

// Checks only the table range, not whether the item is enabled.
bool valid(const SelectorRun& run, int32_t item) { return item >= 0 && item < int32_t(run.table->items.size()); }

void highlight(SelectorRun& run, int32_t item)
{
    run.highlighted = true;
    run.current = item;
    run.last_highlighted = item;
    if (settings.highlight_on)
        settings.highlight_on(item);
}

void unhighlight(SelectorRun& run)
{
    // Returning early means highlight_off is called at most once per highlight, and current is
    // left alone when nothing is lit.
    if (!run.highlighted)
        return;
    if (settings.highlight_off)
        settings.highlight_off(run.current);
    run.highlighted = false;
    run.current = selector_none;
}

// Ends on `target`, highlighting it for the callbacks when it is an item.
void finish_on(SelectorRun& run, int32_t target)
{
    // Example: with cancel_target 2 and item 2 not lit, item 2 is lit so highlight_on draws it.
    // The flag is then cleared so no later unhighlight calls highlight_off. A non-item target such
    // as selector_right_click skips this and only becomes the result.
    if (valid(run, target)) {
        if (!(run.highlighted && run.current == target)) {
            unhighlight(run);
            highlight(run, target);
        }
        run.highlighted = false;
    }
    run.current = target;
    run.finished = true;
}

void decide(SelectorRun& run)
{
    // A decide over a lit item ends the run with that index as the result. Without a lit item only
    // an enabled decide-outside target ends it; otherwise the decide does nothing.
    if (run.highlighted) {
        run.finished = true;
        return;
    }
    if (run.table->decide_outside_enabled)
        finish_on(run, run.table->decide_outside_target);
}

void cancel(SelectorRun& run)
{
    if (!run.table->cancel_enabled)
        return;
    // The old highlight goes off first so that a cancel target that is an item ends up lit alone.
    unhighlight(run);
    finish_on(run, run.table->cancel_target);
}

bool pointer_mode() { return settings.mouse_only || mouse_used(); }

void idle()
{
    // Without an idle callback the loop still yields each pass through pump_wait(1).
    if (settings.idle)
        settings.idle();
    else
        pump_wait(1);
}

void check_key_binding(SelectorRun& run)
{
    // key_item is consumed once per pass; an out-of-range item is dropped without ending the run.
    if (run.key_item < 0)
        return;
    const int32_t item = run.key_item;
    run.key_item = -1;
    if (!valid(run, item))
        return;
    if (!(run.highlighted && run.current == item)) {
        unhighlight(run);
        highlight(run, item);
    }
    run.finished = true;
}

void check_break(SelectorRun& run)
{
    // The source is read every pass, so a code read while break_allowed is false is ignored.
    const int32_t code = break_source();
    if (code == 0 || !settings.break_allowed)
        return;
    unhighlight(run);
    // The break code itself becomes the result.
    run.current = code;
    run.finished = true;
}

// The time-out: the highlight unchanged for the time set ends the run.
struct TimeoutClock {
    // noted starts as selector_none, which equals current in pointer mode before any hover, so the
    // count then runs from the since value set when the run began.
    int32_t noted = selector_none;
    uint32_t since = 0;

    void check(SelectorRun& run)
    {
        if (settings.timeout_ms == 0 || run.finished)
            return;
        const uint32_t now = engine_clock();
        if (run.current != noted) {
            noted = run.current;
            since = now;
        } else if (now - since >= settings.timeout_ms) {
            unhighlight(run);
            run.current = selector_timeout;
            run.finished = true;
        }
    }
};

AreaGroup build_group(SelectorRun& run)
{
    AreaGroup group;
    group.name = "IGMENU";
    const auto& items = run.table->items;
    // Disabled items get no area, but each lambda captures the table index i, so highlights and
    // results use table indices. The lambdas hold run by reference, so the group must not outlive
    // it; selector_run keeps both local.
    for (int i = 0; i < int(items.size()); ++i) {
        const SelectorItem& item = items[i];
        if (!item.enabled())
            continue;
        Area area;
        area.x = item.x;
        area.y = item.y;
        area.width = item.width;
        area.height = item.height;
        area.enter = [&run, i](int32_t, int32_t) {
            unhighlight(run);
            highlight(run, i);
        };
        area.leave = [&run](int32_t, int32_t) { unhighlight(run); };
        area.decide = [&run](int32_t, int32_t) { decide(run); };
        area.cancel = [&run](int32_t, int32_t) { cancel(run); };
        area_add(group, std::move(area));
    }
    // A decide outside every area goes through decide, which then finds nothing lit unless an area
    // left a highlight.
    group.decide_outside = [&run](int32_t, int32_t) { decide(run); };
    group.cancel_outside = [&run](int32_t, int32_t) { cancel(run); };
    return group;
}

// One keyboard pass: exactly one recognised key acts.
void keyboard_pass(SelectorRun& run)
{
    const uint32_t bits = menu_pass_keys();
    Direction direction;
    // The switch compares the whole bit set, so two keys held together match no case and the pass
    // does nothing.
    switch (bits) {
    case key_bit_cancel: cancel(run); return;
    case key_bit_decide: decide(run); return;
    case key_bit_right:
    case key_bit_tab: direction = Direction::right; break;
    case key_bit_left:
    case key_bit_shift_tab: direction = Direction::left; break;
    case key_bit_down: direction = Direction::down; break;
    case key_bit_up: direction = Direction::up; break;
    default: return;
    }
    const int to = selector_move(run.table->items, settings.links, run.current, direction);
    // A move that finds nothing (-1) or lands on the lit item leaves the highlight as it is.
    if (to >= 0 && to != run.current) {
        unhighlight(run);
        highlight(run, to);
    }
    // Waiting for release makes one press move one step rather than one step per pass; decide and
    // cancel return before this.
    input_wait_release();
}

// The item keyboard mode starts from: the initial one, or the next enabled
// one after it.
int32_t keyboard_start(const SelectorRun& run, int32_t initial)
{
    const auto& items = run.table->items;
    if (valid(run, initial) && items[initial].enabled())
        return initial;
    // Example: with 4 items and an invalid initial, from is 3, so index 0 is tried first. With
    // initial 1 disabled, the search starts at 2. The result is -1 when no item is enabled, and
    // keyboard mode then starts with nothing lit.
    const int from = valid(run, initial) ? initial : int(items.size()) - 1;
    for (int n = 1; n <= int(items.size()); ++n) {
        const int i = (from + n) % int(items.size());
        if (items[i].enabled())
            return i;
    }
    return -1;
}

}  // namespace

SelectorSettings& selector_settings() { return settings; }

int32_t selector_last_highlighted() { return run_now ? run_now->last_highlighted : last_highlighted_done; }

bool selector_waiting() { return run_now != nullptr; }

uint32_t menu_pass_keys()
{
    const uint32_t bits = key_bits();
    if (bits != 0)
        return bits;
    // Held keys win over clicks; only with no key bits does a recent left click read as decide,
    // and failing that a recent right click as cancel.
    return input_recent(input_left) ? key_bit_decide : input_recent(input_right) ? key_bit_cancel : 0;
}

bool selector_take_key(uint32_t key)
{
    if (!run_now)
        return false;
    // The first matching binding wins. True is returned even for an out-of-range item, which
    // check_key_binding then drops.
    for (const auto& [bound, item] : settings.key_bindings) {
        if (bound == key) {
            run_now->key_item = item;
            return true;
        }
    }
    return false;
}

void selector_set_break_source(int32_t (*source)()) { break_source = source ? source : [] { return int32_t{0}; }; }

int32_t selector_break_poll() { return break_source(); }

int selector_step(std::span<const SelectorItem> items, int from, int delta)
{
    const int count = int(items.size());
    if (count == 0)
        return -1;
    // An id of 0, or a from outside the table, turns off the same-id skip.
    const int32_t id = from >= 0 && from < count ? items[from].id : 0;
    // An out-of-range from starts just before index 0 when stepping forward, or just after the
    // last index when stepping back.
    int i = from < 0 || from >= count ? (delta > 0 ? -1 : count) : from;
    for (int n = 0; n < count; ++n) {
        // Wraps both ways; for example count 5, i 0, delta -1 gives ((-1 % 5) + 5) % 5 = 4.
        i = ((i + delta) % count + count) % count;
        if (!items[i].enabled() || (id != 0 && items[i].id == id && i != from))
            continue;
        // Coming back to from means no other enabled item qualified.
        if (i == from)
            return -1;
        return i;
    }
    return -1;
}

int selector_link(std::span<const SelectorItem> items, std::span<const DirectionLink> links, int from,
                  Direction direction)
{
    const int count = int(items.size());
    auto target_of = [&](const DirectionLink& link) {
        switch (direction) {
        case Direction::up: return link.up;
        case Direction::down: return link.down;
        case Direction::left: return link.left;
        case Direction::right: return link.right;
        }
        return 0;
    };
    // Each turn either follows one link or moves on to another item, so a
    // cycle ends once every link and item could have been visited.
    int budget = int(links.size()) + count + 1;
    int at = from;
    while (at >= 0 && at < count && budget-- > 0) {
        int32_t id = items[at].id;
        int found = -1;
        while (found < 0 && id != 0 && budget-- > 0) {
            const DirectionLink* link = nullptr;
            for (const DirectionLink& entry : links) {
                // An entry with id 0 ends the table; entries after it are never read.
                if (entry.id == 0)
                    break;
                if (entry.id == id) {
                    link = &entry;
                    break;
                }
            }
            // A missing entry or a zero target gives -1, and selector_move then falls back to a
            // step.
            if (!link)
                return -1;
            const int32_t target = target_of(*link);
            if (target == 0)
                return -1;
            // The first item carrying the target id is taken. When none carries it, found stays -1
            // and the chain goes on from that id.
            for (int i = 0; i < count && found < 0; ++i)
                if (items[i].id == target)
                    found = i;
            id = target;
        }
        if (found < 0)
            return -1;
        // A disabled target is not returned; the outer loop follows the same direction's link from
        // it.
        if (items[found].enabled())
            return found;
        at = found;
    }
    return -1;
}

int selector_move(std::span<const SelectorItem> items, std::span<const DirectionLink> links, int from,
                  Direction direction)
{
    const int linked = selector_link(items, links, from, direction);
    if (linked >= 0)
        return linked;
    const bool forward = direction == Direction::right || direction == Direction::down;
    return selector_step(items, from, forward ? 1 : -1);
}

int32_t selector_run(const SelectorTable& table, int32_t initial)
{
    SelectorRun run;
    run.table = &table;
    SelectorRun* const outer = run_now;
    // The outer run is restored at the end, so a run nested inside a callback leaves the outer one
    // waiting as before.
    run_now = &run;
    // A break that came before this run (a command served elsewhere) is
    // not for it.
    break_source();
    TimeoutClock timeout;
    timeout.since = engine_clock();

    if (pointer_mode())
        input_release_after_box();
    input_wait_release();
    mouse_snapshot();  // presses from before the menu do not decide it

    AreaGroup group = build_group(run);
    // Remembers the mode of the previous pass so that a switch between modes can be detected and
    // handled once.
    bool pointer = pointer_mode();
    if (!pointer) {
        const int32_t start = keyboard_start(run, initial);
        if (start >= 0)
            highlight(run, start);
    }
    while (!run.finished) {
        if (pointer) {
            if (!pointer_mode()) {
                input_wait_release();
                pointer = false;
                if (!run.highlighted) {
                    // Keyboard mode resumes from the item the pointer had lit if that index is
                    // valid, else from initial.
                    const int32_t start = keyboard_start(run, valid(run, run.current) ? run.current : initial);
                    if (start >= 0)
                        highlight(run, start);
                }
                continue;
            }
            area_group_poll(group);
        } else {
            if (pointer_mode()) {
                unhighlight(run);
                // The hovered area is forgotten together with the highlight, so the group does not
                // treat an area as still hovered.
                group.hovered = -1;
                pointer = true;
                continue;
            }
            if (mouse_snapshot().held[1])
                cancel(run);
            else
                keyboard_pass(run);
        }
        // Each check may end the run; breaking at once keeps a later check from overwriting the
        // result.
        if (run.finished)
            break;
        check_key_binding(run);
        if (run.finished)
            break;
        check_break(run);
        if (run.finished)
            break;
        idle();
        timeout.check(run);
    }

    // Cleared here, so every caller must install its settings before each run.
    settings = SelectorSettings{};
    // Clears the clicks so the one that ended the menu does not count as recent for the next wait.
    input_clear_clicks();
    last_highlighted_done = run.last_highlighted;
    run_now = outer;
    return run.current;
}

void selector_reset()
{
    // Also drops run_now, so selector_waiting is false and selector_take_key takes nothing.
    settings = SelectorSettings{};
    run_now = nullptr;
    last_highlighted_done = -1;
}

}  // namespace r72
