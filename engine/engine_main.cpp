// Engine start-up and the main loop.
//
// It checks the game folder, opens the main window, prepares the script
// engine, runs the script file init once and then the script file start
// for ever: each run of start is one game from the title back to the
// title. A game folder without compiled scripts only keeps the window
// open.
#include "engine/engine_main.h"

#include <filesystem>

#include "engine/engine_reset.h"
#include "engine/engine_statements.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/picture_values.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/variables.h"
#include "graphics/graphics_init.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/screen_output.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"

namespace r72 {

namespace {

constexpr int default_screen_width = 640;
constexpr int default_screen_height = 480;

// True when the current folder holds `name`, compared without regard to
// ASCII case (the games were made on a case-insensitive system).
bool game_file_present(std::string_view name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string found = entry.path().filename().string();
        if (found.size() == name.size() &&
            std::equal(found.begin(), found.end(), name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return true;
    }
    return false;
}

void check_environment_file()
{
    if (game_file_present("R72PAT.ENV") || game_file_present("R72SYS.ENV"))
        return;
    error_box(utf8_to_sjis("環境設定ファイル[r72sys.env]が見つかりません！\n製品CD-ROMから起動してください"));
    engine_exit(1);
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

// The per-game reset of every subsystem, in the order of the start-up.
void reset_subsystems()
{
    script_waits_reset();
    graphics_reset();
}

// The script codes of each subsystem and the services the interpreter
// asks of them.
void install_subsystems()
{
    engine_statements_install();
    script_waits_install();
    picture_values_install();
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
    check_environment_file();
    open_main_window();
    timer_start();
    if (!game_file_present("init.hgo")) {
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
