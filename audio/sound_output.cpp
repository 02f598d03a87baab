/*
 * Owns the one audio device and the two ways of playing on it. sound_start picks the full output
 * or the fallback from the player's use_ds setting. Either way opens the device through the mixer
 * and registers its close with AddSystemEnd. Each close leaves the mixer open while the other way
 * still holds it. The full output lists buffers, each a mixer voice with an optional resampled
 * copy that capture_mix adds up, while the fallback holds one voice. Volumes are stored here and
 * forwarded to the targets other layers set.
 */
#include "audio/sound_output.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/bgm_stream.h"
#include "host/debug_mode.h"
#include "host/devices.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/settings_store.h"
#include "host/timer.h"
#include "resource/environment.h"

namespace r72 {

namespace {

struct OutputState {
    bool started = false;
    // Set only by sound_start, from whether ds_open returned 0.
    bool full_in_use = false;  // the value of code 0x1008
    bool device_open = false;  // the full output's device
    bool failure_reported = false;
    // Set by sndbuf_exclude_next and used up by the very next sndbuf_play.
    bool exclude_next = false;
    // Owns every buffer. The pointers handed out stay valid until sndbuf_free or ds_close erases
    // them.
    std::vector<std::unique_ptr<SoundBuffer>> buffers;  // newest first
    // The silent looping buffer from ds_open. It is also in buffers and freed with them.
    SoundBuffer* keep_alive = nullptr;
    void (*release_hook)(SoundBuffer*) = [](SoundBuffer*) {};
};

struct FallbackState {
    bool ready = false;
    bool have_format = false;
    SoundFormat format = SoundFormat::pcm(1, 22050, 8);
    // 0 means the fallback holds no sound.
    MixerVoice voice = 0;
};

struct Volumes {
    int32_t music = 0;
    int32_t voice = 0;
    int32_t sound_effect = 0;
};

struct MasterState {
    bool control_on = false;
    // The level read at start, written back at exit when control is on.
    int found_at_start = 1000;
    int wanted = 1000;
    bool restore_registered = false;
};

OutputState output;
FallbackState fallback;
Volumes volumes;
MasterState master;
SoundVolumeTargets targets;

// The mixer keeps the device open for both ways of running.
bool device_open()
{
    if (mixer().is_open())
        return true;
    // The device is opened only when a host is installed and has audio.
    return host_installed() && host().audio && mixer().open(*host().audio);
}

void report_no_device()
{
    // Reported once, however many opens fail, until sound_output_reset clears the flag.
    if (output.failure_reported)
        return;
    output.failure_reported = true;
    std::fprintf(stderr, "r72: no sound device could be opened; the game runs without sound\n");
}

bool owned(SoundBuffer* buffer)
{
    // This lets sndbuf_free ignore null, foreign and already freed pointers.
    return buffer && std::any_of(output.buffers.begin(), output.buffers.end(),
                                 [buffer](const auto& entry) { return entry.get() == buffer; });
}

void apply_music(int32_t volume)
{
    if (targets.music)
        targets.music(volume);
    else
        bgm_stream_set_volume(volume);
}

void restore_master_at_exit()
{
    if (master.control_on)
        master_volume_set(master.found_at_start);
}

}  // namespace

// ---- start and stop ----------------------------------------------------------

void sound_start()
{
    if (output.started)
        return;
    output.started = true;
    if (player_settings().use_ds) {
        // When the full output fails, no fallback opens either; full_in_use is 0 and the engine
        // runs silent.
        if (ds_open() == 0) {
            bgm_stream_service_start();
            output.full_in_use = true;
        } else {
            output.full_in_use = false;
        }
    } else {
        wave_out_open();
        output.full_in_use = false;
    }
    // The saved volumes are applied only when USEVOLUME is nonzero, music first, with a spin_wait
    // after each.
    if (env_get_int("USEVOLUME", 0) != 0) {
        bgm_volume_set(settings_get_int("VolumeBGM", -500));
        spin_wait(2);
        voice_volume_set(settings_get_int("VolumeCV", 0));
        spin_wait(2);
        se_volume_set(settings_get_int("VolumeSE", 0));
        spin_wait(2);
    }
}

void sound_stop()
{
    if (!output.started)
        return;
    output.started = false;
    // Uses the same setting as sound_start, so the way that was opened is the one closed.
    if (player_settings().use_ds) {
        bgm_stream_service_stop();
        ds_close();
    } else {
        wave_out_close();
    }
}

int32_t sound_output_full() { return output.full_in_use ? 1 : 0; }
bool sound_started() { return output.started; }

// ---- the full output -----------------------------------------------------------

int ds_open()
{
    // When already open it returns 0 without starting a second keep-alive buffer.
    if (output.device_open)
        return 0;
    if (!device_open()) {
        report_no_device();
        return 1;
    }
    output.device_open = true;
    AddSystemEnd(ds_close);
    if (ds_available())
        ds_create();
    // One second of silence looping, as the device always had something to
    // play; left out of the capture mix.
    const std::vector<uint8_t> silence(44100, 0);
    // 44100 zero bytes are 22050 mono 16-bit frames, which is one second.
    output.keep_alive = sndbuf_create(silence.data(), silence.size(), SoundFormat::pcm(1, 22050, 16));
    sndbuf_set_volume(output.keep_alive, volume_silent);
    sndbuf_exclude_next();
    sndbuf_play(output.keep_alive, true);
    return 0;
}

void ds_close()
{
    // sndbuf_free erases each front entry, so the loop ends when the list is empty. The hook sees
    // each buffer before it goes.
    while (!output.buffers.empty()) {
        SoundBuffer* buffer = output.buffers.front().get();
        output.release_hook(buffer);
        sndbuf_free(buffer);
    }
    output.keep_alive = nullptr;
    // The mixer stays open while the fallback still uses it.
    if (output.device_open && !fallback.ready)
        mixer().close();
    if (output.device_open && ds_in_use())
        ds_release();
    output.device_open = false;
    RemoveSystemEnd(ds_close);
}

bool ds_is_open() { return output.device_open; }

SoundBuffer* sndbuf_create(const uint8_t* data, size_t length, const SoundFormat& format, MixerChannel channel)
{
    // Only PCM that the mixer takes is accepted; any other tag gets null.
    if (!output.device_open || format.tag != wave_format_pcm || !format.mixer_format().valid())
        return nullptr;
    // Length is cut to whole frames. A stereo 16-bit frame is 4 bytes, so 10 bytes give 8.
    const size_t frame = format.mixer_format().frame_bytes();
    auto buffer = std::make_unique<SoundBuffer>();
    // A buffer created with no capture running keeps frame_count 0, so capture_mix always skips
    // it.
    if (clock_capture_running()) {
        buffer->capture_copy = pcm_to_capture_format(format, {data, length / frame * frame});
        buffer->frame_count = static_cast<int32_t>(buffer->capture_copy.size() / 4);
    }
    // Unheard, the buffer keeps only its length: no copy of the voices,
    // sounds and the music stream's ring.
    buffer->voice = mixer().heard() ? mixer().buffer_create(format.mixer_format(),
                                                            std::vector<uint8_t>(data, data + length / frame * frame), channel)
                                    : mixer().buffer_create_silent(format.mixer_format(), length / frame * frame, channel);
    // On failure the unique_ptr frees the buffer and nothing is listed.
    if (buffer->voice == 0)
        return nullptr;
    output.buffers.insert(output.buffers.begin(), std::move(buffer));
    return output.buffers.front().get();
}

void sndbuf_play(SoundBuffer* buffer, bool loop)
{
    // Read and cleared before the checks, so even a play that does nothing uses up the exclusion.
    const bool excluded = output.exclude_next;
    output.exclude_next = false;
    if (!output.device_open || !buffer)
        return;
    if (clock_capture_running()) {
        buffer->capture_state = loop ? 2 : 1;
        buffer->mix_enabled = excluded ? 0 : 1;
    }
    mixer().play(buffer->voice, loop);
}

void sndbuf_exclude_next() { output.exclude_next = true; }

void sndbuf_stop(SoundBuffer* buffer)
{
    if (!output.device_open || !buffer)
        return;
    if (clock_capture_running())
        buffer->capture_state = 0;
    mixer().stop(buffer->voice);
}

int sndbuf_is_playing(SoundBuffer* buffer)
{
    if (!output.device_open || !buffer)
        return 0;
    // During capture the answer follows capture_mix's progress rather than the mixer.
    if (clock_capture_running())
        return buffer->capture_state;
    return mixer().playing(buffer->voice) ? 1 : 0;
}

void sndbuf_set_volume(SoundBuffer* buffer, int32_t volume)
{
    if (output.device_open && buffer)
        mixer().set_volume(buffer->voice, volume);
}

void sndbuf_free(SoundBuffer* buffer)
{
    if (!owned(buffer))
        return;
    mixer().free(buffer->voice);
    std::erase_if(output.buffers, [buffer](const auto& entry) { return entry.get() == buffer; });
}

void capture_mix(int16_t* out, size_t frames)
{
    // Each buffer advances from its own position. For example, with 1000 frames left and 1500
    // asked, 1000 are added and the position wraps to 0. A looped buffer then adds 500 more; a
    // one-shot stops.
    for (const auto& entry : output.buffers) {
        SoundBuffer& buffer = *entry;
        if (!buffer.mix_enabled || !buffer.capture_state || buffer.frame_count == 0)
            continue;
        size_t done = 0;
        while (done < frames && buffer.capture_state) {
            const size_t left = static_cast<size_t>(buffer.frame_count - buffer.mix_position);
            const size_t take = std::min(left, frames - done);
            const uint8_t* source = buffer.capture_copy.data() + static_cast<size_t>(buffer.mix_position) * 4;
            for (size_t i = 0; i < take * 2; ++i) {
                const auto sample = static_cast<uint16_t>(source[2 * i] | (source[2 * i + 1] << 8));
                out[2 * done + i] = static_cast<int16_t>(static_cast<uint16_t>(out[2 * done + i]) + sample);
            }
            done += take;
            buffer.mix_position += static_cast<int32_t>(take);
            if (buffer.mix_position >= buffer.frame_count) {
                buffer.mix_position = 0;
                if (buffer.capture_state != 2)
                    buffer.capture_state = 0;
            }
        }
    }
}

// Null restores the do-nothing hook, so ds_close can always call it.
void sndbuf_set_release_hook(void (*hook)(SoundBuffer*)) { output.release_hook = hook ? hook : [](SoundBuffer*) {}; }

// ---- the fallback --------------------------------------------------------------

int wave_out_open()
{
    // Returns 1 when already open, where ds_open would return 0.
    if (fallback.ready)
        return 1;
    if (!device_open()) {
        report_no_device();
        return 1;
    }
    fallback.ready = true;
    AddSystemEnd(wave_out_close);
    return 0;
}

void wave_out_close()
{
    if (!fallback.ready)
        return;
    wave_out_stop();
    fallback.ready = false;
    fallback.have_format = false;
    // The mixer stays open while the full output's device is open.
    if (!output.device_open)
        mixer().close();
    RemoveSystemEnd(wave_out_close);
}

bool wave_out_ready() { return fallback.ready; }

int wave_out_set_format(const SoundFormat& format)
{
    if (!fallback.ready)
        return 1;
    fallback.format = format;
    fallback.have_format = true;
    return 0;
}

void wave_out_play(const uint8_t* begin, const uint8_t* last, const uint8_t* loop_start)
{
    wave_out_stop();
    // last is inclusive, so begin == last plays one byte.
    if (!fallback.ready || !begin || last < begin)
        return;
    const SoundFormat& format = fallback.format;
    std::vector<uint8_t> bytes(begin, last + 1);
    // A range shorter than one block plays as one block.
    if (bytes.size() < format.block_align)
        bytes.resize(format.block_align, format.bits == 8 ? 0x80 : 0);
    // A loop repeats the whole range: every caller loops from the start.
    fallback.voice = mixer().buffer_create(format.mixer_format(), std::move(bytes), MixerChannel::effect);
    mixer().play(fallback.voice, loop_start != nullptr);
}

void wave_out_stop()
{
    // The fallback stops by freeing its voice; with no voice held this does nothing.
    if (fallback.voice == 0)
        return;
    mixer().free(fallback.voice);
    fallback.voice = 0;
}

bool wave_out_is_playing() { return fallback.voice != 0 && mixer().playing(fallback.voice); }

// ---- volumes -------------------------------------------------------------------

void se_volume_set(int32_t volume)
{
    // Stored first, so the next se_play uses it even when no effect plays now.
    volumes.sound_effect = volume;
    targets.sound_effect(volume);
}

void voice_volume_set(int32_t volume)
{
    volumes.voice = volume;
    targets.voice(volume);
}

void bgm_volume_set(int32_t value)
{
    // Values 99999996 to 99999999 are requests; only the default case stores a music volume. For
    // example, with music at -500, duck applies -1300 and restore applies -500, both only while
    // VolCtrlOnTalk is on. Nudge applies -501 and stores nothing.
    switch (value) {
    case bgm_restore_after_voice:
        if (player_settings().vol_ctrl_on_talk)
            apply_music(volumes.music);
        break;
    case bgm_duck_for_voice:
        if (player_settings().vol_ctrl_on_talk)
            apply_music(volumes.music - voice_ducking);
        break;
    case bgm_nudge: apply_music(volumes.music - 1); break;
    case bgm_reapply: apply_music(volumes.music); break;
    default:
        volumes.music = value;
        apply_music(value);
        break;
    }
}

int32_t se_volume() { return volumes.sound_effect; }
int32_t voice_volume() { return volumes.voice; }
int32_t bgm_volume() { return volumes.music; }

SoundVolumeTargets& sound_volume_targets() { return targets; }

// ---- master level ----------------------------------------------------------------

int master_volume_set(int value)
{
    // Always reports success.
    mixer().set_master(value);
    return 1;
}

int master_volume_get(int& out)
{
    out = mixer().master();
    return 1;
}

void master_volume_start(bool control_on, int wanted)
{
    // Read before anything changes the level, so this is what is restored at exit.
    master_volume_get(master.found_at_start);
    master.wanted = master.found_at_start;
    // Registered once per run, even when start is called again.
    if (!master.restore_registered) {
        AddSystemEnd(restore_master_at_exit);
        master.restore_registered = true;
    }
    master.control_on = control_on;
    // With control off, the wanted value is ignored and the level stays as found.
    if (control_on) {
        master.wanted = wanted;
        master_volume_set(wanted);
    }
}

// Both ways close first, which removes their exit hooks before the state is wiped. The mixer then
// closes unconditionally and master returns to 1000.
void sound_output_reset()
{
    ds_close();
    wave_out_close();
    mixer().close();
    output = {};
    fallback = {};
    volumes = {};
    master = {};
    targets = {};
    mixer().set_master(1000);
}

}  // namespace r72
