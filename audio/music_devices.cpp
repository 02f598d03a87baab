/*
 * Connects the MIDI and CD workers to the mixer and fills music_services() with the devices,
 * files, settings and clock that the music state calls. One Devices object is created by
 * music_devices_start and deleted by music_devices_stop. It holds both workers, their mixer
 * voices, the volumes and the sound font, and the service functions dereference it, so they may
 * only run between start and stop. A play reads the file or finds the track path, creates the
 * device's pull voice on first use and starts it, then hands the work to the worker; headless runs
 * wait for the worker after each command.
 */
#include "audio/music_devices.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/cd_device.h"
#include "audio/midi_device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "audio/sound_font.h"
#include "host/boxes.h"
#include "host/platform.h"
#include "host/player_settings.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

struct Devices {
    MidiDevice midi;
    CdDevice cd;
    // 0 means no voice has been made yet; ensure_voice creates it and gives it the stored volume.
    MixerVoice midi_voice = 0;
    MixerVoice cd_voice = 0;
    // The volumes the voices take, also before they exist.
    int32_t midi_volume = 0;
    int32_t cd_volume = 0;
    std::string font;
    bool font_missing_said = false;
    // The scan runs once for each Devices object. Later queries return the cached answer, even if
    // track files appear afterwards.
    int cd_present = -1;  // -1: not looked yet
};

Devices* devices = nullptr;

// Headless runs wait for each command, so that the music starts at the
// same virtual time on every run.
void settle(MidiDevice& midi)
{
    if (host_installed() && host().headless)
        midi.wait_idle();
}

void settle(CdDevice& cd)
{
    if (host_installed() && host().headless)
        cd.wait_idle();
}

std::string game_path_find(std::string_view name)
{
    return disk_path_find(name);
}

// Returns false only when the file cannot be opened. A size of 0 or less gives true with empty
// data, and data is trimmed to the bytes actually read.
bool read_quietly(const std::string& name, std::vector<uint8_t>& data)
{
    FileStream* file = file_open_quiet(name);
    if (!file)
        return false;
    int32_t size = file_size();
    data.resize(size > 0 ? static_cast<size_t>(size) : 0);
    size_t read = data.empty() ? 0 : file_read(data.data(), 1, data.size(), file);
    file_close(file);
    data.resize(read);
    return true;
}

// Plays the voice, made by `create` the first time.
template <typename Create>
void ensure_voice(MixerVoice& voice, int32_t volume, Create create)
{
    // On the first call the voice is created at the mixer's rate and its volume set before it
    // plays. Later calls only restart it when the mixer has stopped it, as midi_close and cd_stop
    // do.
    if (voice == 0) {
        voice = create(PcmFormat{2, mixer_rate, 16});
        mixer().set_volume(voice, volume);
    }
    if (!mixer().playing(voice))
        mixer().play(voice, false);
}

void say_font_missing()
{
    // The note is printed at most once for each Devices object.
    if (devices->font_missing_said)
        return;
    devices->font_missing_said = true;
    std::fprintf(stderr, "r72: no General MIDI sound font; MIDI music is not played (install timgm6mb-soundfont)\n");
}

int midi_play(const std::string& file, bool loop)
{
    // The font load put off at start happens here. State -2 afterwards means no font: the play
    // fails with -1 before the file is read.
    devices->midi.load_put_off_font();
    if (devices->midi.state() == -2) {
        say_font_missing();
        return -1;
    }
    std::vector<uint8_t> data;
    // An unreadable file fails with -1 before any voice is made.
    if (!read_quietly(file, data))
        return -1;
    // The render callback captures its own copy of this shared_ptr, so the synthesiser stays alive
    // as long as the voice's callback does.
    std::shared_ptr<MidiSynth> synth = devices->midi.synth();
    // The synthesiser applies the music's volume before it rounds to 16
    // bits, so that a loud file played softly does not clip.
    ensure_voice(devices->midi_voice, devices->midi_volume, [&](const PcmFormat& format) {
        return mixer().stream_create_scaled_pull(format, MixerChannel::music,
                                                 [synth](int16_t* out, size_t frames, int32_t gain) {
                                                     synth->render(out, frames, gain);
                                                     return frames;
                                                 });
    });
    int result = devices->midi.play_file(file, std::move(data), loop);
    settle(devices->midi);
    return result;
}

void midi_close()
{
    devices->midi.close();
    settle(devices->midi);
    // The voice is stopped, not freed; the next play restarts it through ensure_voice.
    if (devices->midi_voice != 0)
        mixer().stop(devices->midi_voice);
}

void cd_stop()
{
    devices->cd.stop_playing();
    settle(devices->cd);
    if (devices->cd_voice != 0)
        mixer().stop(devices->cd_voice);
}

int cd_play(int track, bool loop)
{
    std::string path = cd_track_path(track, game_path_find);
    // With no file for the track the result is 1, non-zero, so the music state sees the device as
    // having refused.
    if (path.empty()) {
        // As a disc that cannot play the track, the CD stops.
        cd_stop();
        return 1;
    }
    std::shared_ptr<CdPlayer> player = devices->cd.player();
    ensure_voice(devices->cd_voice, devices->cd_volume, [&](const PcmFormat& format) {
        return mixer().stream_create_pull(format, MixerChannel::music,
                                          [player](int16_t* out, size_t frames) { return player->pull(out, frames); });
    });
    int result = devices->cd.play(path, track, loop);
    settle(devices->cd);
    return result;
}

