#include "movie/movie_player.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "engine/script_error.h"
#include "engine/script_waits.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "host/sjis.h"
#include "host/timer.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "movie/movie_decoder.h"
#include "movie/video_capture.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

constexpr int max_movie_side = 4096;
// Ticks of 5 ms between two turns of the playing loop.
constexpr int turn_ticks = 2;
// The sound device's position is trusted as the movie's clock while it
// stays this close to the engine clock (a device that stalls or never
// starts must not hold the pictures).
constexpr int64_t audio_clock_tolerance_ms = 300;

// Ranges of the skip key table, inclusive.
constexpr std::array<std::pair<int, int>, 7> skip_keys{{
    {5, 5}, {9, 9}, {12, 13}, {27, 27}, {32, 40}, {45, 56}, {64, 90},
}};
constexpr std::pair<int, int> skip_keys_pad{96, 111};

struct Movie {
    MovieDecoder decoder;
    PixelRect at;
    bool skippable = true;
    bool stop_sound = true;
    bool closed = false;     // skipped, or the window hook closed it
    bool started = false;
    uint32_t start_ms = 0;
    int stream = -1;
    std::deque<int16_t> stream_pending;  // decoded, not yet taken by the mixer
    int64_t stream_written = 0;          // frames the mixer took
    FrameView view;
    std::deque<int16_t> capture_sound;
};

MovieLinks links;
std::unique_ptr<Movie> movie;

void report(const std::string& file_sjis, const std::string& reason)
{
    script_error_report("movie_play([" + file_sjis + "]): " + utf8_to_sjis("再生できません: ") + reason);
}

int movie_window_hook(const WindowMessage& message)
{
    if (!movie || !movie->skippable)
        return 0;
    switch (message.id) {
    case wm::key_down:
        if (message.wparam < 128 && movie_skip_key(message.wparam))
            movie->closed = true;
        break;
    case wm::left_down:
    case wm::right_down:
    case wm::middle_down: movie->closed = true; break;
    default: break;
    }
    return 0;
}

// The host path of the movie: the save folder's "movie" folder first, then
// the "movie" folder of the game.
std::string find_movie(const std::string& file)
{
    const std::filesystem::path saves = links.save_folder();
    if (!saves.empty()) {
        const std::string path = disk_path_find(saves.string() + "/movie\\" + file);
        if (!path.empty() && disk_file_readable(path))
            return path;
    }
    const std::string path = disk_path_find("movie\\" + file);
    if (!path.empty() && disk_file_readable(path))
        return path;
    return {};
}

void wait_buttons_released()
{
    while (input_held() == 1)
        pump_wait(100);
    input_clear_clicks();
    idle_step(0);
}

// Steps 1 to 4 of a movie's start and the opening: true with a movie that
// can play. A movie that fails after the sound was stopped starts the
// sound again, as the end of a movie does.
bool open_movie_steps(const MovieRequest& request, bool& sound_stopped);

bool open_movie(const MovieRequest& request)
{
    bool sound_stopped = false;
    if (open_movie_steps(request, sound_stopped))
        return true;
    if (sound_stopped)
        links.sound_start();
    return false;
}

bool open_movie_steps(const MovieRequest& request, bool& sound_stopped)
{
    movie_close();
    if (script_debug_mode() && player_settings().use_dd)
        script_error_report(utf8_to_sjis("Movie再生を伴う場合は、USE_DD設定は０にしてください！"));
    const std::string path = find_movie(request.file);
    if (path.empty()) {
        script_error_report("movie_play([" + request.file + "]): " + utf8_to_sjis("ファイルが見つかりません"));
        return false;
    }
    wait_buttons_released();
    if (request.stop_sound) {
        links.sound_stop();
        sound_stopped = true;
    }
    auto opened = std::make_unique<Movie>();
    std::string error;
    if (!opened->decoder.open_file(path, error)) {
        report(request.file, error);
        return false;
    }
    const MovieInfo& info = opened->decoder.info();
    PixelRect at;
    if (info.has_video) {
        if (!movie_place(request.x, request.y, request.width, request.height, info.width, info.height, at)) {
            report(request.file, "size " + std::to_string(request.width) + "x" + std::to_string(request.height));
            return false;
        }
        opened->decoder.set_output_size(at.w, at.h);
        // Its pictures are only laid over the screen: when nobody sees the
        // screen they are not made (48M instructions less on the sample game).
        if (!host().window->seen())
            opened->decoder.set_pictures_unseen();
    }
    if (!links.sound_heard())
        opened->decoder.set_sound_unheard();
    if (!opened->decoder.warning().empty() && script_debug_mode())
        report(request.file, opened->decoder.warning());
    opened->at = at;
    opened->skippable = request.skippable;
    opened->stop_sound = request.stop_sound;
    if (info.has_audio)
        opened->stream = links.stream_open();
    movie = std::move(opened);
    AddWndPorc(movie_window_hook);
    return true;
}

