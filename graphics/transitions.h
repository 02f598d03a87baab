// Screen transitions: bringing the next screen (page 1) onto the screen
// page (page 0).
//
// Four families: sixteen numbered step effects paced by the transition
// speed, the timed cross-fade over an 8 x 8 grid of tiles that touches
// only tiles still changing, fades of the screen to white or black, and
// mask wipes with a soft edge. Every transition runs inside its command,
// pumps window messages between its steps, stops early at a click (the
// numbered effects also in the skip mode) and then puts the final picture
// in place at once. A transition always ends; one started while another
// runs (from a window hook, say) finishes at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "graphics/rect.h"

namespace r72 {

// What the transitions need of the subsystems around the pages. The
// composition root fills these in; the defaults let transitions run
// alone (in tests and tools).
struct TransitionServices {
    // The skip mode: numbered effects end at once. Default: off.
    std::function<bool()> skip_mode_on = [] { return false; };
    // The fixed-speed flag: the transition speed reads as 100. Default: off.
    std::function<bool()> fixed_speed = [] { return false; };
    // The music stream's refill, run while a step effect waits. Default: nothing.
    std::function<void()> music_idle = [] {};
    // Draws the shown sprites onto a page (without restoring it); true when
    // any sprite was drawn. Default: none drawn.
    std::function<bool(int32_t page)> sprites_draw = [](int32_t) { return false; };
    // Restores the background under every shown sprite of a page. Default:
    // nothing.
    std::function<void(int32_t page)> sprites_restore = [](int32_t) {};
    // Queues Shift-JIS bytes into the message text, as a message statement
    // would (the face display's control sequence). Default: nothing.
    std::function<void(std::string_view bytes)> message_entry = [](std::string_view) {};
    // The announcement flag of the mode callbacks. Default: nothing.
    std::function<void(bool on)> announce = [](bool) {};
};
TransitionServices& transition_services();
// Back to the defaults.
void transition_services_reset();

// The transition speed: the player's EffectSpd (0 to 150, larger is
// slower), or 100 while the fixed-speed flag is on.
int transition_speed();

// The tiles of the timed fades: 8 x 8 tiles for a rectangle of at least
// 80 x 80 pixels, else the rectangle itself.
std::vector<Rect> fade_tiles(const Rect& rect);

// Numbered effect n (n >= 16 is effect 2). True when a click or the skip
// mode ended it early.
bool transition_effect(int n);

// The timed cross-fade of `rect` of page `src` onto (dx, dy) of the
// drawing target at `rate` (its absolute value; 0 copies at once); the
// final copy always follows. True when a click stopped it.
bool cross_fade(int32_t src, Rect rect, int32_t dx, int32_t dy, int rate);

// Fades `rect` of the drawing target towards white or black at `rate`,
// then fills it. True when a click stopped it.
bool fade_to_colour(Rect rect, int rate, bool white);

// The mask wipe of page `new_page` onto the drawing target, in the order
// of the 8-bit mask page's values (high values first; a negative rate
// reverses that), with a soft band of 256 / softness mask levels. True
// when a click stopped it.
bool mask_wipe(int32_t new_page, int32_t mask_page, int rate, int softness);

// The script operations.
void op_grp_transition(int32_t n);
void op_grp_colour_out(int32_t n, bool white);
void op_grp_mask_wipe(int32_t mask_page, int32_t rate, int32_t softness);

// True while a transition runs.
bool transition_running();

}  // namespace r72
