/*
 * Mixes every registered voice into 16-bit stereo at mixer_rate using integer arithmetic only.
 * render() adds each playing voice's frames into a 32-bit accumulator, in turns of at most
 * turn_frames, then clamps the sums to 16 bits; each voice is scaled by its own gain times its
 * channel gain times the master level. Buffer voices read PCM held whole in Voice::data through a
 * 32.32 play position. Stream voices take each source frame once, in order, from a FIFO or a pull
 * function, and interpolate from a held current frame towards the next one. Main-thread calls
 * change voices_ under Guard, which holds the output's lock against render(). When unheard,
 * move_on advances every voice exactly as a mix would, but mixes nothing.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/audio_output.h"

namespace r72 {

namespace {

// 1.0 in 32.32 fixed point: the high 32 bits of a position count whole frames and the low 32 bits
// hold the fraction.
constexpr uint64_t one = uint64_t{1} << 32;
// Frames mixed per turn; longer requests (a headless catch-up) take turns.
constexpr size_t turn_frames = 4096;

// Source frames advanced per device frame, in 32.32. For example, rate 22050 gives (22050 << 32) /
// 44100 = 0x80000000, half a frame. Rate 44100 gives exactly `one`, which lets mix_buffer skip
// interpolation.
uint64_t step_for(int rate) { return (static_cast<uint64_t>(rate) << 32) / mixer_rate; }

// Frame `index` of PCM data as a left and right 16-bit pair.
template <int Channels, int Bits>
inline void frame_at(const uint8_t* data, size_t index, int32_t& left, int32_t& right)
{
    // 8-bit samples are unsigned with 128 as zero, so 0..255 maps to -32768..32512. A mono frame
    // copies its left sample to the right.
    if constexpr (Bits == 8) {
        const uint8_t* p = data + index * Channels;
        left = (static_cast<int32_t>(p[0]) - 128) * 256;
        right = Channels == 2 ? (static_cast<int32_t>(p[1]) - 128) * 256 : left;
    } else {
        const uint8_t* p = data + index * Channels * 2;
        // Little-endian bytes are assembled, then the int16_t cast restores the sign.
        left = static_cast<int16_t>(p[0] | (p[1] << 8));
        right = Channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
    }
}

// Adds one frame at `gain` (65536 = full level) to the output pair and
// raises the peak level the lip-sync reads.
inline void add_frame(int32_t* pair, int32_t left, int32_t right, int32_t gain, int& level)
{
    // Gain 65536 leaves a sample unchanged and 32768 halves it, so 1000 becomes (1000 * 32768) >>
    // 16 = 500.
    left = (left * gain) >> 16;
    right = (right * gain) >> 16;
    pair[0] += left;
    pair[1] += right;
    // Keeps the largest absolute scaled sample seen; the caller starts each voice at 0 every turn.
    level = std::max(level, std::max(std::abs(left), std::abs(right)));
}

// Linear interpolation with a 15-bit fraction.
inline int32_t between(int32_t a, int32_t b, uint64_t position)
{
    // Bits 17..31 are the top 15 bits of the 32-bit fraction. A position halfway between frames
    // (fraction 0x80000000) gives 0x4000, so the result is a + (b - a) / 2.
    const int32_t fraction = static_cast<int32_t>((position >> 17) & 0x7FFF);
    return a + (((b - a) * fraction) >> 15);
}

}  // namespace

// Never amplifies: any volume of 0 or above is full level. As an example, -2000 gives 65536 *
// 10^-1 = 6554.
int32_t volume_to_gain(int32_t volume)
{
    if (volume >= 0)
        return 65536;
    if (volume <= volume_silent)
        return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// One entry of the voice table; `kind` decides which of the buffer and stream fields are used.
struct Mixer::Voice {
    enum class Kind { buffer, fifo, pull };
    MixerVoice id = 0;
    Kind kind = Kind::buffer;
    PcmFormat format;
    MixerChannel channel = MixerChannel::effect;
    bool playing = false;
    bool loop = false;
    int32_t volume = 0;
    // Derived from `volume` by set_volume, so that render multiplies integers and never calls pow.
    int32_t gain = 65536;
    uint64_t step = one;
    uint64_t position = 0;  // 32.32 frames: buffers from their start; streams within the current frame
    int level = 0;

    // Buffers: the data (none for a silent buffer), its length and frames.
    std::vector<uint8_t> data;
    // Kept apart from data because a silent buffer has a length but no data. `frames` is bytes /
    // frame_bytes, so a trailing partial frame is never played.
    size_t bytes = 0;
    size_t frames = 0;

    // Streams: the current frame and the FIFO or the pull function.
    int32_t current[2] = {0, 0};
    // False until start_stream has taken the stream's first frame into `current`.
    bool has_current = false;
    // A ring of queue_frames frames. `read` is the oldest frame and `queued` the count; the write
    // index is derived as (read + queued) % queue_frames.
    std::vector<int16_t> queue;  // capacity × channels samples
    size_t queue_frames = 0;
    size_t read = 0;
    size_t queued = 0;
    // Set by stream_finish and cleared by any stream_write that queues at least one frame; only
    // FIFO voices read it.
    bool finished = false;
    MixerPull pull;
    MixerScaledPull scaled_pull;
    // Written by render before each turn.
    int32_t pull_gain = 65536;  // the gain a scaled pull applies
};

// Holds the output's lock while the main thread changes the tables.
struct Mixer::Guard {
    // Locks only while an output is open; with no output, the tables change without any lock.
    explicit Guard(const Mixer& mixer) : output(mixer.output_)
    {
        if (output)
            output->lock();
    }
    ~Guard()
    {
        if (output)
            output->unlock();
    }
    AudioOutput* output;
};

// Channel gains start at full level, to match channel volumes of 0.
Mixer::Mixer()
{
    for (int32_t& gain : channel_gains_)
        gain = 65536;
}

// The output belongs to the platform, which may be gone by now.
Mixer::~Mixer() = default;

// Closes first so that the mixer never drives two outputs. output_ is set only after a successful
// open, so a failed open leaves the mixer closed. The fill callback captures `this`, so the mixer
// must outlive the open output.
bool Mixer::open(AudioOutput& output)
{
    close();
    if (!output.open(mixer_rate, [this](int16_t* samples, size_t frames) { render(samples, frames); }))
        return false;
    output_ = &output;
    output.pause(false);
    return true;
}

void Mixer::close()
{
    if (!output_)
        return;
    AudioOutput* output = output_;
    output->close();
    output_ = nullptr;
}

// Linear search. Ids start at 1, so id 0 never matches.
Mixer::Voice* Mixer::find(MixerVoice id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& voice : voices_)
        if (voice->id == id)
            return voice.get();
    return nullptr;
}

MixerVoice Mixer::add(std::unique_ptr<Voice> voice)
{
    // next_id_ only grows, so a freed id is not handed out again. render never reads it, so it is
    // assigned outside the lock.
    voice->id = next_id_++;
    const MixerVoice id = voice->id;
    // The lock covers only push_back, since render iterates voices_ and a reallocation would
    // invalidate that iteration.
    Guard guard(*this);
    voices_.push_back(std::move(voice));
    return id;
}

// ---- mixing ----------------------------------------------------------------

namespace {

// One instance per channel count and sample width, so frame_at's branches are fixed at compile
// time. The position is worked on in a local copy and stored back at the end.
template <int Channels, int Bits>
void mix_buffer(Mixer::Voice& voice, int32_t* out, size_t frames, int32_t gain, int& level)
{
    const uint8_t* data = voice.data.data();
    const size_t count = voice.frames;
    uint64_t position = voice.position;
    const uint64_t step = voice.step;
    for (size_t n = 0; n < frames; ++n) {
        size_t index = static_cast<size_t>(position >> 32);
        // Past the end, a one-shot voice stops and rewinds, and the rest of its turn adds nothing.
        // A looping voice wraps modulo its length and keeps the fraction: with count 100, position
        // 100.5 becomes 0.5.
        if (index >= count) {
            if (!voice.loop) {
                voice.playing = false;
                position = 0;
                break;
            }
            position %= static_cast<uint64_t>(count) << 32;
            index = static_cast<size_t>(position >> 32);
        }
        int32_t left, right;
        frame_at<Channels, Bits>(data, index, left, right);
        // Interpolates only when resampling and between frames; a same-rate voice copies its
        // frames as they are.
        if (step != one && (position & 0xFFFFFFFFu) != 0) {
            size_t next = index + 1;
            // At the last frame, a looping voice interpolates towards frame 0, while a one-shot
            // voice holds its last frame.
            if (next >= count)
                next = voice.loop ? 0 : index;
            int32_t next_left, next_right;
            frame_at<Channels, Bits>(data, next, next_left, next_right);
            left = between(left, next_left, position);
            right = between(right, next_right, position);
        }
        add_frame(out + 2 * n, left, right, gain, level);
        position += step;
    }
    // The final step can land exactly on the end; resolving it now makes playing() and
    // buffer_position() final for this turn. For example, with count 100 and step one, ending at
    // 100 stops a one-shot voice now rather than next turn.
    if (voice.playing && (position >> 32) >= count) {
        if (voice.loop)
            position %= static_cast<uint64_t>(count) << 32;
        else {
            voice.playing = false;
            position = 0;
        }
    }
    voice.position = position;
}

// A silent buffer only moves on.
void skip_buffer(Mixer::Voice& voice, size_t frames)
{
    // Moves the whole turn in one step. The modulo keeps a looping voice in the same phase a real
    // mix would reach, and a one-shot voice ends rewound.
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    voice.position += voice.step * frames;
    if (voice.position < end)
        return;
    if (voice.loop) {
        voice.position %= end;
    } else {
        voice.playing = false;
        voice.position = 0;
    }
}

void mix_buffer_voice(Mixer::Voice& voice, int32_t* out, size_t frames, int32_t gain, int& level)
{
    // A buffer shorter than one frame stops at once, which also keeps the modulo in skip_buffer
    // from dividing by zero.
    if (voice.frames == 0) {
        voice.playing = false;
        return;
    }
    // At zero gain, or with no data, the voice only advances: it adds nothing and its level stays
    // 0.
    if (gain == 0 || voice.data.empty()) {
        skip_buffer(voice, frames);
        return;
    }
    const bool stereo = voice.format.channels == 2;
    if (voice.format.bits == 8)
        stereo ? mix_buffer<2, 8>(voice, out, frames, gain, level) : mix_buffer<1, 8>(voice, out, frames, gain, level);
    else
        stereo ? mix_buffer<2, 16>(voice, out, frames, gain, level) : mix_buffer<1, 16>(voice, out, frames, gain, level);
}

// Takes up to `frames` frames from a stream's FIFO into `out`.
size_t take_queued(Mixer::Voice& voice, int16_t* out, size_t frames)
{
    const int channels = voice.format.channels;
    // Copies at most `queued` frames, starting at `read` and wrapping at the ring's end.
    const size_t taken = std::min(frames, voice.queued);
    for (size_t n = 0; n < taken; ++n) {
        std::memcpy(out + n * channels, voice.queue.data() + voice.read * channels, sizeof(int16_t) * channels);
        voice.read = (voice.read + 1) % voice.queue_frames;
    }
    voice.queued -= taken;
    return taken;
}

// Pulls up to `frames` frames of a stream (from its FIFO or its pull
// function) into `out`; returns how many came.
size_t take_stream(Mixer::Voice& voice, int16_t* out, size_t frames)
{
    if (frames == 0)
        return 0;
    if (voice.kind == Mixer::Voice::Kind::fifo)
        return take_queued(voice, out, frames);
    // A scaled pull wins if one is set. Either count is capped at `frames` in case a pull reports
    // more than it was asked for.
    if (voice.scaled_pull)
        return std::min(frames, voice.scaled_pull(out, frames, voice.pull_gain));
    return voice.pull ? std::min(frames, voice.pull(out, frames)) : 0;
}

// A stream's first frame, taken once before it plays; false while the
// stream has none yet (a finished fed stream stops there).
bool start_stream(Mixer::Voice& voice)
{
    if (voice.has_current) return true;
    int16_t first[2] = {0, 0};
    // While no frame is available, a FIFO voice marked finished stops. Any other voice stays
    // playing, mixes nothing and tries again next turn.
    if (take_stream(voice, first, 1) == 0) {
        if (voice.kind == Mixer::Voice::Kind::fifo && voice.finished)
            voice.playing = false;
        return false;
    }
    voice.current[0] = first[0];
    voice.current[1] = voice.format.channels == 2 ? first[1] : first[0];
    voice.has_current = true;
    // Position 0 means exactly on the current frame.
    voice.position = 0;
    return true;
}

// The frames a turn takes from a stream; a finished fed stream that gives
// none stops.
void take_stream_frames(Mixer::Voice& voice, int16_t* frames, size_t wanted)
{
    const size_t got = take_stream(voice, frames, wanted);
    // A short but non-zero count does not stop the voice: the missing frames stay as zeros in
    // scratch and play as silence.
    if (got == 0 && wanted > 0 && voice.kind == Mixer::Voice::Kind::fifo && voice.finished) {
        voice.playing = false;
        // Clearing has_current makes a later play take a fresh first frame.
        voice.has_current = false;
    }
}

// A stream plays its current frame, moving towards the next by the
// fraction of the position; each source frame is taken once, in order.
void mix_stream_voice(Mixer::Voice& voice, int32_t* out, size_t frames, int32_t gain, int& level,
                      std::vector<int16_t>& scratch)
{
    const int channels = voice.format.channels;
    if (!start_stream(voice)) return;
    // The number of whole source frames the position crosses this turn. With position 0.5 and step
    // 0.5 over 4096 frames, 0.5 + 2048 gives 2048 frames.
    const size_t wanted = static_cast<size_t>((voice.position + voice.step * frames) >> 32);
    // assign zero-fills, so any frames the stream failed to deliver read as silence.
    scratch.assign(wanted * channels, 0);
    take_stream_frames(voice, scratch.data(), wanted);
    uint64_t position = voice.position;
    size_t next = 0;
    int32_t next_left = 0, next_right = 0;
    auto load_next = [&] {
        if (next < wanted) {
            const int16_t* p = scratch.data() + next * channels;
            next_left = p[0];
            next_right = channels == 2 ? p[1] : p[0];
        }
    };
    load_next();
    for (size_t n = 0; n < frames; ++n) {
        int32_t left = voice.current[0], right = voice.current[1];
        // Beyond the last frame taken, the current frame is held without interpolation.
        if (position != 0 && next < wanted) {
            left = between(left, next_left, position);
            right = between(right, next_right, position);
        }
        add_frame(out + 2 * n, left, right, gain, level);
        position += voice.step;
        // The loop handles steps above one, where several source frames pass in one device frame;
        // at 88200 Hz the step is 2.0, so `next` advances by 2 each time.
        while (position >= one) {
            position -= one;
            voice.current[0] = next_left;
            voice.current[1] = next_right;
            ++next;
            load_next();
        }
    }
    // Only the fraction remains, because whole frames were subtracted as they were consumed.
    voice.position = position;
}

// Unheard, a stream takes the frames a mix would take and keeps its
// position, without mixing them: the pull functions still run.
void skip_stream_voice(Mixer::Voice& voice, size_t frames, std::vector<int16_t>& scratch)
{
    if (!start_stream(voice)) return;
    // Computes the same `wanted` as mix_stream_voice, so the stream gives up the same frames at
    // the same turns.
    const uint64_t end = voice.position + voice.step * frames;
    const size_t wanted = static_cast<size_t>(end >> 32);
    // resize is enough because the frames are thrown away unread.
    scratch.resize(wanted * voice.format.channels);
    take_stream_frames(voice, scratch.data(), wanted);
    voice.position = end & (one - 1);
}

}  // namespace

void Mixer::set_heard(bool heard)
{
    Guard guard(*this);
    heard_ = heard;
}

void Mixer::render(int16_t* out, size_t frames)
{
    // Unheard, only the voices' times move: on the sample game's play-through
    // ~50x fewer instructions here, the music's synthesis included.
    if (!heard_) {
        // The voices still advance, so that once the mix is heard again they stand where a real
        // mix would have left them.
        move_on(frames);
        std::fill(out, out + frames * 2, int16_t{0});
        return;
    }
    while (frames > 0) {
        const size_t turn = std::min(frames, turn_frames);
        // 32-bit sums let many voices add up without wrapping before the clamp below.
        accumulator_.assign(turn * 2, 0);
        for (auto& voice : voices_) {
            if (!voice->playing)
                continue;
            // Voice gain times channel gain over 65536, then times master over 1000. With voice
            // 65536, channel 32768 and master 500: 65536 * 32768 / 65536 = 32768, then 32768 * 500
            // / 1000 = 16384, a quarter of full level.
            int64_t gain = static_cast<int64_t>(voice->gain) * channel_gains_[static_cast<int>(voice->channel)] /
                                 65536 * master_ / 1000;
            int level = 0;
            // The scaled pull applies the gain itself, so the mixer adds its frames at 65536 to
            // avoid scaling twice.
            if (voice->scaled_pull) {
                voice->pull_gain = static_cast<int32_t>(gain);
                gain = 65536;
            }
            if (voice->kind == Voice::Kind::buffer)
                mix_buffer_voice(*voice, accumulator_.data(), turn, static_cast<int32_t>(gain), level);
            else
                mix_stream_voice(*voice, accumulator_.data(), turn, static_cast<int32_t>(gain), level, scratch_);
            // A request split into several turns keeps the level of its last turn.
            voice->level = level;
        }
        for (size_t i = 0; i < turn * 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(accumulator_[i], -32768, 32767));
        out += turn * 2;
        frames -= turn;
    }
}

// Unheard, buffers only move their play cursors (as a silent buffer does in
// a real mix); streams take their frames as in a real mix, turn by turn, so
// FIFOs drain and pull functions run at the same times.
void Mixer::move_on(size_t frames)
{
    while (frames > 0) {
        // Uses the same turn size as render, so streams are asked for frames in the same amounts.
        const size_t turn = std::min(frames, turn_frames);
        for (auto& voice : voices_) {
            if (!voice->playing)
                continue;
            if (voice->kind == Voice::Kind::buffer) {
                // A buffer shorter than one frame stops here too, as it does in mix_buffer_voice.
                if (voice->frames == 0)
                    voice->playing = false;
                else
                    skip_buffer(*voice, turn);
            } else {
                skip_stream_voice(*voice, turn, scratch_);
            }
            voice->level = 0;
        }
        frames -= turn;
    }
}

// ---- buffers ---------------------------------------------------------------

std::unique_ptr<Mixer::Voice> Mixer::buffer_voice(const PcmFormat& format, size_t bytes, MixerChannel channel)
{
    auto voice = std::make_unique<Voice>();
    voice->kind = Voice::Kind::buffer;
    voice->format = format;
    voice->channel = channel;
    voice->step = step_for(format.rate);
    // bytes / frame_bytes rounds down, so a partial trailing frame counts in `bytes` but never
    // plays.
    voice->frames = bytes / format.frame_bytes();
    voice->bytes = bytes;
    return voice;
}

MixerVoice Mixer::buffer_create(const PcmFormat& format, std::vector<uint8_t> data, MixerChannel channel)
{
    // An invalid format creates no voice and returns id 0.
    if (!format.valid())
        return 0;
    auto voice = buffer_voice(format, data.size(), channel);
    voice->data = std::move(data);
    return add(std::move(voice));
}

MixerVoice Mixer::buffer_create_silent(const PcmFormat& format, size_t bytes, MixerChannel channel)
{
    if (!format.valid())
        return 0;
    return add(buffer_voice(format, bytes, channel));
}

void Mixer::buffer_write(MixerVoice id, size_t offset, const uint8_t* bytes, size_t length)
{
    Guard guard(*this);
    Voice* voice = find(id);
    // A silent buffer has no data, so writes to it are dropped; this also keeps the modulo below
    // from dividing by zero.
    if (!voice || voice->kind != Voice::Kind::buffer || voice->data.empty())
        return;
    const size_t size = voice->data.size();
    // The write wraps around the buffer. With size 1000, offset 900 and length 300, 100 bytes go
    // to 900 and 200 to 0; a length beyond the size overwrites again, and the last bytes win.
    offset %= size;
    while (length > 0) {
        const size_t piece = std::min(length, size - offset);
        std::memcpy(voice->data.data() + offset, bytes, piece);
        bytes += piece;
        length -= piece;
        offset = (offset + piece) % size;
    }
}

size_t Mixer::buffer_position(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    if (!voice || voice->kind != Voice::Kind::buffer)
        return 0;
    // Counts whole frames only: position 10.75 in 16-bit stereo gives 10 * 4 = 40.
    return static_cast<size_t>(voice->position >> 32) * voice->format.frame_bytes();
}

size_t Mixer::buffer_length(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    return voice && voice->kind == Voice::Kind::buffer ? voice->bytes : 0;
}

// ---- streams ---------------------------------------------------------------

MixerVoice Mixer::stream_create(const PcmFormat& format, MixerChannel channel, size_t capacity_frames)
{
    // Only 16-bit data, because the FIFO holds int16_t samples.
    if (!format.valid() || format.bits != 16 || capacity_frames == 0)
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->kind = Voice::Kind::fifo;
    voice->format = format;
    voice->channel = channel;
    voice->step = step_for(format.rate);
    voice->queue.assign(capacity_frames * format.channels, 0);
    voice->queue_frames = capacity_frames;
    return add(std::move(voice));
}

size_t Mixer::stream_write(MixerVoice id, const int16_t* samples, size_t frames)
{
    Guard guard(*this);
    Voice* voice = find(id);
    if (!voice || voice->kind != Voice::Kind::fifo)
        return 0;
    const int channels = voice->format.channels;
    // Takes only what fits in the free space; the caller learns the count and keeps the rest.
    const size_t taken = std::min(frames, voice->queue_frames - voice->queued);
    size_t write = (voice->read + voice->queued) % voice->queue_frames;
    for (size_t n = 0; n < taken; ++n) {
        std::memcpy(voice->queue.data() + write * channels, samples + n * channels, sizeof(int16_t) * channels);
        write = (write + 1) % voice->queue_frames;
    }
    voice->queued += taken;
    // New data brings a finished stream back, so it no longer stops when the queue runs dry.
    if (taken > 0)
        voice->finished = false;
    return taken;
}

size_t Mixer::stream_space(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    return voice && voice->kind == Voice::Kind::fifo ? voice->queue_frames - voice->queued : 0;
}

size_t Mixer::stream_queued(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    return voice && voice->kind == Voice::Kind::fifo ? voice->queued : 0;
}

void Mixer::stream_finish(MixerVoice id)
{
    Guard guard(*this);
    if (Voice* voice = find(id))
        voice->finished = true;
}

MixerVoice Mixer::add_pull(const PcmFormat& format, MixerChannel channel, MixerPull pull, MixerScaledPull scaled)
{
    if (!format.valid() || format.bits != 16 || (!pull && !scaled))
        return 0;
    auto voice = std::make_unique<Voice>();
    voice->kind = Voice::Kind::pull;
    voice->format = format;
    voice->channel = channel;
    voice->step = step_for(format.rate);
    voice->pull = std::move(pull);
    voice->scaled_pull = std::move(scaled);
    return add(std::move(voice));
}

MixerVoice Mixer::stream_create_pull(const PcmFormat& format, MixerChannel channel, MixerPull pull)
{
    return add_pull(format, channel, std::move(pull), nullptr);
}

MixerVoice Mixer::stream_create_scaled_pull(const PcmFormat& format, MixerChannel channel, MixerScaledPull pull)
{
    return add_pull(format, channel, nullptr, std::move(pull));
}

// ---- every voice -------------------------------------------------------------

void Mixer::play(MixerVoice id, bool loop)
{
    // Does not rewind. `loop` is stored for every kind, but only buffer voices read it.
    Guard guard(*this);
    if (Voice* voice = find(id)) {
        voice->playing = true;
        voice->loop = loop;
    }
}

void Mixer::stop(MixerVoice id)
{
    Guard guard(*this);
    if (Voice* voice = find(id)) {
        voice->playing = false;
        // A stream keeps its position, its current frame and its queue.
        if (voice->kind == Voice::Kind::buffer)
            voice->position = 0;
        voice->level = 0;
    }
}

bool Mixer::playing(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    return voice && voice->playing;
}

void Mixer::set_volume(MixerVoice id, int32_t volume)
{
    Guard guard(*this);
    if (Voice* voice = find(id)) {
        voice->volume = volume;
        voice->gain = volume_to_gain(volume);
    }
}

int32_t Mixer::volume(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    return voice ? voice->volume : 0;
}

void Mixer::free(MixerVoice id)
{
    // The voice is moved out so that it is destroyed, with its data and pull functions, only after
    // the guard has released the lock.
    std::unique_ptr<Voice> removed;  // released after the lock
    {
        Guard guard(*this);
        auto it = std::find_if(voices_.begin(), voices_.end(), [id](const auto& voice) { return voice->id == id; });
        if (it == voices_.end())
            return;
        removed = std::move(*it);
        voices_.erase(it);
    }
}

int Mixer::level(MixerVoice id) const
{
    Guard guard(*this);
    const Voice* voice = find(id);
    // A stopped voice reports 0 whatever its last level was.
    return voice && voice->playing ? voice->level : 0;
}

// ---- levels ----------------------------------------------------------------

void Mixer::set_channel_volume(MixerChannel channel, int32_t volume)
{
    Guard guard(*this);
    channel_volumes_[static_cast<int>(channel)] = volume;
    channel_gains_[static_cast<int>(channel)] = volume_to_gain(volume);
}

int32_t Mixer::channel_volume(MixerChannel channel) const { return channel_volumes_[static_cast<int>(channel)]; }

void Mixer::set_master(int level)
{
    Guard guard(*this);
    // Values outside 0..1000 are clamped.
    master_ = std::clamp(level, 0, 1000);
}

int Mixer::master() const { return master_; }

size_t Mixer::voice_count() const
{
    Guard guard(*this);
    return voices_.size();
}

Mixer& mixer()
{
    // A function-local static, constructed on the first call.
    static Mixer instance;
    return instance;
}

}  // namespace r72
