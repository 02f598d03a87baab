#include "app/subsystems.h"

#include "engine/engine_statements.h"
#include "engine/random.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/sprite_buttons.h"
#include "graphics/drawing_codes.h"
#include "graphics/graphics_init.h"
#include "graphics/graphics_links.h"
#include "graphics/page_codes.h"
#include "graphics/picture_codes.h"
#include "graphics/transform_codes.h"
#include "graphics/transition_codes.h"
#include "graphics/transitions.h"
#include "host/main_window.h"
#include "host/menu_commands.h"
#include "resource/environment.h"
#include "resource/external_programs.h"
#include "resource/resource_codes.h"
#include "save/save_folder.h"
#include "save/save_install.h"
#include "save/screen_capture.h"
#include "save/skip_modes.h"
#include "menu/input_codes.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "menu/menu_codes.h"
#include "sprite/sprite_codes.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_update.h"
#include "text/font_codes.h"
#include "text/message_stream.h"
#include "text/text_codes.h"

namespace r72 {

namespace {

// The per-game reset of every subsystem, in the order of the start-up.
void reset_subsystems()
{
    script_waits_reset();
    graphics_reset();
    sprite_reset();
    sprite_buttons_reset();
    save_reset();
    menu_codes_reset();
}

// What the main window's keys and the game menu's commands reach in the
// other subsystems.
void install_window_services()
{
    MainHookServices& keys = main_hook_services();
    keys.modes_running = [] { return skip_mode_on() != 0 || auto_mode_on() != 0 || read_skip_requested() != 0; };
    keys.modes_end = [] { script_services().modes_end(); };
    keys.caps_released = [] { input_press(input_middle, 0); };
    MenuCommandServices& menu = menu_command_services();
    menu.modes_end = [] { script_services().modes_end(); };
    menu.joystick_select = joystick_select;
    menu.help = [] {
        std::string help_name;
        if (env_get_string("HELPNAME", help_name) == 0)
            help_open(help_name);
    };
    menu.skip_toggle = skip_toggle;
    // F7 and the menu's command capture only when the game offers it.
    menu.capture = [] {
        if (save_settings().capture)
            screen_capture();
    };
}

// What the transitions reach in the skip modes, the music, the sprite
// layer and the restore after a load.
void install_transition_services()
{
    TransitionServices& links = transition_services();
    links.skip_mode_on = [] { return script_services().skip_mode_on() != 0; };
    links.fixed_speed = [] { return instant_text_on(); };
    links.music_idle = [] { idle_services().music_idle(); };
    links.sprites_draw = [](int32_t page) { return sprite_compose(page, nullptr, false) != 0; };
    links.sprites_restore = [](int32_t page) { sprite_restore_all(page); };
    links.announce = [](bool on) { modes_announce_allow(on); };
    links.message_entry = message_entry;
    script_services().restore_transition = [](int number) { transition_effect(number); };
}

}  // namespace

void subsystems_install()
{
    engine_statements_install();
    script_waits_install();
    input_codes_install();
    page_codes_install();
    drawing_codes_install();
    resource_codes_install();
    sprite_buttons_install();
    sprite_codes_install();
    picture_codes_install();
    transition_codes_install();
    transform_codes_install();
    font_codes_install();
    save_install();
    menu_codes_install();
    text_codes_install();
    script_services().subsystems_reset = reset_subsystems;
    install_window_services();
    install_transition_services();
    graphics_links().env_int = [](const char* key, int fallback) { return env_get_int(key, fallback); };
    graphics_links().random = [] { return static_cast<int>(engine_random()); };
    input_start();
}

}  // namespace r72
