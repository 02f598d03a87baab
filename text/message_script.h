// What the message window needs of the script engine and of the other
// subsystems it meets (the read data, the skip modes, the input, the
// timers, the environment), as hooks that text_codes.cpp fills when the
// engine starts. The defaults let the message window run on its own in
// tests: no callbacks, nothing skipped, no waits.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace r72 {

struct MessageScriptLinks {
    // Whether the script has a function of that name (current file first,
    // then the resident files).
    std::function<bool(std::string_view name)> function_exists = [](std::string_view) { return false; };
    // Calls a script callback with integer arguments; its result.
    std::function<int32_t(std::string_view name, std::initializer_list<int32_t> arguments)> callback =
        [](std::string_view, std::initializer_list<int32_t>) { return 0; };
    // Calls a callback with one argument: a temporary string value holding
    // `text` (a "@@@tmp@@@%04d" variable, removed afterwards).
    std::function<void(std::string_view name, std::string_view text_sjis)> callback_with_text =
        [](std::string_view, std::string_view) {};
    // Calls a callback (mode 1) whose result is a string handle; its text.
    std::function<std::string(std::string_view name, std::initializer_list<int32_t> arguments)> callback_text =
        [](std::string_view, std::initializer_list<int32_t>) { return std::string(); };
    // True while a script callback (or a function called from an
    // expression) runs.
    std::function<bool()> in_callback = [] { return false; };
    // True while the engine leaves the running script (an unwind).
    std::function<bool()> leaving_script = [] { return false; };
    // The script error report (Shift-JIS text).
    std::function<void(std::string_view text_sjis)> report = [](std::string_view) {};
    // The read data and the skip modes.
    std::function<void()> mark_read = [] {};
    std::function<bool()> skip_mode_on = [] { return false; };
    std::function<bool()> read_skip_hit = [] { return false; };
    std::function<void()> modes_update = [] {};
    // The player's text speed as it reads now (100 while instant text is on).
    std::function<int32_t()> text_speed = [] { return 0; };
    // Input, the message pump and the waits.
    std::function<void()> clicks_clear = [] {};
    std::function<void()> pump = [] {};
    std::function<int()> wait_poll = [] { return 1; };
    std::function<void(int32_t ms)> timed_wait = [](int32_t) {};
    std::function<void(bool suspended)> timers_suspend = [](bool) {};
    // The sprite layer: a rectangle of a page changed.
    std::function<void(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h)> page_changed =
        [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // An automatic save point (page clears with SAVEONWIPE).
    std::function<void()> autosave_point = [] {};
    // The environment file.
    std::function<int(const char* key, int fallback)> env_int = [](const char*, int fallback) { return fallback; };
    std::function<std::string(const char* key)> env_string = [](const char*) { return std::string(); };
    // The player's names and the game's defaults for them (Shift-JIS).
    std::function<std::string()> family_name = [] { return std::string(); };
    std::function<std::string()> given_name = [] { return std::string(); };
};

MessageScriptLinks& message_script_links();
void message_script_links_reset();

}  // namespace r72
