// The engine's own mixer: every sound the engine plays goes through it.
//
// It mixes at the device rate, 44,100 Hz stereo 16-bit, in integers only,
// so that the same sounds started at the same virtual times give the same
// samples on every machine. Each voice has its own volume in hundredths of
// a decibel (0 = full level, -10000 or below = silent) and belongs to a
// channel (sound effects, voices, music, movies) with a volume of its own;
// a master level scales the whole mix. Each voice is converted from its own
// rate to the device rate by linear interpolation in 32.32 fixed point.
//
// Two kinds of voice:
// - buffers: PCM held whole by the mixer, played once or looped (sound
//   effects, voices, and the music stream's ring, whose bytes the main
//   thread rewrites ahead of the play cursor);
// - streams: PCM that the mixer pulls as it plays, either from a FIFO that
//   the main thread fills (stream_create / stream_write) or from a pull
//   function called on the mixing thread (stream_create_pull).
//
// Threads: render() runs on the output's thread (SDL's audio thread; in a
// headless run, on the main thread as the virtual clock moves). Every other
// call is made on the main thread and holds the output's lock only for the
// moment it changes the mixer's tables. Pull functions run on the mixing
// thread with that lock held: they must be quick and must not call the
// mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace r72 {

class AudioOutput;

// Frames per second of the device.
constexpr int mixer_rate = 44100;
// Volumes are hundredths of a decibel: 0 = full level; at or below this
// value a voice is silent.
constexpr int32_t volume_silent = -10000;

// PCM as it lies in memory: interleaved frames of 8-bit unsigned or 16-bit
// signed little-endian samples, mono or stereo.
struct PcmFormat {
    int channels = 2;  // 1 or 2
    int rate = mixer_rate;
    int bits = 16;     // 8 or 16

    int frame_bytes() const { return channels * bits / 8; }
    bool valid() const
    {
        return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 && rate <= 384000;
    }
};

// The groups a voice belongs to. Each has a volume of its own, applied on
// top of the voice's volume: the voice ducking lowers the music channel.
enum class MixerChannel { effect, voice, music, movie };
constexpr int mixer_channel_count = 4;

// Linear gain in 1/65536 for a volume in hundredths of a decibel (65536 at
// 0 and above, 0 at volume_silent and below).
int32_t volume_to_gain(int32_t volume);

// A voice of the mixer; 0 is no voice.
using MixerVoice = uint32_t;

// Writes up to `frames` frames of 16-bit PCM in the stream's format to
// `out` and returns how many it wrote; fewer means nothing more is ready
// now (the rest of the turn is silence). Runs on the mixing thread.
using MixerPull = std::function<size_t(int16_t* out, size_t frames)>;
// A pull that applies the voice's whole gain itself (`gain` in 1/65536:
// voice, channel and master volumes together) before it rounds its samples
// to 16 bits, so that a source louder than full scale (a synthesiser)
// clips only if it is still too loud at the volume it plays at. The mixer
// adds its frames at full level.
using MixerScaledPull = std::function<size_t(int16_t* out, size_t frames, int32_t gain)>;

