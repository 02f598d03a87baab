// The statement codes of the picture commands, the transitions and the
// script's own transition hooks ($cb_trans and its companions).
#include "graphics/transition_codes.h"

#include <string>

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_callback.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/string_area.h"
#include "graphics/picture_files.h"
#include "graphics/picture_show.h"
#include "graphics/transitions.h"
#include "host/message_pump.h"
#include "resource/environment.h"
#include "save/gallery.h"
#include "save/save_files.h"

namespace r72 {

namespace {

bool skipping()
{
    return script_services().skip_mode_on() != 0 || script_services().read_skip_hit() != 0;
}

// The hooks of the black-out, white-out and transition: the script's
// callback does the work, told the speed (-255: at once).
void colour_hook(const char* callback)
{
    int32_t speed = scr_get_value();
    if (skipping()) speed = -255;
    msg_pump();
    script_callback(callback, 1, {speed});
    script_services().mark_read();
}

void black_out_hook(uint16_t)
{
    colour_hook("$cb_black_out");
}
void white_out_hook(uint16_t)
{
    colour_hook("$cb_white_out");
}

void transition_hook(uint16_t)
{
    int32_t speed = scr_get_value();
    if (skipping() || transition_speed() == 0) speed = -255;
    msg_pump();
    idle_services().music_idle();
    script_callback("$cb_trans", 1, {speed});
    script_services().mark_read();
    script_wait_poll(0);
    transition_services().announce(true);
}

void wipe_hook(uint16_t)
{
    const int32_t value = scr_get_value();
    msg_pump();
    script_callback("$cb_pic_wipe", 1, {value});
    script_services().mark_read();
    transition_services().announce(true);
}

// Calls a picture hook with the name in a temporary string variable.
void picture_callback(const char* callback, const std::string& name, int32_t p1, int32_t p2)
{
    const int temp = temp_string_new(name);
    script_callback(callback, 1, {temp_string_get(temp), p1, p2});
    temp_string_free(temp);
    cg_mark_seen(name);
}

void top_picture_hook(uint16_t)
{
    const std::string name = scr_get_string();
    const auto v = scr_get_values<2>();
    msg_pump();
    picture_callback("$cb_pic_top", name, v[0], v[1]);
    script_services().mark_read();
}

bool save_on_picture_back()
{
    static const bool enabled = env_get_int("SAVEONPICBACK", 1) != 0;
    return enabled;
}

// A background picture is a save point: a game loaded from it runs this
// command again, so the picture is drawn anew.
void back_picture_hook(uint16_t)
{
    const int32_t start = current_frame().pc - 2;
    const std::string name = scr_get_string();
    const auto v = scr_get_values<2>();
    msg_pump();
    transition_services().announce(false);
    if (!multiply_companion_find(name) && save_on_picture_back() && save_point() != 0) {
        state_snapshot.frames[game_state.level].pc = start;
        auto_save();
    }
    picture_callback("$cb_pic_back", name, v[0], v[1]);
}

void show_picture(uint16_t)
{
    const int32_t page = scr_get_value();
    const std::string name = scr_get_string();
    const auto v = scr_get_values<2>();
    op_grp_show_picture(page, name, v[0], v[1]);
}

void show_picture_sal(uint16_t)
{
    const int32_t page = scr_get_value();
    const std::string name = scr_get_string();
    const auto v = scr_get_values<2>();
    op_grp_show_picture_sal(page, name, v[0], v[1]);
}

// The face display: control 26 of the message text with the face's name
// (an empty name erases the face).
void face_show(uint16_t)
{
    const std::string name = scr_get_string();
    transition_services().message_entry(std::string("\x5C\x1A") + name);
}

void grp_transition(uint16_t)
{
    op_grp_transition(scr_get_value());
}
void grp_black_out(uint16_t)
{
    op_grp_colour_out(scr_get_value(), false);
}
void grp_white_out(uint16_t)
{
    op_grp_colour_out(scr_get_value(), true);
}

void grp_mask_wipe(uint16_t)
{
    const auto v = scr_get_values<3>();
    op_grp_mask_wipe(v[0], v[1], v[2]);
}

}  // namespace

void transition_codes_install()
{
    statement_handler_set(0x200F, show_picture);
    statement_handler_set(0x2016, black_out_hook);
    statement_handler_set(0x2018, white_out_hook);
    statement_handler_set(0x2019, transition_hook);
    statement_handler_set(0x201B, wipe_hook);
    statement_handler_set(0x201C, top_picture_hook);
    statement_handler_set(0x201D, back_picture_hook);
    statement_handler_set(0x201F, face_show);
    statement_handler_set(0x2023, grp_transition);
    statement_handler_set(0x2024, grp_black_out);
    statement_handler_set(0x2025, grp_white_out);
    statement_handler_set(0x2027, show_picture_sal);
    statement_handler_set(0x202C, grp_mask_wipe);
}

}  // namespace r72
