/*
 * Holds the console's module state, a bound ConsoleRecord (area, pen, font, colours, backlog
 * window) and a MessageState of flags, settings and the save ring, which the layout code reaches
 * through console_record and message_state. The console functions wrap the script's window
 * callbacks, guarding each with the made and visible flags so that a repeated call runs its
 * callback only on a change. Every change of area or page moves the pen back to the area's corner,
 * and every change of font marks the fonts changed so that the next draw uses them. Backlog
 * redisplay replays stored entries through message_process up to the next page start, with timers
 * suspended, then flushes the area left to reveal.
 */
#include "text/message_console.h"

#include <algorithm>

#include "host/sjis.h"
#include "text/backlog.h"
#include "text/message_layout.h"
#include "text/message_links.h"
#include "text/message_script.h"
#include "text/message_state.h"
#include "text/message_stream.h"
#include "text/text_draw.h"
#include "text/text_font.h"

namespace r72 {

namespace {

// Console coordinates are kept within this, so that sums of positions and
// sizes cannot overflow.
constexpr int32_t max_console_coordinate = 1 << 24;

// The fallback record: bound_record points here until console_record_bind names another.
ConsoleRecord own_record;
ConsoleRecord* bound_record = &own_record;
MessageState state;

void call(std::string_view name)
{
    message_script_links().callback(name, {});
    message_script_links().mark_read();
}

bool is_blank_at(std::string_view text, size_t at, std::string_view full_space)
{
    return text.compare(at, 1, " ") == 0 || text.compare(at, full_space.size(), full_space) == 0;
}

}  // namespace

ConsoleRecord& console_record() { return *bound_record; }
// A null record binds the module's own record again, so console_record never yields null.
void console_record_bind(ConsoleRecord* record) { bound_record = record ? record : &own_record; }
MessageState& message_state() { return state; }

// A font height of 0 means no font was set, and the default TextFont is used; otherwise the fields
// go in the order index, height, width, line height, advance.
TextFont message_font()
{
    const ConsoleRecord& record = console_record();
    if (record.font_height == 0)
        return TextFont{};
    return {record.font_index, record.font_height, record.font_width, record.line_height, record.advance};
}

// Runs $cb_console_make once until console_break clears made, then puts the pen at the area's
// corner.
void console_make()
{
    if (state.made)
        return;
    call("$cb_console_make");
    console_reset_pen();
    state.made = true;
}

// The clicks are cleared on every call, even when the console was already visible.
void console_show()
{
    if (!state.made)
        console_make();
    if (!state.visible) {
        call("$cb_console_on");
        state.visible = true;
    }
    message_script_links().clicks_clear();
}

void console_hide()
{
    if (state.made && state.visible) {
        call("$cb_console_off");
        state.visible = false;
    }
}

// The pen goes back only when the console exists, but the clicks, the last character and the quote
// flag are forgotten in every case.
void console_clear()
{
    if (state.made) {
        call("$cb_console_cls");
        console_reset_pen();
    }
    message_script_links().clicks_clear();
    state.last_char.clear();
    state.quote_on = false;
}

// The console is hidden first, so $cb_console_off runs before $cb_console_break; the next
// console_make then runs $cb_console_make again.
void console_break()
{
    console_hide();
    if (state.made) {
        console_hide();
        call("$cb_console_break");
        state.made = false;
    }
}

// The text counter restarts here, so message_text_counter_take counts only text since this reset.
void console_reset_pen()
{
    ConsoleRecord& record = console_record();
    record.page = 10;
    record.pen_x = record.x;
    record.pen_y = record.y;
    state.text_counter = 0;
    text_fonts_mark_changed();
}

bool console_visible() { return state.visible; }

// Each value is cut to ±2^24, so a sum such as x + w is at most 2^25 and stays within int32. The
// pen reset then moves the pen to the new corner.
void console_rect_set(int32_t x, int32_t y, int32_t w, int32_t h)
{
    ConsoleRecord& record = console_record();
    record.x = std::clamp(x, -max_console_coordinate, max_console_coordinate);
    record.y = std::clamp(y, -max_console_coordinate, max_console_coordinate);
    record.w = std::clamp(w, -max_console_coordinate, max_console_coordinate);
    record.h = std::clamp(h, -max_console_coordinate, max_console_coordinate);
    console_reset_pen();
}

// Unlike console_rect_set, this leaves the counter and page alone; the pen may lie outside the
// area.
void console_pen_set(int32_t x, int32_t y)
{
    console_record().pen_x = std::clamp(x, -max_console_coordinate, max_console_coordinate);
    console_record().pen_y = std::clamp(y, -max_console_coordinate, max_console_coordinate);
}

// The slot at ring_index is written, then the index moves on modulo the ring size, so once every
// slot is used a push overwrites the oldest.
void console_state_push()
{
    const ConsoleRecord& record = console_record();
    const TextFont font = message_font();
    state.ring[size_t(state.ring_index)] = {{font.index, font.height, font.width, font.line_height, font.advance},
                                            record.colour, record.shadow, record.pen_x, record.pen_y};
    state.ring_index = (state.ring_index + 1) % int(state.ring.size());
}

void console_state_pop()
{
    // The index steps back before reading; adding the size keeps it non-negative: with 16 slots, 0
    // becomes (0 + 16 - 1) % 16 = 15.
    state.ring_index = (state.ring_index + int(state.ring.size()) - 1) % int(state.ring.size());
    const RingSlot& slot = state.ring[size_t(state.ring_index)];
    ConsoleRecord& record = console_record();
    // The font array holds index, height, width, line height, advance, in the order
    // console_state_push wrote them.
    record.font_index = slot.font[0];
    record.font_height = slot.font[1];
    record.font_width = slot.font[2];
    record.line_height = slot.font[3];
    record.advance = slot.font[4];
    record.colour = slot.colour;
    record.shadow = slot.shadow;
    record.pen_x = slot.pen_x;
    record.pen_y = slot.pen_y;
    text_fonts_mark_changed();
}

void message_font_control(int32_t height, int32_t line_height, int32_t advance, int32_t index)
{
    // Sizes far beyond any screen are cut to what a screen could show, so
    // that the layout's sums stay in range.
    height = std::clamp(height, 0, max_text_size);
    line_height = std::clamp(line_height, 0, max_text_size);
    advance = std::clamp(advance, 0, max_text_size);
    ConsoleRecord& record = console_record();
    record.font_index = index;
    record.font_height = height;
    // The width is derived from the already clamped advance: an advance of 24 gives a width of 25.
    record.font_width = advance + 1;
    record.line_height = line_height;
    record.advance = advance;
    // font_set stays true through message_window_reset, which returns it.
    state.font_set = true;
    text_fonts_mark_changed();
}

// Colours are read from the record at each draw, so no font change is marked.
void message_colours_control(int32_t colour, int32_t shadow)
{
    console_record().colour = colour;
    console_record().shadow = shadow;
}

void message_page_clear()
{
    console_clear();
    message_audio_links().page_cleared();
    state.no_wait = false;
    // The mark lets message_new_line drop one new line asked for while the pen still sits at the
    // corner.
    state.last_char.assign(page_clear_mark);
}

// In skip mode or on a read-skip hit there is no wait, but paused is set in any case, so
// message_draw_piece does not pause again before the next piece is drawn.
void message_pause()
{
    MessageScriptLinks& links = message_script_links();
    if (!links.skip_mode_on() && !links.read_skip_hit()) {
        links.modes_update();
        const ConsoleRecord& record = console_record();
        links.callback("$cb_pause", {record.pen_x, record.pen_y});
        links.wait_poll();
        links.mark_read();
    }
    state.paused = true;
    state.no_wait = false;
    message_audio_links().voice_stop();
    links.pump();
}

void message_name_display(std::string_view name)
{
    const std::string& full_space = utf8_to_sjis("　");
    std::string text(name);
    if (!text.empty() && !is_blank_at(text, 0, full_space)) {
        for (;;) {
            if (!text.empty() && text.back() == ' ') {
                text.pop_back();
            } else if (!text.empty() && sjis_last_character(text) == full_space) {
                text.resize(text.size() - full_space.size());
            } else {
                break;
            }
        }
    }
    message_script_links().callback_with_text("$cb_name_disp", text);
    message_script_links().mark_read();
}

void message_face_display(std::string_view name)
{
    // An empty name erases the face instead of showing one.
    message_script_links().callback_with_text(name.empty() ? "$cb_face_erase" : "$cb_face_disp", name);
    message_script_links().mark_read();
}

void backlog_redisplay(int32_t position, bool wait)
{
    MessageScriptLinks& links = message_script_links();
    const uint8_t* window = console_record().backlog;
    links.timers_suspend(true);
    state.redisplaying = true;
    state.drop_overflow = false;
    // For the newest page, the last entry's length is read as two little-endian bytes at the
    // window's end; the entry then starts 3 + length bytes before the end, so a length of 5 puts
    // it at backlog_end - 8. When that entry is not the two-byte control shown, text overflowing
    // the area is dropped instead of paused on.
    if (position == -1) {
        position = backlog_newest_page(window);
        const int32_t newest_length = window[backlog_end - 2] | window[backlog_end - 1] << 8;
        const std::string_view newest = backlog_entry_at(window, backlog_end - 3 - newest_length);
        state.drop_overflow = newest != std::string_view("\x5C\x11", 2);
    }
    message_page_clear();
    // The first entry is always processed; the loop stops before the next entry that starts a page
    // or at the window's end. Each entry takes its text plus three bytes.
    for (int32_t at = position; at >= 0 && at < backlog_end;) {
        // The entry is copied: processing it may append to nothing, but a
        // nested statement could change the window.
        const std::string entry(backlog_entry_at(window, at));
        message_process(entry, wait);
        at += int32_t(entry.size()) + 3;
        if (at >= backlog_end || backlog_starts_page(window, at))
            break;
    }
    // The flags are cleared before the flush, so the last area is revealed as normal text.
    state.redisplaying = false;
    state.drop_overflow = false;
    links.timers_suspend(false);
    moji_out_flush(wait);
}

int32_t backlog_previous_page(int32_t position)
{
    const uint8_t* window = console_record().backlog;
    // -1 stands for the newest page, as in backlog_redisplay.
    if (position == -1)
        position = backlog_newest_page(window);
    return backlog_page_before(window, position);
}

int32_t backlog_next_page(int32_t position)
{
    const uint8_t* window = console_record().backlog;
    if (position == -1)
        position = backlog_newest_page(window);
    return backlog_page_after(window, position);
}

void message_settings_read()
{
    MessageSettings& settings = state.settings;
    const MessageScriptLinks& links = message_script_links();
    settings.name_pop = links.env_int("NAMEPOP", 0) != 0;
    settings.space_indent = links.env_int("SPACEINDENT", 0) != 0;
    settings.auto_crlf = links.env_int("AUTOCRLF", 0) != 0;
    // AUTOENTERSPC and PAUSEONREDRAW default to on, the other flags to off; SCREEN_WIDTH scales
    // the reveal time in moji_out_flush.
    settings.auto_enter_space = links.env_int("AUTOENTERSPC", 1) != 0;
    settings.auto_del_kakko = links.env_int("AUTODELKAKKO", 0) != 0;
    settings.auto_del_kakko2 = links.env_int("AUTODELKAKKO2", 0) != 0;
    settings.pause_on_redraw = links.env_int("PAUSEONREDRAW", 1) != 0;
    settings.no_pause_on_sound = links.env_int("NOPAUSEONSOUND", 0) != 0;
    settings.name_change = links.env_int("NAMECHG", 0) != 0;
    settings.save_on_wipe = links.env_int("SAVEONWIPE", 0) != 0;
    settings.screen_width = links.env_int("SCREEN_WIDTH", 640);
    settings.default_family = links.env_string("DEF_SEI");
    settings.default_given = links.env_string("DEF_MEI");
}

// Flags are cleared without running any callback; moji_out_known goes back to -1 so that the next
// flush asks again whether $cb_moji_out exists.
bool message_window_reset()
{
    state.made = false;
    state.visible = false;
    state.last_char.clear();
    state.line_end_pending = false;
    state.quote_on = false;
    state.quote_indent = 0;
    state.paused = false;
    state.drop_overflow = false;
    state.reveal_valid = false;
    state.reveal_skip = false;
    state.no_wait = false;
    state.redisplaying = false;
    state.moji_out_known = -1;
    text_fonts_mark_changed();
    return state.font_set;
}

// Settings survive, so the environment need not be read again.
void message_state_clear()
{
    const MessageSettings settings = state.settings;
    state = MessageState{};
    state.settings = settings;
}

}  // namespace r72
