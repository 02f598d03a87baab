/*
 * Binds the script statements for movies, wallpapers and the video capture, and starts any capture
 * the command line asks for. A script capture takes two steps sharing capture_armed: code 0x102A
 * arms it, and the save title hook, run at code 0x1408, starts it into a folder named after the
 * title. A --capture target wins over the script: the title hook then starts nothing, and code
 * 0x102B leaves the capture running.
 */
#include "movie/movie_codes.h"

#include <cstdio>
#include <string>

#include "engine/interpreter.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "movie/movie_player.h"
#include "movie/video_capture.h"
#include "movie/wallpaper.h"
#include "resource/environment.h"
#include "resource/external_programs.h"
#include "resource/file_layer.h"
#include "save/save_codes.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/skip_modes.h"

namespace r72 {

namespace fs = std::filesystem;

namespace {

// Code 0x102A arms the capture; the next code 0x1408 starts it.
bool capture_armed = false;

// Operands are read in script order: file, x, y, width, height, then the two flags only when
// asked; without them the flags keep MovieRequest's defaults.
MovieRequest read_request(bool with_flags)
{
    MovieRequest request;
    request.file = scr_get_string();
    request.x = scr_get_value();
    request.y = scr_get_value();
    request.width = scr_get_value();
    request.height = scr_get_value();
    if (with_flags) {
        request.stop_sound = scr_get_value() != 0;
        request.skippable = scr_get_value() != 0;
    }
    return request;
}

void movie_play_statement(uint16_t) { movie_play(read_request(false)); }
void movie_play_ex_statement(uint16_t) { movie_play(read_request(true)); }
void movie_prepare_statement(uint16_t) { movie_prepare(read_request(true)); }
void movie_wait_statement(uint16_t) { movie_wait(); }

// The folder is a plain Shift-JIS prefix on the name, so an empty one leaves the name as the
// script gave it.
void wallpaper_from(const std::string& folder_sjis)
{
    const std::string name = scr_get_string();
    const int32_t tile = scr_get_value();
    to_window();
    wallpaper_set(folder_sjis + name, tile);
}

void wallpaper_statement(uint16_t) { wallpaper_from({}); }
void wallpaper_cd_statement(uint16_t) { wallpaper_from(program_disc_folder()); }
// The save folder is UTF-8; it is turned to Shift-JIS with a trailing slash so the name appends
// directly.
void wallpaper_save_statement(uint16_t) { wallpaper_from(utf8_to_sjis(save_folder().string() + "/")); }

// Each sound block passes through the movie links' mix first, then the capture's own mix.
void capture_sound(int16_t* block, size_t frames)
{
    movie_links().capture_mix(block, frames);
    movie_capture_mix(block, frames);
}

// The capture folder: VIDEO_CAPUTRE followed by the name. A folder on a
// drive letter (the default "D:\") has no meaning here and stands for the
// "capture" folder of the host's data folder.
fs::path capture_folder(std::string_view title)
{
    const std::string root = env_get_string_default("VIDEO_CAPUTRE", "D:\\");
    const std::string name = sjis_to_utf8(named_save_proposal(title));
    // For example, the default "D:\" has ':' at index 1, so it goes to data_dir/capture/name,
    // while "out" goes to disk_path_for_writing("out")/name.
    const bool drive = root.size() >= 2 && root[1] == ':';
    if (drive || root.empty())
        return host().paths.data_dir / "capture" / name;
    const fs::path folder = disk_path_for_writing(root);
    return folder / name;
}

void capture_on(uint16_t) { capture_armed = true; }

void capture_off(uint16_t)
{
    capture_armed = false;
    // With --capture set, the run's capture keeps going; only a capture started without it stops
    // here.
    if (host().options.capture.empty())
        capture_stop();
}

// Code 0x1408 after the title: an armed capture starts with the sound
// stopped and the auto mode on.
void capture_from_title(std::string_view title)
{
    if (!capture_armed || !host().options.capture.empty())
        return;
    movie_links().sounds_and_music_stop();
    auto_on();
    const fs::path folder = capture_folder(title);
    std::error_code error;
    // Only the parent is made here; a failure lands in error and is not reported.
    fs::create_directories(folder.parent_path(), error);
    movie_make_seen();
    capture_start(folder, capture_write_screen, capture_sound);
}

// --capture: the whole run, into one movie file or a folder of frames.
void start_command_line_capture()
{
    const fs::path target = host().options.capture;
    if (target.empty())
        return;
    if (!capture_is_movie_file(target)) {
        std::error_code error;
        fs::create_directories(target, error);
        capture_start(target, capture_write_screen, capture_sound);
        return;
    }
    std::string error;
    // A movie file that cannot start is only reported on stderr; the run goes on without a
    // capture.
    if (!capture_start_movie(target, capture_sound, error))
        std::fprintf(stderr, "r72: cannot capture into %s: %s\n", target.string().c_str(), error.c_str());
}

}  // namespace

void movie_codes_install()
{
    // 0x132E reads no flags; 0x132F and 0x1330 also read stop_sound and skippable.
    statement_handler_set(0x132E, movie_play_statement);
    statement_handler_set(0x132F, movie_play_ex_statement);
    statement_handler_set(0x1330, movie_prepare_statement);
    statement_handler_set(0x1331, movie_wait_statement);
    statement_handler_set(0x131D, wallpaper_statement);
    statement_handler_set(0x131E, wallpaper_cd_statement);
    statement_handler_set(0x1323, wallpaper_save_statement);
    statement_handler_set(0x102A, capture_on);
    statement_handler_set(0x102B, capture_off);
    save_title_set_hook(capture_from_title);
    movie_links().save_folder = save_folder;
    // Cleared at each install, before any command-line capture starts.
    capture_armed = false;
    start_command_line_capture();
}

void movie_codes_reset() { movie_close(); }

}  // namespace r72
