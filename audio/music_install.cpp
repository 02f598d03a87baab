/*
 * Wires the music and voice layers to the rest of the engine by filling service tables with
 * lambdas and functions. music_start_up runs after the sound output has started: it starts the
 * devices, registers their stop for engine exit, and links the sound output's part. Only then does
 * it check and apply the player's Music setting. music_install registers the script codes and
 * links the voices and the script engine. music_reset and music_new_game both stop the music; the
 * first also resets the voice and the second sends the General MIDI reset. The voice layer's one
 * loaded slot is kept in voice_slot, shared by its handle lambdas and its volume target.
 */
#include "audio/music_install.h"

#include "audio/bgm_stream.h"
#include "audio/music.h"
#include "audio/music_codes.h"
#include "audio/music_devices.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "audio/sound_slots.h"
#include "audio/voice.h"
#include "audio/voice_codes.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "host/debug_mode.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "resource/environment.h"
#include "resource/file_layer.h"
#include "text/console_record.h"
#include "text/message_stream.h"

namespace r72 {

namespace {

// The sound output's part of the music: the stream, the WAV file as a
// sound effect, the stored volume and the device the volume goes to.
void link_sound_output()
{
    MusicServices& s = music_services();
    s.stream_start = [](const std::string& file, bool loop) { return bgm_stream_start(file, loop); };
    s.stream_stop = [] { bgm_stream_stop(); };
    s.stream_set_volume = bgm_stream_set_volume;
    s.stream_pump = bgm_stream_pump;
    // Needs both a non-zero DS_STREAM environment value and sound_output_full() returning exactly
    // 1.
    s.stream_usable = [] { return env_get_int("DS_STREAM", 0) != 0 && sound_output_full() == 1; };
    s.effect_play = [](const std::string& file, int loop) {
        // A missing file gives false without calling se_play. Otherwise the result is whether the
        // effect is playing right after it starts.
        if (file_exists(file) == 0)
            return false;
        se_play(file, loop);
        return se_is_playing() != 0;
    };
    s.effect_stop = se_stop;
    s.music_volume = bgm_volume;
    s.bgm_volume_set = bgm_volume_set;
    s.sound_device_wanted = [] { player_settings().use_ds = true; };
    // The music volume goes to the device in use; the stream takes it from
    // the sound output itself.
    sound_volume_targets().music = [](int32_t volume) {
        // The devices are tried first. Only when they decline and the type in use is the stream
        // does the stream get the volume; type 99 gets none here.
        if (!music_devices_set_volume(volume) && music_type_in_use() == music_type_stream)
            bgm_stream_set_volume(volume);
    };
}

// Slot handles for the voice: indices into a small table of the slots it
// loaded (one at a time in practice).
SoundSlot* voice_slot = nullptr;

SoundSlot* slot_of(int handle)
{
    // Handle 0 is the only handle that finds a slot; any other gives null.
    return handle == 0 ? voice_slot : nullptr;
}

void link_voice()
{
    VoiceServices& s = voice_services();
    s.sound_ready = sound_ready;
    s.slot_load = [](const std::string& name, bool samples_wanted) {
        SoundSlot* slot = sound_slot_load(name, MixerChannel::voice, samples_wanted);
        if (!slot)
            return -1;
        // The old slot is freed only after the new one has loaded, so a failed load (-1) keeps the
        // old slot. A success always returns handle 0.
        if (voice_slot)
            sound_slot_free(voice_slot);
        voice_slot = slot;
        return 0;
    };
    s.slot_play = [](int handle, bool loop) { sound_slot_play(slot_of(handle), loop); };
    s.slot_stop = [](int handle) { sound_slot_stop(slot_of(handle)); };
    s.slot_free = [](int handle) {
        if (SoundSlot* slot = slot_of(handle)) {
            sound_slot_free(slot);
            // Clearing voice_slot makes later lookups of handle 0 give null, and the volume target
            // then skips it.
            voice_slot = nullptr;
        }
    };
    s.slot_is_playing = [](int handle) { return sound_slot_is_playing(slot_of(handle)) != 0; };
    s.slot_set_volume = [](int handle, int32_t volume) { sound_slot_set_volume(slot_of(handle), volume); };
    s.slot_pcm = [](int handle) {
        SoundSlot* slot = slot_of(handle);
        if (!slot)
            return VoicePcm{};
        return VoicePcm{slot->raw, static_cast<int32_t>(slot->format.rate)};
    };
    s.voice_volume = voice_volume;
    s.bgm_volume_set = bgm_volume_set;
    s.file_exists = [](const std::string& name) { return file_exists(name) != 0; };
    s.skip_mode_on = [] { return script_services().skip_mode_on(); };
    s.read_skip_hit = [] { return script_services().read_skip_hit(); };
    s.auto_mode_on = [] { return idle_services().auto_mode_on(); };
    s.mark_read = [] { script_services().mark_read(); };
    s.debug_mode = [] { return debug_mode() != 0; };
    s.script_error = [](const std::string& text) { script_error_report(text); };
    s.text_at_start = [] {
        const ConsoleRecord& console = console_record();
        // The text is at its start when the pen is at the console's position on both axes.
        return console.pen_x == console.x && console.pen_y == console.y;
    };
    s.random = [] { return static_cast<uint32_t>(engine_random()); };
    s.clock_ms = [] { return host().clock->milliseconds(); };
    s.idle_step = [] { idle_step(0); };
    s.music_idle = music_idle;
    s.append_pause = [] { message_entry(message_control_entry(message_code::pause)); };
    s.voice_setting = [] { return player_settings().voice; };
    sound_volume_targets().voice = [](int32_t volume) {
        // A volume change reaches the voice only while a slot is loaded.
        if (voice_slot)
            sound_slot_set_volume(voice_slot, volume);
    };
}

void link_script_engine()
{
    IdleServices& idle = idle_services();
    idle.music_idle = music_idle;
    idle.voice_start_pending = voice_start_pending;
    idle.voice_poll = [] { voice_is_playing(); };
    idle.voice_wait = voice_wait;
    ScriptServices& services = script_services();
    services.music_reset = music_stop;
    // Unlike the play code, this start does not store the name into the game state.
    services.music_start = [](std::string_view name) { music_play(name); };
}

}  // namespace

void music_start_up()
{
    music_devices_start();
    // Registered for engine exit; its null guard makes a second call do nothing.
    AddSystemEnd(music_devices_stop);
    link_sound_output();
    // The setting is checked against what the machine can play, then applied, after the device and
    // sound-output services are filled.
    music_setting_apply(music_setting_check(player_settings().music));
}

void music_install()
{
    music_codes_install();
    voice_codes_install();
    link_voice();
    link_script_engine();
}

void music_reset()
{
    // The voice is reset first, then the music stops.
    voice_reset();
    music_stop();
}

void music_new_game()
{
    music_stop();
    // The music stops before the General MIDI reset plays.
    music_gm_reset();
}

}  // namespace r72
