// Engine start-up and the main loop.
//
// It checks the game folder, opens the main window, prepares the script
// engine, runs the script file init once and then the script file start
// for ever: each run of start is one game from the title back to the
// title. A game folder without compiled scripts only keeps the window
// open.
#include "engine/engine_main.h"

#include "engine/drawing_statements.h"
#include "engine/engine_reset.h"
#include "engine/engine_statements.h"
#include "engine/game_state.h"
#include "engine/host_value_functions.h"
#include "engine/interpreter.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/variables.h"
#include "graphics/graphics_init.h"
#include "graphics/page_script.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/ime.h"
#include "host/main_window.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "resource/environment.h"
#include "resource/external_programs.h"
#include "resource/file_layer.h"
#include "resource/standard_archives.h"
#include "save/save_install.h"
#include "menu/input_commands.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

constexpr int default_screen_width = 640;
constexpr int default_screen_height = 480;

// The player's settings key named by the environment file, the window
// placement and the abnormal-end check of the previous run.
void start_player_settings()
{
    settings_use_key(env_get_string_default("INIFILE", default_settings_key.ini_name),
                     env_get_string_default("INISECTION", default_settings_key.section));
    settings_start_placement();
    settings_start_abnormal_end();
}

void read_player_settings()
{
    SettingsEnv env;
    env.font = env_get_int("FONT", 0);
    env.moji_speed = env_get_int("MOJI_SPEED", 0);
    env.anti_use = env_get_int("ANTI_USE", 0);
    env.voice = env_get_int("VOICE", 0);
    env.soundfx = env_get_int("SOUNDFX", 0);
    env.disable_caps = env_get_int("DISABLE_CAPS", 0);
    env.disable_f5 = env_get_int("DISABLE_F5", 0);
    env.disable_f8 = env_get_int("DISABLE_F8", 0);
    env.disable_f9 = env_get_int("DISABLE_F9", 0);
    env.use_dd = env_get_int("USE_DD", 0);
    env.use_ds = env_get_int("USE_DS", 0);
    settings_start_read(env);
}

void open_main_window()
{
    Window& window = *host().window;
    if (!main_window_create(default_screen_width, default_screen_height, "r72")) {
        error_box("The main window cannot be opened.");
        engine_exit(-1);
    }
    screen_output_init(default_screen_width, default_screen_height);
    graphics_init(default_screen_width, default_screen_height);
    sprite_layer_install();
    screen_update();
    window.show();
}

// The per-game reset of every subsystem, in the order of the start-up.
void reset_subsystems()
{
    script_waits_reset();
    graphics_reset();
    sprite_reset();
    save_reset();
}

// The script codes of each subsystem and the services the interpreter
// asks of them.
void install_subsystems()
{
    engine_statements_install();
    script_waits_install();
    input_commands_install();
    page_script_install();
    drawing_statements_install();
    host_value_functions_install();
    save_install();
    script_services().subsystems_reset = reset_subsystems;
    input_start();
}

// One game: cleared variables, the reset with $cb_init, the run of start.
void run_game()
{
    vars_clear();
    engine_reset();
    input_forget_from(0);
    script_run_file("start", 0);
    if (game_state.level != 0 && script_debug_mode())
        error_box(utf8_to_sjis("なんだかスタックポインタが区切り良くない"));
    // A start that ends at once must not starve the window.
    wait_ticks(1);
}

}  // namespace

void engine_main()
{
    engine_exit_set_pump(msg_pump);
    standard_archives_add_cancel_action(settings_save);
    standard_archives_register_startup();
    env_load();
    standard_archives_register();
    env_load();
    start_player_settings();
    open_main_window();
    ime_disable();
    read_player_settings();
    quit_confirm_set_hooks(settings_save, nullptr);
    script_services().settings_save = settings_save;
    exec_set_wait_pump(msg_pump);
    timer_start();
    if (!file_exists("init.hgo")) {
        for (;;)
            wait_ticks(4);
    }
    engine_random_seed(engine_clock());
    install_subsystems();
    script_engine_start();
    script_run_file("init", 0);
    for (;;)
        run_game();
}

}  // namespace r72