class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- the device ----
    // Opens `output` at mixer_rate with this mixer as its fill and starts
    // it. False when the device cannot be opened (the mixer then plays
    // nothing, and every call below still works on its tables).
    bool open(AudioOutput& output);
    // Stops the device. Voices are kept.
    void close();
    bool is_open() const { return output_ != nullptr; }

    // Mixes `frames` stereo frames into `out` (the output's fill).
    void render(int16_t* out, size_t frames);

    // Whether anybody hears the mix (true by default; false for a headless
    // run with no sound dump and no capture). Unheard, render() only moves
    // the voices on, exactly as far as a real mix would (buffers end and
    // loop, streams take their frames, at the same times), writes silence
    // and reports level 0 for every voice.
    void set_heard(bool heard);
    bool heard() const { return heard_; }

    // ---- buffers ----
    // A voice over `data` (whole frames in `format`), stopped at position 0,
    // volume 0. Returns 0 for an invalid format.
    MixerVoice buffer_create(const PcmFormat& format, std::vector<uint8_t> data, MixerChannel channel);
    // A buffer `bytes` long that holds nothing (for runs nobody hears): it
    // plays, loops and ends as a buffer of that length does, writes to it
    // are dropped, and it mixes as silence.
    MixerVoice buffer_create_silent(const PcmFormat& format, size_t bytes, MixerChannel channel);
    // Overwrites bytes of a buffer's data from `offset`, wrapping at its
    // end (the music stream's ring).
    void buffer_write(MixerVoice voice, size_t offset, const uint8_t* bytes, size_t length);
    // The byte offset of the next frame the buffer plays (its play cursor).
    size_t buffer_position(MixerVoice voice) const;
    // The length of the buffer's data in bytes.
    size_t buffer_length(MixerVoice voice) const;

    // ---- streams ----
    // A voice that plays what stream_write queues, holding up to
    // `capacity_frames` frames (16-bit PCM in `format`). Stopped, volume 0.
    MixerVoice stream_create(const PcmFormat& format, MixerChannel channel, size_t capacity_frames);
    // Queues frames; returns how many fitted.
    size_t stream_write(MixerVoice voice, const int16_t* samples, size_t frames);
    // Frames that stream_write would take now, and frames queued.
    size_t stream_space(MixerVoice voice) const;
    size_t stream_queued(MixerVoice voice) const;
    // No more data comes: once the queue has run dry the voice stops.
    void stream_finish(MixerVoice voice);
    // A voice that pulls 16-bit PCM in `format` from `pull` as it plays.
    MixerVoice stream_create_pull(const PcmFormat& format, MixerChannel channel, MixerPull pull);
    // The same for a pull that applies the voice's gain itself.
    MixerVoice stream_create_scaled_pull(const PcmFormat& format, MixerChannel channel, MixerScaledPull pull);

    // ---- every voice ----
    // Starts (or restarts from where it stands) a voice; a looping buffer
    // starts again from its beginning at its end.
    void play(MixerVoice voice, bool loop);
    // Stops a voice and rewinds a buffer to its beginning (a stream's queue
    // is kept).
    void stop(MixerVoice voice);
    bool playing(MixerVoice voice) const;
    void set_volume(MixerVoice voice, int32_t volume);
    int32_t volume(MixerVoice voice) const;
    // Removes a voice; its id is never given out again.
    void free(MixerVoice voice);
    // The largest absolute sample the voice produced (after its volumes) in
    // the last rendered piece, 0..32767: for lip-sync and level meters.
    int level(MixerVoice voice) const;

    // ---- levels ----
    void set_channel_volume(MixerChannel channel, int32_t volume);
    int32_t channel_volume(MixerChannel channel) const;
    // The master level, 0 (silent) to 1000 (full), linear.
    void set_master(int level);
    int master() const;

    // Voices that exist (for tests and diagnostics).
    size_t voice_count() const;

    struct Voice;  // internal

private:
    struct Guard;
    Voice* find(MixerVoice id) const;
    MixerVoice add(std::unique_ptr<Voice> voice);
    // A buffer voice of `bytes` bytes in `format`, its data not yet set.
    static std::unique_ptr<Voice> buffer_voice(const PcmFormat& format, size_t bytes, MixerChannel channel);
    // A pull voice with one of the two pulls.
    MixerVoice add_pull(const PcmFormat& format, MixerChannel channel, MixerPull pull, MixerScaledPull scaled);
    void move_on(size_t frames);

    AudioOutput* output_ = nullptr;
    std::vector<std::unique_ptr<Voice>> voices_;
    MixerVoice next_id_ = 1;
    int32_t channel_volumes_[mixer_channel_count] = {};
    int32_t channel_gains_[mixer_channel_count];
    int master_ = 1000;
    bool heard_ = true;
    std::vector<int32_t> accumulator_;
    std::vector<int16_t> scratch_;
};

// The engine's one mixer.
Mixer& mixer();

}  // namespace r72
