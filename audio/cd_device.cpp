/*
 * Runs the CD music device across two threads. The main thread queues commands on a Worker. The
 * worker decodes the whole track, resamples it to the player's rate and hands it to CdPlayer. The
 * mixer's thread calls pull on that player. CdPlayer's mutex guards the track and the play
 * position shared by the worker and the mixer, and current_track_ is atomic because only the
 * worker writes it.
 */
#include "audio/cd_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace r72 {

// Each start rewinds to the first frame, even when the same track is passed again.
void CdPlayer::start(std::shared_ptr<const CdTrackAudio> audio, bool loop)
{
    std::lock_guard lock(mutex_);
    audio_ = std::move(audio);
    position_ = 0;
    loop_ = loop;
}

void CdPlayer::stop()
{
    std::lock_guard lock(mutex_);
    audio_.reset();
    position_ = 0;
}

bool CdPlayer::playing()
{
    std::lock_guard lock(mutex_);
    return audio_ != nullptr;
}

// Copies runs of frames until the request is met or the track is gone. A track that ends without
// loop is dropped, so playing() turns false and the rest of the buffer is filled with silence.
size_t CdPlayer::pull(int16_t* out, size_t frames)
{
    std::lock_guard lock(mutex_);
    size_t done = 0;
    while (done < frames && audio_) {
        size_t available = audio_->frames() - position_;
        if (available == 0) {
            // An empty looping track is dropped too; otherwise the loop would rewind to 0 and find
            // nothing to copy, forever.
            if (!loop_ || audio_->frames() == 0) {
                audio_.reset();
                break;
            }
            position_ = 0;
            continue;
        }
        size_t count = std::min(available, frames - done);
        std::memcpy(out + done * 2, audio_->samples.data() + position_ * 2, count * 2 * sizeof(int16_t));
        position_ += count;
        done += count;
    }
    std::fill(out + done * 2, out + frames * 2, int16_t{0});
    return frames;
}

void cd_track_resample(CdTrackAudio& audio, int rate)
{
    if (audio.rate == rate || audio.rate <= 0 || audio.frames() == 0)
        return;
    size_t source_frames = audio.frames();
    // The output length scales with the rate: 22,050 frames at 22,050 Hz become 44,100 frames at
    // 44,100 Hz.
    size_t frames = static_cast<size_t>(static_cast<uint64_t>(source_frames) * rate / audio.rate);
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The source position is 16.16 fixed point. In the example above, i = 1 gives 22050 *
        // 65536 / 44100 = 32768, so at = 0 with a fraction of one half, the midpoint of frames 0
        // and 1.
        uint64_t position = static_cast<uint64_t>(i) * audio.rate * 65536 / rate;
        size_t at = static_cast<size_t>(position >> 16);
        int64_t fraction = static_cast<int64_t>(position & 0xFFFF);
        // The last output frames may interpolate towards a frame past the end; clamping repeats
        // the final frame instead.
        size_t next = std::min(at + 1, source_frames - 1);
        for (int channel = 0; channel < 2; ++channel) {
            int64_t a = audio.samples[at * 2 + channel];
            int64_t b = audio.samples[next * 2 + channel];
            samples[i * 2 + channel] = static_cast<int16_t>(a + (b - a) * fraction / 65536);
        }
    }
    audio.samples = std::move(samples);
    audio.rate = rate;
}

void CdDevice::start(int rate)
{
    // A second start keeps the existing player and worker.
    if (running())
        return;
    player_ = std::make_shared<CdPlayer>(rate);
    worker_.start([this](int command, const CdCommand& argument) { run(command, argument); });
}

void CdDevice::stop()
{
    worker_.stop();
}

int CdDevice::play(std::string path, int track, bool loop)
{
    return worker_.push(cd_command_play, 0, {std::move(path), track, loop ? 1 : 0}) ? 0 : -1;
}

void CdDevice::stop_playing()
{
    worker_.push(cd_command_stop, 0, {});
}

void CdDevice::close()
{
    // Priority 1 removes any queued play or stop of priority 0. A later play of priority 0 cannot
    // remove a queued close.
    worker_.push(cd_command_close, 1, {});
}

void CdDevice::run(int command, const CdCommand& argument)
{
    switch (command) {
    case cd_command_play: {
        auto audio = std::make_shared<CdTrackAudio>();
        std::string error;
        // Decoding runs here on the worker, so a long decode delays neither the caller nor the
        // mixer. A failed play also silences what played before.
        if (!cd_track_decode(argument.path, *audio, error)) {
            std::fprintf(stderr, "r72: CD track %d (%s): %s\n", argument.track, argument.path.c_str(), error.c_str());
            player_->stop();
            current_track_ = 0;
            break;
        }
        cd_track_resample(*audio, player_->rate());
        player_->start(std::move(audio), argument.loop != 0);
        current_track_ = argument.track;
        break;
    }
    case cd_command_stop:
    case cd_command_close:
    case worker_command_quit:
        player_->stop();
        current_track_ = 0;
        break;
    default:
        break;
    }
}

}  // namespace r72
