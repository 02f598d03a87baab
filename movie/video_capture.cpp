/*
 * Captures a run by making the engine clock synthetic: begin hands frame_step to
 * clock_capture_begin, and each step raises the shared counter, mixes that step's share of sound
 * into a reused block, then either feeds picture and sound to a MovieEncoder or writes a numbered
 * BMP through the writer and appends the sound to one raw file. All state lives in the single
 * CaptureState. Each start stops a running capture first and marks the window seen. capture_stop
 * is registered as an end handler, so it also runs at the engine's end.
 */
#include "movie/video_capture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/bmp_file.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/screen_output.h"
#include "host/timer.h"
#include "movie/movie_encoder.h"

namespace r72 {

namespace fs = std::filesystem;

namespace {

struct CaptureState {
    bool running = false;
    uint32_t counter = 0;
    fs::path folder;
    CaptureFrameWriter writer = nullptr;
    CaptureSoundMixer mixer = nullptr;
    std::unique_ptr<MovieEncoder> movie;  // set: one movie file instead of files
    // Interleaved stereo samples for one step, frames × 2 values, reused from step to step.
    std::vector<int16_t> block;
};

CaptureState capture;

void append_sound(const int16_t* samples, size_t frames)
{
    const fs::path path = capture.folder / capture_sound_name;
    // The counter is raised before the sound is written, so 1 marks this capture's first step:
    // sound.raw from an earlier capture is truncated, and later steps append.
    std::FILE* file = std::fopen(path.c_str(), capture.counter == 1 ? "wb" : "ab");
    if (!file)
        return;
    std::fseek(file, 0, SEEK_END);
    // frames × 2 values because each frame holds a left and a right 16-bit sample.
    std::fwrite(samples, sizeof(int16_t), frames * 2, file);
    std::fclose(file);
}

// One step of the synthetic clock: the frame's picture and sound.
void frame_step()
{
    if (!capture.running)
        return;
    // Raised first, so steps are numbered from 1 and capture_sound_frames never sees 0 here.
    ++capture.counter;
    const size_t frames = capture_sound_frames(capture.counter);
    // Zeroed each step because the mixer adds into the block; with no mixer the movie receives
    // silence of the right length.
    capture.block.assign(frames * 2, 0);
    if (capture.mixer)
        capture.mixer(capture.block.data(), frames);
    // screen_update comes first so last_frame holds this step's picture. The sound is added even
    // when there is no picture, so the sound track never loses a step.
    if (capture.movie) {
        screen_update();
        const FrameView screen = host().window->last_frame();
        if (screen.pixels)
            capture.movie->add_picture(screen);
        capture.movie->add_sound(capture.block.data(), frames);
        return;
    }
    if (capture.writer)
        capture.writer(capture.folder / capture_frame_name(capture.counter));
    if (capture.mixer)
        append_sound(capture.block.data(), frames);
}

// A capture sees the screen: a run nobody saw so far keeps its presented
// frames from now on, starting from the whole screen as it stands.
void make_seen()
{
    Window& window = *host().window;
    if (window.seen())
        return;
    window.set_seen(true);
    screen_invalidate_window();
    screen_update();
}

void begin(CaptureSoundMixer mixer)
{
    AddSystemEnd(capture_stop);
    capture.running = true;
    // Reset so the first step is 1 and sound.raw is truncated again.
    capture.counter = 0;
    capture.mixer = mixer;
    clock_capture_begin(host().clock->milliseconds(), frame_step);
}

}  // namespace

void capture_start(const fs::path& folder, CaptureFrameWriter writer, CaptureSoundMixer mixer)
{
    capture_stop();
    make_seen();
    capture.folder = folder;
    std::error_code error;
    // Only one level is created, and a failure is ignored here; it shows up later as failed
    // writes.
    fs::create_directory(folder, error);
    capture.writer = writer;
    begin(mixer);
}

bool capture_start_movie(const fs::path& file, CaptureSoundMixer mixer, std::string& error)
{
    capture_stop();
    make_seen();
    MovieFormat format;
    const FrameView screen = host().window->last_frame();
    // Uses the last presented frame's size, falling back to the window's client size when nothing
    // has been presented yet.
    format.width = screen.pixels ? screen.width : host().window->client_width();
    format.height = screen.pixels ? screen.height : host().window->client_height();
    // 30000/1001 is 29.97 frames per second, matching capture_frame_rate and the sound split.
    format.rate_num = 30000;
    format.rate_den = 1001;
    auto movie = std::make_unique<MovieEncoder>();
    // On failure nothing is set up: the earlier capture was already stopped and the clock stays
    // real.
    if (!movie->open(file.string(), format, error))
        return false;
    capture.movie = std::move(movie);
    // Cleared so a stale writer from a folder capture is not kept alongside the movie.
    capture.writer = nullptr;
    begin(mixer);
    return true;
}

void capture_stop()
{
    if (!capture.running)
        return;
    RemoveSystemEnd(capture_stop);
    clock_capture_end();
    // finish runs before reset so the movie file is completed before the encoder is destroyed.
    if (capture.movie)
        capture.movie->finish();
    capture.movie.reset();
    capture.writer = nullptr;
    capture.mixer = nullptr;
    capture.running = false;
}

int capture_running() { return capture.running ? 1 : 0; }

uint32_t capture_frame_count() { return capture.counter; }

size_t capture_sound_frames(uint32_t counter)
{
    // n × 44100 / 29.97 in whole numbers, so no rounding of a fraction
    // ever moves a frame's share.
    auto total = [](uint32_t n) { return int64_t{n} * 44100 * 100 / 2997; };
    // total(n) is the sound frames due after n steps, so the steps sum exactly with no drift.
    // Example: total(1)=4410000/2997=1471, total(2)=2942, total(3)=4414, so steps 1, 2 and 3 get
    // 1471, 1471 and 1472.
    return counter == 0 ? 0 : static_cast<size_t>(total(counter) - total(counter - 1));
}

std::string capture_frame_name(uint32_t counter)
{
    char name[32];
    // Six digits, zero-padded; counts past 999999 simply grow longer.
    std::snprintf(name, sizeof name, "capture%06u.bmp", counter);
    return name;
}

bool capture_is_movie_file(const fs::path& path)
{
    std::string ext = path.extension().string();
    // Lower-cased first, so ".MKV" matches as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* movie : {".mkv", ".mp4", ".avi", ".mpg", ".mpeg", ".webm", ".mov"})
        if (ext == movie)
            return true;
    return false;
}

bool capture_write_screen(const fs::path& path)
{
    screen_update();
    const FrameView screen = host().window->last_frame();
    if (!screen.pixels)
        return false;
    std::string error;
    // The BMP writer's error text is dropped; callers only see false.
    return bmp_write(path, screen, error);
}

}  // namespace r72
