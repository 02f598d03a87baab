// The video capture: while it runs, the engine clock moves in steps of
// 1/29.97 s, and each step writes the screen as a numbered BMP file and the
// step's sound into a raw 44100 Hz stereo 16-bit file, so that a video can
// be assembled from a run of the game. It can also write both straight
// into one movie file instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace r72 {

// Writes the screen as a 24-bit BMP file; false when it could not.
using CaptureFrameWriter = bool (*)(const std::filesystem::path& path);
// Adds `frames` stereo frames of the sound playing into `block`.
using CaptureSoundMixer = void (*)(int16_t* block, size_t frames);

constexpr double capture_frame_rate = 29.97;

// Starts a capture into `folder` (created, one level): registers
// capture_stop as an end handler and turns the engine clock synthetic.
// A capture already running is stopped first.
void capture_start(const std::filesystem::path& folder, CaptureFrameWriter writer, CaptureSoundMixer mixer);
// Starts a capture into one movie file (".mkv", ".mpg", ...). False with
// `error` set when the file cannot be made.
bool capture_start_movie(const std::filesystem::path& file, CaptureSoundMixer mixer, std::string& error);
void capture_stop();
int capture_running();
uint32_t capture_frame_count();

// The sound frames of capture frame `counter` (1471 or 1472).
size_t capture_sound_frames(uint32_t counter);
// "capture%06d.bmp".
std::string capture_frame_name(uint32_t counter);
constexpr const char* capture_sound_name = "sound.raw";

// True for a file name whose extension names a movie container.
bool capture_is_movie_file(const std::filesystem::path& path);

// The screen as the window shows it, written as a BMP (the default frame
// writer).
bool capture_write_screen(const std::filesystem::path& path);

}  // namespace r72
