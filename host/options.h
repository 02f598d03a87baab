// The command line of the engine binary.
#pragma once

#include <cstdint>
#include <string>

#include "host/message_box.h"

namespace r72 {

struct Options {
    std::string game_dir;       // empty: the bundled sample game
    bool headless = false;
    std::string input_file;     // timed input events (headless)
    std::string record_file;    // window: every input event written here
    BoxAnswer answer = BoxAnswer::ok;  // how headless message boxes are answered
    std::string save_dir;
    std::string config_dir;
    std::string data_dir;
    bool debug = false;
    std::string dump_screen;    // 24-bit BMP of the screen at exit
    std::string dump_state;     // the resumable state block at exit
    std::string frames_dir;     // headless: every presented frame as a BMP
    std::string capture;        // video capture of the whole run: a movie file or a folder
    std::string dump_audio;     // headless: the whole run's mix as a WAV file
    int64_t max_ms = -1;        // headless: virtual time limit, exit code 124
    bool trace = false;
    bool help = false;
    bool version = false;
};

// Parses argv into `out`. On a bad command line returns false with `error`
// set to a one-line description.
bool options_parse(int argc, const char* const* argv, Options& out, std::string& error);

// The text of --help.
const char* options_usage();

// Exit code of a headless run that reached its time limit.
constexpr int exit_code_time_limit = 124;
// Default time limit of a headless run without --max-ms (one virtual hour),
// so that a game waiting for input that never comes still ends.
constexpr int64_t headless_default_max_ms = 3'600'000;

}  // namespace r72
