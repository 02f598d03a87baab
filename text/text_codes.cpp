// Statement and value handlers of the message window, the message stream
// and the direct text drawing.
#include "text/text_codes.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/code_table.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_callback.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/string_area.h"
#include "engine/value_functions.h"
#include "graphics/graphics_links.h"
#include "host/boxes.h"
#include "host/io_busy.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "save/save_dialogs.h"
#include "save/save_files.h"
#include "save/skip_modes.h"
#include "text/direct_text.h"
#include "text/message_console.h"
#include "text/message_layout.h"
#include "text/message_script.h"
#include "text/message_state.h"
#include "text/message_stream.h"
#include "text/text_draw.h"

namespace r72 {

namespace {

// Reads the next value operand. Handlers read several operands as separate declarators of one
// declaration, which run in order. Passing the calls straight as arguments would leave their order
// unspecified.
int32_t v() { return scr_get_value(); }

// A fixed-size name field may fill its whole size with no NUL, so strnlen bounds the length.
std::string fixed_text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Code 0x0303: the control byte, then its operands.
void message_control_statement(uint16_t)
{
    namespace mc = message_code;
    // The control byte comes first. The operands that each case reads follow it in the script.
    const uint8_t control = scr_get_byte();
    console_show();
    switch (control) {
    case mc::new_line:
    case mc::pause:
    case mc::voice_wait:
    case mc::voice_wait_click:
    case mc::no_wait:
        // These controls take no operands.
        message_entry(message_control_entry(control));
        break;
    case mc::page_clear:
        message_entry(message_control_entry(control));
        // The page clear is processed before the save point, so an autosave sees the cleared page.
        if (message_state().settings.save_on_wipe)
            message_script_links().autosave_point();
        break;
    case mc::voice:
    case mc::face:
        message_entry(message_control_entry(control, scr_get_string()));
        break;
    case mc::sound: {
        // The script gives the name before the loop value. The entry puts the loop first (offset
        // 2) and the name after it (offset 6).
        const std::string name = scr_get_string();
        message_entry(message_control_entry(control, {v()}, name));
        break;
    }
    case mc::timed_wait:
        message_entry(message_control_entry(control, {v()}));
        break;
    case mc::font: {
        const int32_t height = v(), line_height = v(), advance = v(), index = v();
        // A -1 takes a default from the height. Height 16 gives line height 20 and advance 8.
        // Height 18 gives 22 and 9, by integer division.
        message_entry(message_control_entry(control, {height, line_height == -1 ? height * 5 / 4 : line_height,
                                                      advance == -1 ? height / 2 : advance, index}));
        break;
    }
    case mc::colours: {
        const int32_t colour = v(), shadow = v();
        message_entry(message_control_entry(control, {colour, shadow}));
        break;
    }
    case 24: {
        // The second operand is read and discarded, only to keep the script position right.
        const int32_t value = v();
        v();
        // A value from 0x7FFF0000 to 0x7FFF007F is passed to string_text. Any other value becomes
        // decimal text, so 42 adds the text entry "42".
        const bool reference = uint32_t(value) >= 0x7FFF0000u && uint32_t(value) <= 0x7FFF007Fu;
        message_entry(reference ? string_text(value) : std::to_string(value));
        break;
    }
    default:
        // The operands of a control the table knows are still read, so
        // the script goes on at the next statement.
        if (const char* shape = message_control_shape(control)) {
            // In the shape, 's' reads a string and any other letter reads a value. A control with
            // no shape reads nothing, and the error is still reported.
            for (const char* operand = shape; *operand; ++operand)
                *operand == 's' ? (void)scr_get_string() : (void)scr_get_value();
        }
        script_error_report(utf8_to_sjis("そのコントロールまだ出来ていませン！(^^;"));
        break;
    }
}

void console_font_statement(uint16_t)
{
    const int32_t height = v(), line_height = v(), advance = v(), index = v();
    // Same defaults and entry as control 27 of code 0x0303, so both go through the backlog and the
    // same processing.
    message_entry(message_control_entry(message_code::font, {height, line_height == -1 ? height * 5 / 4 : line_height,
                                                             advance == -1 ? height / 2 : advance, index}));
}

void console_color_statement(uint16_t)
{
    const int32_t colour = v(), shadow = v();
    // Made as a colours entry, so the change is kept in the backlog with the text it colours.
    message_entry(message_control_entry(message_code::colours, {colour, shadow}));
}

void text_tags_statement(uint16_t)
{
    const std::string first = scr_get_string();
    // A first word of "[!none!]" clears the macros and reads nothing more.
    if (first == "[!none!]") {
        message_macros_set({}, {}, {});
        return;
    }
    const std::string second = scr_get_string();
    std::vector<std::string> words;
    // Words are read until "[!none!]", which is consumed and not kept, or until the script ends,
    // so a missing terminator cannot read past the end.
    for (std::string word = scr_get_string(); word != "[!none!]" && !scr_at_end(); word = scr_get_string())
        words.push_back(word);
    message_macros_set(first, second, words);
}

void install_statements()
{
    statement_handler_set(0x0301, [](uint16_t) { message_print(scr_get_string()); });
    statement_handler_set(0x0302, [](uint16_t) { message_line_end_statement(); });
    statement_handler_set(0x0303, message_control_statement);
    statement_handler_set(0x1215, [](uint16_t) { message_print_line(scr_get_string()); });
    statement_handler_set(0x1029, text_tags_statement);
    statement_handler_set(0x1201, [](uint16_t) {
        const int32_t x = v(), y = v(), w = v(), h = v();
        console_rect_set(x, y, w, h);
    });
    statement_handler_set(0x1203, [](uint16_t) { console_clear(); });
    statement_handler_set(0x1204, [](uint16_t) { console_show(); });
    statement_handler_set(0x1205, [](uint16_t) { console_hide(); });
    statement_handler_set(0x1206, console_font_statement);
    statement_handler_set(0x1207, console_color_statement);
    statement_handler_set(0x1208, [](uint16_t) {
        const int32_t x = v(), y = v();
        console_pen_set(x, y);
    });
    statement_handler_set(0x1209, [](uint16_t) { console_state_push(); });
    statement_handler_set(0x120A, [](uint16_t) { console_state_pop(); });
    // The two redisplay codes differ only in the flag they pass.
    statement_handler_set(0x1212, [](uint16_t) { backlog_redisplay(v(), false); });
    statement_handler_set(0x1216, [](uint16_t) { backlog_redisplay(v(), true); });
    statement_handler_set(0x120B, [](uint16_t) {
        const int32_t size = v(), width = v(), index = v();
        direct_text_font(size, width, index);
    });
    statement_handler_set(0x120C, [](uint16_t) {
        const int32_t page = v(), x = v(), y = v();
        direct_text_pos(page, x, y);
    });
    statement_handler_set(0x120D, [](uint16_t) {
        const int32_t colour = v(), shadow = v();
        direct_text_colours(colour, shadow);
    });
    statement_handler_set(0x120E, [](uint16_t) { direct_text_draw(scr_get_string()); });
    statement_handler_set(0x120F, [](uint16_t) { direct_text_push(); });
    statement_handler_set(0x1210, [](uint16_t) { direct_text_pop(); });
    statement_handler_set(0x1218, [](uint16_t) {
        const int32_t number = v(), width = v(), zero_fill = v();
        direct_text_draw_number(number, width, zero_fill);
    });
    // Value functions return their result to the expression that called them.
    value_function_set(0x1211, [](uint16_t) { return int32_t(console_visible() ? 1 : 0); });
    value_function_set(0x1213, [](uint16_t) { return backlog_previous_page(v()); });
    value_function_set(0x1214, [](uint16_t) { return backlog_next_page(v()); });
}

void callback_with_text(std::string_view name, std::string_view text)
{
    // The temporary string lives only for the callback call and is freed as soon as it returns.
    const int number = temp_string_new(text);
    script_callback(name, 1, {temp_string_get(number)});
    temp_string_free(number);
}

void install_links()
{
    // These replace the do-nothing test defaults with the engine's services.
    MessageScriptLinks& links = message_script_links();
    links.function_exists = [](std::string_view name) { return script_function_exists(name, 1) != 0; };
    links.callback = [](std::string_view name, std::initializer_list<int32_t> arguments) {
        return script_callback(name, 1, arguments);
    };
    links.callback_with_text = callback_with_text;
    links.callback_text = [](std::string_view name, std::initializer_list<int32_t> arguments) {
        return string_text(script_callback(name, 1, arguments));
    };
    // An expression in progress counts as being in a callback, so entries made there stay out of
    // the backlog.
    links.in_callback = [] { return interp.expression != 0; };
    links.leaving_script = [] { return interp.unwind != 0; };
    links.report = [](std::string_view text) { script_error_report(text); };
    links.mark_read = [] { script_services().mark_read(); };
    links.skip_mode_on = [] { return script_services().skip_mode_on() != 0; };
    links.read_skip_hit = [] { return script_services().read_skip_hit() != 0; };
    links.modes_update = [] { script_services().modes_announce(); };
    links.text_speed = [] { return instant_text_on() ? 100 : player_settings().moji_speed; };
    links.clicks_clear = [] { script_services().clicks_clear(); };
    links.pump = msg_pump;
    links.wait_poll = [] { return script_wait_poll(0); };
    links.timed_wait = [](int32_t ms) { timed_wait(ms); };
    // A true argument enters the busy state and a false one leaves it, so calls must pair.
    links.timers_suspend = [](bool suspended) { suspended ? io_busy_enter() : io_busy_leave(); };
    links.page_changed = [](int32_t page, int32_t x, int32_t y, int32_t w, int32_t h) {
        const Rect rect{x, y, w, h};
        graphics_links().page_changed(page, &rect);
    };
    links.autosave_point = [] {
        // The autosave runs only where save_point allows it.
        if (save_point())
            auto_save();
    };
    links.env_int = [](const char* key, int fallback) { return env_get_int(key, fallback); };
    links.env_string = [](const char* key) { return env_get_string_default(key, ""); };
    links.family_name = [] { return fixed_text(game_state.family_name, sizeof game_state.family_name); };
    links.given_name = [] { return fixed_text(game_state.given_name, sizeof game_state.given_name); };

    ScriptServices& services = script_services();
    services.moji_out_flush = [] { moji_out_flush(true); };
    // The engine reads the pending-reveal flag through this pointer, so it sees the live value
    // without a call.
    services.moji_out_pending = &message_state().reveal_valid;
    services.text_without_delay = [] { return message_text_without_delay() ? 1 : 0; };
    services.console_on = [] { console_show(); };
    services.console_break_finish = console_break;
    // The save dialogs and the engine share the same console break.
    save_dialogs().console_break_finish = console_break;
    services.after_init_callback = text_after_init;
    // The idle services take the text counter that message_entry builds up.
    idle_services().characters_since_auto_wait = message_text_counter_take;
    idle_services().text_speed = [] { return message_script_links().text_speed(); };
    save_dialogs().console_shown = [] { return console_visible(); };
}

}  // namespace

void text_codes_install()
{
    // The console record is the game state's message_state bytes, so it is saved with the game.
    // MessageState keeps only what lies outside it. Binding comes first, before anything touches
    // the record.
    console_record_bind(reinterpret_cast<ConsoleRecord*>(game_state.message_state));
    text_init();
    install_statements();
    install_links();
    // Settings are read after install_links, so any link they use is already the engine's.
    message_settings_read();
}

// A game that can show no message text (it has no $cb_moji_out to reveal
// it) needs no font, and is not told about one.
void text_after_init()
{
    // The reset always runs. The script is asked about $cb_moji_out only when the reset fails, and
    // only then is the font error shown.
    if (!message_window_reset() && message_script_links().function_exists("$cb_moji_out"))
        error_box(utf8_to_sjis("$cb_init関数でフォントの設定がされていません"));
}

}  // namespace r72
