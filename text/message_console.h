// The message console: a rectangle of the message page with a pen, a
// font and colours. The script draws the window frame in the console
// callbacks ($cb_console_make, _on, _off, _cls, _break); the console owns
// the pause between pages ($cb_pause waits), the speaker's name and face
// ($cb_name_disp, $cb_face_disp, $cb_face_erase) and the backlog.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

void console_make();
void console_show();
void console_hide();
void console_clear();
// After each run of the game, at the return to the title and before a
// load: hidden, $cb_console_break, no longer made.
void console_break();
void console_reset_pen();
bool console_visible();

// Code 0x1201: the text area, then a pen reset.
void console_rect_set(int32_t x, int32_t y, int32_t w, int32_t h);
// Code 0x1208.
void console_pen_set(int32_t x, int32_t y);
// Codes 0x1209 and 0x120A: the ring of 16 saved fonts, colours and pens.
void console_state_push();
void console_state_pop();

// The actions of controls 27 (font), 28 (colours) and 18 (page clear).
void message_font_control(int32_t height, int32_t line_height, int32_t advance, int32_t index);
void message_colours_control(int32_t colour, int32_t shadow);
void message_page_clear();
// Control 17: the pause in which $cb_pause waits for the player.
void message_pause();
// The speaker's name (NAMEPOP) and the face (control 26).
void message_name_display(std::string_view name);
void message_face_display(std::string_view name);

// Codes 0x1212 (wait clear) and 0x1216 (wait set): shows a backlog page
// again; -1 is the newest page.
void backlog_redisplay(int32_t position, bool wait);
// Values 0x1213 and 0x1214: the start of the page before / after the page
// that starts at `position` (-1: the newest page).
int32_t backlog_previous_page(int32_t position);
int32_t backlog_next_page(int32_t position);

// Reads the environment flags (once at start, and in tests after changing
// the links).
void message_settings_read();
// The per-game reset after $cb_init: false when no font was ever set.
bool message_window_reset();
// Forgets all state (tests): flags, layout, ring; the record is left.
void message_state_clear();

}  // namespace r72
