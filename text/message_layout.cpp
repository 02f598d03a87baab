// The line breaking works on a pending line: characters join it while the
// room left on the console line allows, and the line is drawn when it must
// break. Opening brackets never end a line (they move down while less than
// six advances are left); characters that must not start a line hang at
// its end instead, down to less than four advances of room.
#include "text/message_layout.h"

#include <algorithm>
#include <deque>

#include "graphics/screen_gate.h"
#include "graphics/vidpage.h"
#include "host/sjis.h"
#include "text/message_console.h"
#include "text/message_links.h"
#include "text/message_script.h"
#include "text/message_state.h"
#include "text/text_draw.h"
#include "text/text_font.h"

namespace r72 {

namespace {

// A character is added only when pending size + character size + 2 stays within 191; with 188
// bytes pending, a two-byte character gives 192 and the pending line is drawn first.
constexpr size_t pending_line_limit = 191;

// Sets are looked up by pointer, not by content, so each literal passed in gets its own entry.
const std::string& sjis_set(const char* utf8)
{
    // Each set is converted once; the sets are few and fixed. A deque
    // keeps the texts handed out in place as more are added.
    static std::deque<std::pair<const char*, std::string>> sets;
    for (const auto& [key, text] : sets)
        if (key == utf8)
            return text;
    sets.emplace_back(utf8, utf8_to_sjis(utf8));
    return sets.back().second;
}

const char* const line_start_forbidden =
    "ー、。」』）？！ぁぃぅぇぉっゃゅょゎァィゥェォャュョヮヵヶ゛゜ゝゞヽヾ〟　";
const char* const opening_brackets = "「『（〝";
const char* const space_after_marks = "！？";
const char* const no_space_followers = "『』（）。！？．「」　";

bool in_set(std::string_view character, const char* set)
{
    // Single-byte characters never belong to a set; others match by a byte search in the converted
    // set.
    return character.size() >= 2 && sjis_set(set).find(character) != std::string::npos;
}

const std::string& full_width_space() { return sjis_set("　"); }

// The macro whose word begins at `at`, or -1.
int macro_at(std::string_view text, size_t at)
{
    const MessageState& state = message_state();
    for (size_t i = 0; i < state.macros.size(); ++i) {
        const std::string& word = state.macros[i].word;
        if (!word.empty() && text.compare(at, word.size(), word) == 0)
            return int(i);
    }
    return -1;
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    // Each search starts from the beginning; when `to` contains `from`, the loop stops after one
    // replacement, since "A" replaced by "AB" would otherwise be found again without end.
    for (size_t at = sjis_find(text, from); at != std::string::npos; at = sjis_find(text, from)) {
        text.replace(at, from.size(), to);
        message_audio_links().name_replaced(true);
        if (to.find(from) != std::string_view::npos)
            break;
    }
}

// The player's names replace the game's defaults throughout the text.
void replace_names(std::string& text)
{
    const MessageSettings& settings = message_state().settings;
    const MessageScriptLinks& links = message_script_links();
    const std::string family = links.family_name(), given = links.given_name();
    // Only a name that differs from its default is replaced; an empty default makes replace_all
    // return at once.
    if (family != settings.default_family)
        replace_all(text, settings.default_family, family);
    if (given != settings.default_given)
        replace_all(text, settings.default_given, given);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The check is for the whole two-character pair, but only one character (two bytes) is removed at
// each end, so "「（abc）」" becomes "（abc）".
void drop_kakko(std::string& text, const char* open_utf8, const char* close_utf8)
{
    const std::string& open = sjis_set(open_utf8);
    const std::string& close = sjis_set(close_utf8);
    if (starts_with(text, open))
        text.erase(0, 2);
    if (ends_with(text, close))
        text.erase(text.size() - 2);
}

// A full-width space between "！" or "？" and a character that does not
// follow them directly.
void auto_enter_space(std::string& pending, std::string_view character)
{
    MessageState& state = message_state();
    if (!state.settings.auto_enter_space || character.size() < 2)
        return;
    // With fewer than two bytes pending, the previous character is the last one of the earlier
    // layout, so "！" at the end of one entry and "あ" at the start of the next get a full-width
    // space between them.
    const std::string_view previous =
        pending.size() >= 2 ? std::string_view(pending).substr(pending.size() - 2) : std::string_view(state.last_char);
    if (in_set(previous, space_after_marks) && !in_set(character, no_space_followers))
        pending += full_width_space();
}

void draw_pending(std::string& pending, bool wait)
{
    if (!pending.empty())
        message_draw_piece(pending, wait);
    // The pending text is cleared even when nothing was drawn.
    pending.clear();
}

// Adds a drawn rectangle to the area to reveal.
void reveal_add(const Rect& rect, bool wait)
{
    MessageState& state = message_state();
    if (state.reveal_valid && state.reveal.y == rect.y && state.reveal.h == rect.h) {
        const int32_t left = std::min(state.reveal.x, rect.x);
        const int32_t right = std::max(state.reveal.x + state.reveal.w, rect.x + rect.w);
        state.reveal.x = left;
        state.reveal.w = right - left;
        return;
    }
    if (state.reveal_valid)
        moji_out_flush(wait);
    else
        state.reveal_skip = false;
    state.reveal = rect;
    state.reveal_valid = true;
}

}  // namespace

size_t sjis_find(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return std::string_view::npos;
    // Stepping by whole characters keeps a match from starting on the second byte of a double-byte
    // character.
    for (size_t at = 0; at < text.size(); at += sjis_char_length(text, at))
        if (text.compare(at, needle.size(), needle) == 0)
            return at;
    return std::string_view::npos;
}

bool in_line_start_forbidden(std::string_view character) { return in_set(character, line_start_forbidden); }
bool in_opening_brackets(std::string_view character) { return in_set(character, opening_brackets); }

void message_layout(std::string_view input, bool wait)
{
    MessageState& state = message_state();
    const MessageSettings& settings = state.settings;
    std::string text(input);
    // A line end is pending unless AUTOCRLF is on; a trailing backslash removes itself and cancels
    // it.
    state.line_end_pending = !settings.auto_crlf;
    if (settings.name_change)
        replace_names(text);
    if (sjis_last_character(text) == "\\") {
        text.pop_back();
        state.line_end_pending = false;
    }
    if (settings.auto_del_kakko)
        drop_kakko(text, "「（", "）」");
    if (settings.auto_del_kakko2)
        drop_kakko(text, "「『", "』」");

    const ConsoleRecord& record = console_record();
    const int32_t advance = message_font().advance;
    std::string pending;
    for (size_t at = 0; at < text.size();) {
        // The room is measured before the character is taken, with each pending byte counted as
        // one advance. With x 0, w 200, pen_x 150, advance 10 and 2 bytes pending, room is 30,
        // under 4 advances, so a character is hung at the line end only when it may not start a
        // line.
        const int64_t room =
            int64_t(record.x) + record.w - record.pen_x - int64_t(pending.size()) * advance;
        bool literal = false;
        // A tilde makes the next character literal, so it is never read as a macro; a tilde at the
        // text's end is drawn as itself.
        if (text[at] == '~' && at + 1 < text.size()) {
            literal = true;
            ++at;
        }
        const size_t length = sjis_char_length(text, at);
        const std::string_view character = std::string_view(text).substr(at, length);
        if (!literal) {
            const int macro = macro_at(text, at);
            // The macro's text replaces the pending line without the line-breaking rules. The
            // after-callback gets the pen before that text is drawn.
            if (macro >= 0) {
                draw_pending(pending, wait);
                pending = message_script_links().callback_text(state.macro_text_callback, {macro});
                message_script_links().callback(state.macro_after_callback, {macro, record.pen_x, record.pen_y});
                at += state.macros[size_t(macro)].word.size();
                continue;
            }
        }
        at += length;
        if (pending.size() + character.size() + 2 > pending_line_limit)
            draw_pending(pending, wait);
        // At least six advances of room: any character joins the line.
        if (room >= 6 * advance) {
            auto_enter_space(pending, character);
            pending += character;
        } else if (in_opening_brackets(character)) {
            draw_pending(pending, wait);
            message_new_line();
            pending.assign(character);
        } else if (room >= 4 * advance) {
            pending += character;
        } else if (in_line_start_forbidden(character)) {
            pending += character;
            draw_pending(pending, wait);
            message_new_line();
        } else {
            draw_pending(pending, wait);
            message_new_line();
            pending.assign(character);
        }
    }
    // The last character is kept for auto_enter_space and for the 「」」 test of message_line_end;
    // when nothing is pending, the earlier value stays.
    if (!pending.empty()) {
        const std::string last(sjis_last_character(pending));
        draw_pending(pending, wait);
        state.last_char = last;
    }
}

void message_draw_piece(std::string_view piece, bool wait)
{
    MessageState& state = message_state();
    ConsoleRecord& record = console_record();
    const TextFont font = message_font();
    // The sums are taken in int64. A piece that would run past the area's bottom is dropped during
    // a redisplay that drops overflow; otherwise the page may pause, and then it is cleared so the
    // piece starts at the top.
    if (int64_t(record.pen_y) + font.line_height > int64_t(record.y) + record.h) {
        if (state.drop_overflow)
            return;
        if (wait && !state.paused)
            message_pause();
        // When the script is being left, nothing is drawn or reported.
        if (message_script_links().leaving_script())
            return;
        message_script_links().report(utf8_to_sjis("メッセージが画面をはみ出しました!"));
        message_page_clear();
    }
    text_font_use(TextUser::message, font);
    // The width is the byte count times the advance, the same measure the layout's room uses.
    const int32_t width = int32_t(piece.size()) * font.advance;
    update_lock();
    text_draw_page(message_page, piece, record.pen_x, record.pen_y, width, font.line_height, record.colour,
                   record.shadow, -1);
    // The anti page, when there is one, gets the same piece with colour and shadow 0.
    if (const VIDPAGE* page = vidpage_find(message_page); page && page->anti_page != -1)
        text_draw_page(page->anti_page, piece, record.pen_x, record.pen_y, width, font.line_height, 0, 0, -1);
    update_unlock();
    // The revealed area is two pixels wider than the text.
    reveal_add({record.pen_x, record.pen_y, width + 2, font.line_height}, wait);
    record.pen_x += width;
    // Clearing paused lets the next overflow pause again.
    state.paused = false;
}

void message_new_line()
{
    MessageState& state = message_state();
    ConsoleRecord& record = console_record();
    // The new line asked for right after a page clear at the corner is swallowed once.
    if (record.pen_x == record.x && record.pen_y == record.y && state.last_char == page_clear_mark) {
        state.last_char.clear();
        return;
    }
    const TextFont font = message_font();
    record.pen_y += font.line_height;
    record.pen_x = record.x;
    // With SPACEINDENT on inside a quote, the new line starts quote_indent advances in.
    if (state.settings.space_indent && state.quote_on)
        record.pen_x += state.quote_indent * font.advance;
    state.text_counter += 10;
    state.last_char.clear();
}

void message_line_end()
{
    MessageState& state = message_state();
    const ConsoleRecord& record = console_record();
    // A line break comes from a pending line end, from a last character of 「」」, or from less than
    // four advances of room left.
    if (state.line_end_pending) {
        state.line_end_pending = false;
        message_new_line();
    } else if (state.last_char == sjis_set("」")) {
        message_new_line();
    } else if (int64_t(record.x) + record.w - record.pen_x < 4 * int64_t(message_font().advance)) {
        message_new_line();
    }
}

void moji_out_flush(bool wait)
{
    MessageState& state = message_state();
    if (!state.reveal_valid)
        return;
    // The area is reported to page_changed even when there is no $cb_moji_out; whether the
    // callback exists is asked once and cached.
    state.reveal_valid = false;
    const Rect rect = state.reveal;
    MessageScriptLinks& links = message_script_links();
    links.page_changed(message_page, rect.x, rect.y, rect.w, rect.h);
    if (state.moji_out_known < 0)
        state.moji_out_known = links.function_exists("$cb_moji_out") ? 1 : 0;
    if (state.moji_out_known == 0)
        return;
    int32_t speed = links.text_speed();
    const int32_t screen_width = state.settings.screen_width > 0 ? state.settings.screen_width : 640;
    // Reveal time scales with width: speed 30 over 320 of a 640 screen gives 30 * 320 * 20 / 640 =
    // 300. The product is taken in int64.
    int32_t time = int32_t(int64_t(speed) * rect.w * 20 / screen_width);
    // Skipping, a skip result earlier in this run, a callback outside redisplay, no_wait or no
    // wait request all show the text at once.
    if (links.skip_mode_on() || links.read_skip_hit() || state.reveal_skip ||
        (links.in_callback() && !state.redisplaying) || state.no_wait || !wait)
        time = speed = 0;
    // The earlier value is restored, so a nested call leaves an outer call's running flag as it
    // was.
    const bool was_running = state.moji_out_running;
    state.moji_out_running = true;
    const int32_t result = links.callback("$cb_moji_out", {rect.x, rect.y, rect.w, rect.h, time, speed});
    state.moji_out_running = was_running;
    if (time != 0)
        links.mark_read();
    // A nonzero result skips the reveal of the following areas until reveal_add starts afresh.
    if (result != 0) {
        state.reveal_skip = true;
        links.clicks_clear();
    }
}

bool message_text_without_delay()
{
    return message_script_links().text_speed() == 0 && !message_state().moji_out_running;
}

// Reading the counter resets it, so each call returns only what was counted since the last call.
int32_t message_text_counter_take()
{
    const int32_t counter = message_state().text_counter;
    message_state().text_counter = 0;
    return counter;
}

bool message_pen_at_start()
{
    const MessageState& state = message_state();
    return console_record().pen_x == state.start_x && console_record().pen_y == state.start_y;
}

void message_macros_set(std::string_view text_callback, std::string_view after_callback,
                        const std::vector<std::string>& words)
{
    MessageState& state = message_state();
    // The table is emptied first; at most 99 words are kept, each cut to 15 bytes.
    state.macros.clear();
    state.macro_text_callback.assign(text_callback);
    state.macro_after_callback.assign(after_callback);
    for (const std::string& word : words) {
        if (state.macros.size() >= 99)
            break;
        state.macros.push_back({word.substr(0, 15)});
    }
}

}  // namespace r72
