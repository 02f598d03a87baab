// Engine start-up and the main loop.
//
// It checks the game folder, opens the main window, prepares the script
// engine, runs the script file init once and then the script file start
// for ever: each run of start is one game from the title back to the
// title. A folder without the init script is refused after the retry
// prompt.
#include "app/engine_main.h"

#include <cstdio>
#include <filesystem>

#include "app/subsystems.h"
#include "audio/music_install.h"
#include "audio/sound_install.h"
#include "engine/engine_reset.h"
#include "engine/engine_settings.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/variables.h"
#include "graphics/draw_fill.h"
#include "graphics/graphics_init.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/ime.h"
#include "host/main_window.h"
#include "host/menu_bar.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "menu/input_events.h"
#include "resource/environment.h"
#include "resource/external_programs.h"
#include "resource/file_layer.h"
#include "resource/standard_archives.h"
#include "save/save_install.h"
#include "sprite/sprite_links.h"

namespace r72 {

namespace {

// The player's settings key named by the environment file.
void use_settings_key()
{
    settings_use_key(env_get_string_default("INIFILE", default_settings_key.ini_name),
                     env_get_string_default("INISECTION", default_settings_key.section));
}

// The key again (the patch environment file may name another), the window
// placement and the abnormal-end check of the previous run.
void start_player_settings()
{
    use_settings_key();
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

// The main window at the screen size, titled by TITLEBAR, placed as the
// player left it; the screen output, the pages and the sprite layer on it.
void open_main_window()
{
    const EngineSettings& settings = engine_settings();
    // Without a TITLEBAR the window is still named, so that the desktop's
    // task list shows something.
    std::string title = "r72";
    env_get_string("TITLEBAR", title);
    if (!main_window_create(settings.screen_width, settings.screen_height, title)) {
        error_box(utf8_to_sjis("メインウインドウを作成できません"));
        engine_exit(-1);
    }
    screen_output_init(settings.screen_width, settings.screen_height);
    graphics_init(settings.screen_width, settings.screen_height);
    sprite_layer_install();
    screen_update();
    // The screen saver is blocked while the game runs only when DISABLE_SS
    // asks for it.
    host().window->set_screen_saver_allowed(env_get_int("DISABLE_SS", 0) == 0);
    host().window->show();
    main_window_set_position_hook([](int x, int y) {
        player_settings().win_pos_x = x;
        player_settings().win_pos_y = y;
    });
    menubar_suppress_marks(true);
    main_window_place(player_settings().win_show, player_settings().win_pos_x, player_settings().win_pos_y);
}

// Pages 11, 12 and 1, in this order, become the drawing target and are
// filled with colour 0; then page 0 is the display and the drawing target,
// filled with colour 0 in one drawing batch.
void clear_pages_for_a_new_game()
{
    for (int32_t page : {11, 12, 1})
        if (page_select(page) == 0)
            page_fill(0, 0, page_current()->width, page_current()->height, 0);
    drawing_batch_open();
    display_select(0);
    if (page_select(0) == 0)
        page_fill(0, 0, page_current()->width, page_current()->height, 0);
    drawing_batch_close();
}

// A folder with an environment file but no init script is not a game (or
// its archive is damaged): the file layer's retry prompt, and giving up
// ends the engine with a line that says what is missing.
void require_init_script()
{
    if (file_wait_until_found("init.hgo"))
        return;
    std::fprintf(stderr, "r72: %s is not a game folder: its init script (init.hgo) is neither in it nor in its archives\n",
                 std::filesystem::current_path().string().c_str());
    engine_exit(1);
}

// One game: cleared variables, the reset with $cb_init, the run of start.
void run_game()
{
    music_new_game();
    vars_clear();
    engine_reset();
    input_forget_from(0);
    clear_pages_for_a_new_game();
    script_run_file("start", 0);
    script_services().console_break_finish();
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
    // The save folder may hold the installed archives and the patch
    // environment file, so it is settled before they are looked up. The
    // player's setting that may name it lives under the key the
    // environment file gives.
    use_settings_key();
    save_folder_install();
    standard_archives_register();
    env_load();
    engine_settings_read();
    start_player_settings();
    menubar_services_install();
    open_main_window();
    ime_disable();
    read_player_settings();
    menubar_suppress_marks(false);
    menubar_build();
    quit_confirm_set_hooks(settings_save, [] { script_services().exit_writes(); });
    script_services().settings_save = settings_save;
    exec_set_wait_pump(msg_pump);
    timer_start();
    sound_start_up();
    music_start_up();
    require_init_script();
    engine_random_seed(engine_clock());
    subsystems_install();
    script_engine_start();
    script_run_file("init", 0);
    screen_calibrate();
    for (;;)
        run_game();
}

}  // namespace r72
