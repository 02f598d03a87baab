// The CD-audio music device, played from track files (cd_tracks.h): a
// worker thread takes play, stop and close commands from its queue and
// decodes the track there; the mixer's thread then pulls the decoded
// samples. A looping track starts again at its end without a gap.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/cd_tracks.h"
#include "audio/command_queue.h"

namespace r72 {

inline constexpr int cd_command_play = 1;
inline constexpr int cd_command_stop = 2;
inline constexpr int cd_command_close = 3;

struct CdCommand {
    std::string path;  // the track file's host path
    int track = 0;
    int loop = 0;
};

// What the mixer pulls: the decoded track and where it stands.
class CdPlayer {
public:
    explicit CdPlayer(int rate) : rate_(rate) {}
    void start(std::shared_ptr<const CdTrackAudio> audio, bool loop);
    void stop();
    bool playing();
    // Writes `frames` stereo frames at the player's rate (silence where
    // nothing plays); returns `frames`.
    size_t pull(int16_t* out, size_t frames);
    int rate() const { return rate_; }

private:
    int rate_;
    std::mutex mutex_;
    std::shared_ptr<const CdTrackAudio> audio_;
    size_t position_ = 0;
    bool loop_ = false;
};

class CdDevice {
public:
    // Starts the worker; the player renders at `rate`.
    void start(int rate);
    void stop();
    bool running() const { return worker_.running(); }

    // -1 when the worker is not running, else 0.
    int play(std::string path, int track, bool loop);
    void stop_playing();
    void close();
    void wait_idle() { worker_.wait_idle(); }

    std::shared_ptr<CdPlayer> player() const { return player_; }
    int current_track() const { return current_track_; }

private:
    void run(int command, const CdCommand& argument);

    Worker<CdCommand> worker_;
    std::shared_ptr<CdPlayer> player_;
    std::atomic<int> current_track_ = 0;
};

// Converts decoded stereo samples to `rate` by linear interpolation.
void cd_track_resample(CdTrackAudio& audio, int rate);

}  // namespace r72
