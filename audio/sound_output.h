// The sound output: the device (the engine's mixer on the platform's audio
// output), the sound buffers played on it, the one-sound fallback, and the
// volumes with the voice ducking of the music.
//
// The output runs in one of two ways, chosen by the player's UseDS setting
// for the run: the full output, where any number of buffers play at once,
// each with its own volume, and the music stream runs; or the fallback,
// which plays one sound at a time and no music stream. Both mix through
// the same device. When no device can be opened at all the engine says so
// once on standard error and runs on silent; the player's setting is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/mixer.h"
#include "audio/sound_format.h"

namespace r72 {

// ---- start and stop (codes 0x1322 and 0x1321) ----
void sound_start();
void sound_stop();
// The value of code 0x1008: 1 while the full output runs, else 0.
int32_t sound_output_full();
bool sound_started();

// ---- the full output ----
// 0 when open (or already), 1 when the device cannot be opened.
int ds_open();
void ds_close();
bool ds_is_open();

// A sound buffer: PCM on a mixer voice, with a copy of its data for the
// capture mix while a video capture runs.
struct SoundBuffer {
    MixerVoice voice = 0;
    std::vector<uint8_t> capture_copy;  // 44,100 Hz stereo 16-bit
    int32_t frame_count = 0;
    int32_t mix_position = 0;
    int32_t capture_state = 0;  // 0 stopped, 1 once, 2 looped
    int32_t mix_enabled = 0;
};

// Null while the full output is not open or the format is not playable.
SoundBuffer* sndbuf_create(const uint8_t* data, size_t length, const SoundFormat& format,
                           MixerChannel channel = MixerChannel::effect);
void sndbuf_play(SoundBuffer* buffer, bool loop);
// The next sndbuf_play starts a buffer that the capture mix leaves out.
void sndbuf_exclude_next();
void sndbuf_stop(SoundBuffer* buffer);
int sndbuf_is_playing(SoundBuffer* buffer);
void sndbuf_set_volume(SoundBuffer* buffer, int32_t volume);
void sndbuf_free(SoundBuffer* buffer);
// Adds `frames` stereo frames of every playing captured buffer into `out`
// (16-bit wrap-around, no volume), for the sound track of a video capture.
void capture_mix(int16_t* out, size_t frames);

// Called by ds_close for every buffer it frees (the sound slots forget the
// buffers they refer to).
void sndbuf_set_release_hook(void (*hook)(SoundBuffer* buffer));

// ---- the fallback: one sound at a time ----
// 0 when ready; 1 when already open or no device opens.
int wave_out_open();
void wave_out_close();
bool wave_out_ready();
// 1 when the output is not ready.
int wave_out_set_format(const SoundFormat& format);
// Plays bytes begin..last (inclusive); with a loop start, from there to the
// end again and again.
void wave_out_play(const uint8_t* begin, const uint8_t* last, const uint8_t* loop_start);
void wave_out_stop();
bool wave_out_is_playing();

// ---- volumes, in hundredths of a decibel ----
// Requests of bgm_volume_set besides a plain volume. Ducking and its
// restore act only while the player's VolCtrlOnTalk is on.
constexpr int32_t bgm_restore_after_voice = 99999996;
constexpr int32_t bgm_duck_for_voice = 99999997;
constexpr int32_t bgm_nudge = 99999998;
constexpr int32_t bgm_reapply = 99999999;
// How far the music goes down while a voice speaks.
constexpr int32_t voice_ducking = 800;

void se_volume_set(int32_t volume);
void voice_volume_set(int32_t volume);
void bgm_volume_set(int32_t value);
int32_t se_volume();
int32_t voice_volume();
int32_t bgm_volume();

// Where the volumes go: the current sound effect, the current voice, the
// music device in use (the music stream unless the music layer says
// otherwise). Set by those layers.
struct SoundVolumeTargets {
    void (*sound_effect)(int32_t volume) = [](int32_t) {};
    void (*voice)(int32_t volume) = [](int32_t) {};
    void (*music)(int32_t volume) = nullptr;  // null: the music stream
};
SoundVolumeTargets& sound_volume_targets();

// ---- master level 0..1000 ----
// 1 when set; get returns 1 with the level in `out`.
int master_volume_set(int value);
int master_volume_get(int& out);
// The player's VolControl and VolumeMaster at start.
void master_volume_start(bool control_on, int wanted);

// Forgets everything (a fresh engine in tests); closes the device.
void sound_output_reset();

}  // namespace r72
