/*
 * Builds and shows script error reports, converting UTF-8 texts to Shift-JIS only once debug mode
 * is confirmed. It also holds an optional override of debug mode that script_set_debug_mode sets
 * and script_debug_mode prefers over the host's option.
 */
#include "engine/script_error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/game_state.h"
#include "engine/script_services.h"
#include "host/boxes.h"
#include "host/debug_mode.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

namespace {

std::optional<bool> debug_override;

// Formats a frame as file(function). strnlen bounds each name by its array, so a name that fills
// the array without a NUL is read no further.
std::string frame_text(const ScriptFrame& frame)
{
    std::string text(frame.file, strnlen(frame.file, sizeof frame.file));
    text += '(';
    text.append(frame.function, strnlen(frame.function, sizeof frame.function));
    text += ')';
    return text;
}

}  // namespace

bool script_debug_mode()
{
    if (debug_override)
        return *debug_override;
    return host_installed() && debug_mode() != 0;
}

void script_set_debug_mode(bool on) { debug_override = on; }

std::string script_error_text(std::string_view message_sjis)
{
    std::string text(message_sjis);
    text += '\n';
    text += utf8_to_sjis("エラー発生ソース : ");
    // The level is clamped into the frame array. Level 0 gives one frame; otherwise up to five
    // frames are listed from the current level downward, each on its own line. For example, level
    // 7 lists 7, 6, 5, 4, 3.
    const int level = std::clamp(int32_t{game_state.level}, 0, frame_count - 1);
    if (level == 0)
        return text + frame_text(game_state.frames[0]);
    for (int i = level; i >= 0 && i > level - 5; --i)
        text += '\n' + frame_text(game_state.frames[i]);
    return text;
}

void script_error_report(std::string_view message_sjis)
{
    if (!script_debug_mode())
        return;
    if (confirm_box(script_error_text(message_sjis)))
        return;
    // The settings are saved before engine_exit, since nothing after it runs.
    script_services().settings_save();
    engine_exit(1);
}

void script_bad_code(uint16_t code, const char* where_utf8)
{
    // Out of debug mode the report is dropped: skip its three conversions.
    if (!script_debug_mode())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "[%04X]", code);
    script_error_report(utf8_to_sjis(where_utf8) + text + utf8_to_sjis("命令コードが不明です。"));
}

void script_error_reportf(const char* format_utf8, ...)
{
    if (!script_debug_mode())
        return;
    const std::string format = utf8_to_sjis(format_utf8);
    // vsnprintf cuts the formatted text at 1023 bytes plus the NUL.
    char text[1024];
    va_list args;
    va_start(args, format_utf8);
    std::vsnprintf(text, sizeof text, format.c_str(), args);
    va_end(args);
    script_error_report(text);
}

}  // namespace r72