bool cd_present()
{
    if (devices->cd_present < 0)
        devices->cd_present = cd_tracks_present(game_path_find) ? 1 : 0;
    return devices->cd_present == 1;
}

void set_midi_volume(int32_t volume)
{
    devices->midi_volume = volume;
    if (devices->midi_voice != 0)
        mixer().set_volume(devices->midi_voice, volume);
}

void set_cd_volume(int32_t volume)
{
    devices->cd_volume = volume;
    if (devices->cd_voice != 0)
        mixer().set_volume(devices->cd_voice, volume);
}

// Only the device and host fields are filled here. The stream, the effect, music_volume,
// bgm_volume_set and sound_device_wanted are filled by the sound output's owner.
void fill_services()
{
    MusicServices& s = music_services();
    s.midi_play_file = midi_play;
    s.midi_close = midi_close;
    // Both MIDI output and the synthesised type count as present when a font path was found at
    // start, not when it has loaded.
    s.midi_output_present = [] { return !devices->font.empty(); };
    s.synth_play_file = [](const std::string& file, bool loop) {
        // The synthesised type answers at once whether the file played.
        if (midi_play(file, loop) != 0)
            return -1;
        devices->midi.wait_idle();
        // Any state other than 0 after the wait counts as failure.
        return devices->midi.state() == 0 ? 0 : -1;
    };
    s.synth_stop = midi_close;
    s.synth_set_volume = set_midi_volume;
    // Opening and closing do nothing, since the synthesised type plays through the same MIDI
    // worker and voice as MIDI.
    s.synth_open = [] {};
    s.synth_close = [] {};
    s.synth_available = [] { return !devices->font.empty(); };
    s.cd_play_track = cd_play;
    s.cd_stop = cd_stop;
    s.cd_set_volume = set_cd_volume;
    s.cd_disc_present = cd_present;
    // Disc presence and device availability share the one cached scan of track files.
    s.cd_device_available = cd_present;
    s.cd_track_length_ms = [](int track) {
        std::string path = cd_track_path(track, game_path_find);
        return path.empty() ? int64_t{-1} : cd_track_file_length_ms(path);
    };
    // Track lengths from a table only shorten a disc's tracks; files are
    // measured exactly, so the table is not needed.
    s.cd_set_track_lengths = [](const std::vector<int32_t>&) {};
    s.setting_recorded = [](int setting) { player_settings().music = setting; };
    s.env_int = [](const char* key, int fallback) { return env_get_int(key, fallback); };
    s.settings_int = [](const char* key, int fallback) { return settings_get_int(key, fallback); };
    s.file_exists = [](const std::string& name) { return file_exists(name) != 0; };
    s.folder_exists = [](const std::string& name) {
        std::string path = disk_path_find(name);
        std::error_code error;
        // The error_code overload makes a filesystem error return false instead of throwing.
        return !path.empty() && std::filesystem::is_directory(path, error);
    };
    s.error_box = [](const std::string& text) { error_box(utf8_to_sjis(text)); };
    s.clock_ms = [] { return host().clock->milliseconds(); };
}

}  // namespace

void music_devices_start()
{
    // A second start is ignored and keeps the first Devices.
    if (devices)
        return;
    devices = new Devices;
    std::string named;
    settings_get_string("SoundFont", "", named);
    devices->font = sound_font_find(named);
    // A headless run waits for each MIDI command anyway, so its font load
    // waits for the first file played: a run without MIDI music never loads
    // FluidSynth (~10 ms of loading the libraries, and the font's parse).
    const bool headless = host_installed() && host().headless;
    devices->midi.start(mixer_rate, devices->font, mixer().heard(), !headless);
    devices->cd.start(mixer_rate);
    fill_services();
}

void music_devices_stop()
{
    if (!devices)
        return;
    devices->midi.stop();
    devices->cd.stop();
    // The voices are freed only after both workers have stopped, and only those that were created.
    for (MixerVoice voice : {devices->midi_voice, devices->cd_voice})
        if (voice != 0)
            mixer().free(voice);
    delete devices;
    // Reset to null, so the guards in the other functions see no devices and a later start builds
    // fresh ones.
    devices = nullptr;
}

bool music_devices_set_volume(int32_t volume)
{
    if (!devices)
        return false;
    // Example: a volume of -1000 sets the MIDI voice to -1000 for MIDI and -1750 for the
    // synthesised type. The stream type and type 99 return false and leave the volume to the
    // caller.
    switch (music_type_in_use()) {
    case music_type_midi: set_midi_volume(volume); return true;
    case music_type_synth: set_midi_volume(volume - 750); return true;
    case music_type_cd: set_cd_volume(volume); return true;
    default:
        return false;
    }
}

const char* music_sound_font()
{
    // Gives an empty string before start and after stop.
    return devices ? devices->font.c_str() : "";
}

}  // namespace r72