void show_picture()
{
    if (!movie->decoder.has_picture())
        return;
    if (!movie->view.pixels) {
        movie->view = {movie->decoder.picture().data(), movie->decoder.output_width(),
                       movie->decoder.output_height(), movie->decoder.output_stride()};
        screen_set_overlay(&movie->view, movie->at);
    } else {
        screen_overlay_changed();
    }
}

// The movie's clock: the engine clock since the start, or the sound
// device's position while it keeps up.
int64_t movie_time()
{
    const int64_t clock = static_cast<int64_t>(clock_tick() - movie->start_ms);
    if (movie->stream < 0 || capture_running())
        return clock;
    const int64_t played = movie->stream_written - static_cast<int64_t>(links.stream_queued(movie->stream));
    if (played <= 0)
        return clock;
    const int64_t audio = played * 1000 / movie_audio_rate;
    return std::abs(audio - clock) <= audio_clock_tolerance_ms ? audio : clock;
}

// Hands the mixer what it has room for; the rest waits for the next turn.
void feed_stream()
{
    std::deque<int16_t>& pending = movie->stream_pending;
    if (movie->stream < 0 || pending.empty())
        return;
    const std::vector<int16_t> samples(pending.begin(), pending.end());
    const size_t taken = links.stream_write(movie->stream, samples.data(), samples.size() / 2);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(std::min(taken * 2, pending.size())));
    movie->stream_written += static_cast<int64_t>(taken);
}

void feed_sound()
{
    std::vector<int16_t> samples;
    const size_t frames = movie->decoder.audio_take(samples);
    if (frames == 0) {
        feed_stream();
        return;
    }
    if (movie->stream >= 0)
        movie->stream_pending.insert(movie->stream_pending.end(), samples.begin(), samples.end());
    if (capture_running())
        movie->capture_sound.insert(movie->capture_sound.end(), samples.begin(), samples.end());
    feed_stream();
}

// One turn of the playing movie: true while it still plays.
bool movie_turn()
{
    const int64_t now = movie_time();
    if (movie->decoder.advance_to(now))
        show_picture();
    feed_sound();
    return !movie->closed && !movie->decoder.ended_at(now);
}

void start_playing()
{
    movie->started = true;
    movie->start_ms = engine_clock();
    movie_turn();
}

bool click_pending() { return input_recent(input_left) || input_recent(input_right); }

// Steps 6 to 8: the loop until the movie ends or is skipped, then the
// close and the sound's restart.
void play_to_end()
{
    const bool stop_sound = movie->stop_sound;
    pump_wait(turn_ticks);
    for (;;) {
        pump_wait(turn_ticks);
        if (!stop_sound)
            idle_services().music_idle();
        if (!movie || (movie->skippable && click_pending()) || !movie_turn())
            break;
    }
    movie_close();
    input_clear_clicks();
    if (stop_sound) {
        pump_wait(10);
        links.sound_start();
    }
}

}  // namespace

MovieLinks& movie_links() { return links; }

bool movie_skip_key(uint64_t virtual_key)
{
    const auto in = [&](std::pair<int, int> range) {
        return virtual_key >= static_cast<uint64_t>(range.first) && virtual_key <= static_cast<uint64_t>(range.second);
    };
    return std::any_of(skip_keys.begin(), skip_keys.end(), in) || in(skip_keys_pad);
}

bool movie_place(int x, int y, int width, int height, int movie_width, int movie_height, PixelRect& out)
{
    if (width == -1) {
        width = movie_width;
        height = movie_height;
    }
    if (width <= 0 || height <= 0 || width > max_movie_side || height > max_movie_side)
        return false;
    out = {x, y, width, height};
    return true;
}

void movie_play(const MovieRequest& request)
{
    if (!open_movie(request))
        return;
    start_playing();
    play_to_end();
}

void movie_prepare(const MovieRequest& request)
{
    if (!open_movie(request))
        return;
    movie->decoder.advance_to(0);
    show_picture();
    screen_update();
    pump_wait(2);
}

void movie_wait()
{
    if (!movie)
        return;
    start_playing();
    pump_wait(2);
    play_to_end();
}

bool movie_open() { return movie != nullptr; }

void movie_close()
{
    if (!movie)
        return;
    RemoveWndPorc(movie_window_hook);
    screen_set_overlay(nullptr, {});
    if (movie->stream >= 0)
        links.stream_close(movie->stream);
    movie.reset();
    screen_update();
}

void movie_make_seen()
{
    if (!movie || host().window->seen() || !movie->decoder.set_pictures_seen())
        return;
    show_picture();
}

void movie_capture_mix(int16_t* block, size_t frames)
{
    if (!movie)
        return;
    std::deque<int16_t>& sound = movie->capture_sound;
    const size_t count = std::min(frames * 2, sound.size());
    for (size_t i = 0; i < count; ++i)
        block[i] = static_cast<int16_t>(static_cast<uint16_t>(block[i]) + static_cast<uint16_t>(sound[i]));
    sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace r72
