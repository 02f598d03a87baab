// Engine start-up and the main loop.
//
// This is the frame the subsystems are built into: it checks the game
// folder, opens the main window and keeps the message loop turning until
// the window is closed.
#include "engine/engine_main.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "graphics/graphics_init.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/ime.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "resource/environment.h"

namespace r72 {

namespace {

constexpr int default_screen_width = 640;
constexpr int default_screen_height = 480;

// The game folder's own file named `name`, matched without regard to ASCII
// case (the games were made on a case-insensitive system); empty when
// there is none.
std::filesystem::path game_file(std::string_view name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string found = entry.path().filename().string();
        if (found.size() == name.size() &&
            std::equal(found.begin(), found.end(), name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return entry.path();
    }
    return {};
}

// The environment file from the game folder.
void load_environment()
{
    env_load_from({
        [](std::string_view name) { return !game_file(name).empty(); },
        [](std::string_view name, std::string& bytes) {
            std::ifstream in(game_file(name), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            bytes = all.str();
            return static_cast<bool>(in);
        },
    });
}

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
    screen_update();
    window.show();
}

}  // namespace

void engine_main()
{
    engine_exit_set_pump(msg_pump);
    load_environment();
    start_player_settings();
    open_main_window();
    ime_disable();
    read_player_settings();
    quit_confirm_set_hooks(settings_save, nullptr);
    timer_start();
    for (;;)
        wait_ticks(4);
}

}  // namespace r72
