// The message window's state outside the saved record: the layout state,
// the console flags, the state ring, the message macros and the
// environment flags read at start. Shared by the files of the message
// window; not for other subsystems.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "text/console_record.h"
#include "text/text_font.h"

namespace r72 {

struct MessageSettings {
    bool name_pop = false;         // NAMEPOP
    bool space_indent = false;     // SPACEINDENT
    bool auto_crlf = false;        // AUTOCRLF
    bool auto_enter_space = true;  // AUTOENTERSPC
    bool auto_del_kakko = false;   // AUTODELKAKKO
    bool auto_del_kakko2 = false;  // AUTODELKAKKO2
    bool pause_on_redraw = true;   // PAUSEONREDRAW
    bool no_pause_on_sound = false;  // NOPAUSEONSOUND
    bool name_change = false;      // NAMECHG
    bool save_on_wipe = false;     // SAVEONWIPE
    int32_t screen_width = 640;    // SCREEN_WIDTH
    std::string default_family;    // DEF_SEI (Shift-JIS)
    std::string default_given;     // DEF_MEI
};

struct RingSlot {
    int32_t font[5] = {};
    int32_t colour = 0, shadow = 0;
    int32_t pen_x = 0, pen_y = 0;
};

struct MessageMacro {
    std::string word;  // at most 15 bytes
};

struct MessageState {
    // Layout.
    std::string last_char;         // up to 7 bytes; "\x5C\x77" after a page clear
    bool line_end_pending = false;
    int32_t quote_indent = 0;
    bool quote_on = false;
    bool paused = false;
    bool drop_overflow = false;
    Rect reveal;
    bool reveal_valid = false;
    bool reveal_skip = false;
    bool no_wait = false;
    int32_t text_counter = 0;
    int32_t start_x = 0, start_y = 0;  // the pen where the current text entry began
    // Console.
    bool made = false;
    bool visible = false;
    bool redisplaying = false;
    bool font_set = false;  // a font control met since the last reset
    std::array<RingSlot, 16> ring;
    int ring_index = 0;
    int moji_out_known = -1;  // -1 not looked up, 0 absent, 1 present
    bool moji_out_running = false;
    // Message macros (code 0x1029).
    std::string macro_text_callback;
    std::string macro_after_callback;
    std::vector<MessageMacro> macros;

    MessageSettings settings;
};

MessageState& message_state();

// The page-clear mark kept as the last character right after a page clear.
inline constexpr std::string_view page_clear_mark = "\x5C\x77";

// The message font of the record; a record without one (height 0) gives
// the defaults (height 16, width 9, line height 16, advance 8).
TextFont message_font();

}  // namespace r72
