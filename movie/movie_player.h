// Movie playback over the game screen: a movie is played to its end with a
// wait, or prepared by one command and played by a later one. Its pictures
// are laid over the screen at the requested place and size, its sound goes
// into the engine's mixer, and a skippable movie stops on a click or on one
// of the skip keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/window.h"

namespace r72 {

struct MovieRequest {
    std::string file;  // Shift-JIS, relative to the "movie" folder
    int x = 0;
    int y = 0;
    int width = -1;    // -1: the movie's own size
    int height = -1;
    bool stop_sound = true;
    bool skippable = true;
};

// What playback needs of the sound subsystem and the save folder. Each
// owner installs its functions at start; until then these defaults stand
// in (no sound).
struct MovieLinks {
    void (*sound_stop)() = [] {};
    void (*sound_start)() = [] {};
    // False when nobody hears the run (its sound only keeps its times).
    bool (*sound_heard)() = [] { return true; };
    // Stops the sound effects and the music (a video capture starts).
    void (*sounds_and_music_stop)() = [] {};
    // A streaming voice of the mixer at 44100 Hz stereo, playing: open
    // returns a handle (negative: none), write queues frames and returns
    // how many fitted, queued answers the frames not yet played.
    int (*stream_open)() = [] { return -1; };
    size_t (*stream_write)(int handle, const int16_t* samples, size_t frames) = [](int, const int16_t*, size_t) {
        return size_t{0};
    };
    size_t (*stream_queued)(int handle) = [](int) { return size_t{0}; };
    void (*stream_close)(int handle) = [](int) {};
    // The mixer's sound of the running video capture: adds `frames` frames
    // of every sound playing into `block`.
    void (*capture_mix)(int16_t* block, size_t frames) = [](int16_t*, size_t) {};
    // The save folder (a host path), where "movie\" is looked up first.
    std::filesystem::path (*save_folder)() = [] { return std::filesystem::path(); };
};

MovieLinks& movie_links();

// The virtual keys that stop a skippable movie.
bool movie_skip_key(uint64_t virtual_key);

// Where the pictures show on the screen: at (x, y) with the requested size,
// or the movie's own size when width is -1. False for a size that cannot
// be shown (zero, negative or beyond 4096).
bool movie_place(int x, int y, int width, int height, int movie_width, int movie_height, PixelRect& out);

// Plays to the end (or a skip). Bad input (a missing file, a container or
// codec that cannot be read, a size that cannot be shown) is reported in
// debug mode and the game goes on as if the movie had ended.
void movie_play(const MovieRequest& request);
// Opens the movie and shows its first picture; movie_wait plays it.
void movie_prepare(const MovieRequest& request);
void movie_wait();
// True while a movie is open (prepared or playing).
bool movie_open();
// Closes any movie (end of the engine, a new game).
void movie_close();
// Before a run nobody saw starts to be seen (a capture): an open movie
// makes its pictures from now on, its current one at once.
void movie_make_seen();

// The playing movie's sound for a video capture: adds `frames` frames of
// it into `block` (nothing when no movie plays).
void movie_capture_mix(int16_t* block, size_t frames);

}  // namespace r72
