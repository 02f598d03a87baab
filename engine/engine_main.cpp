// Engine start-up and the main loop.
//
// This is the frame the subsystems are built into: it checks the game
// folder, opens the main window and keeps the message loop turning until
// the window is closed.
#include "engine/engine_main.h"

#include <filesystem>

#include "graphics/graphics_init.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/screen_output.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "sprite/sprite_links.h"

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
    sprite_layer_install();
    screen_update();
    window.show();
}

}  // namespace

void engine_main()
{
    check_environment_file();
    open_main_window();
    timer_start();
    for (;;)
        wait_ticks(4);
}

}  // namespace r72
