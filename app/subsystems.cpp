#include "app/subsystems.h"

#include "audio/bgm_stream.h"
#include "audio/mixer.h"
#include "audio/sound_codes.h"
#include "audio/sound_effects.h"
#include "audio/sound_install.h"
#include "audio/sound_output.h"
#include "audio/music.h"
#include "audio/music_install.h"
#include "audio/voice.h"
#include "audio/sound_slots.h"
#include "engine/engine_statements.h"
#include "engine/random.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/sprite_buttons.h"
#include "graphics/drawing_codes.h"
#include "graphics/graphics_init.h"
#include "graphics/graphics_links.h"
#include "graphics/page_codes.h"
#include "graphics/picture_codes.h"
#include "graphics/transform_codes.h"
#include "graphics/transition_codes.h"
#include "graphics/transitions.h"
#include "host/main_window.h"
#include "host/menu_bar.h"
#include "host/menu_commands.h"
#include "host/platform.h"
#include "host/settings_dialogs.h"
#include "resource/environment.h"
#include "resource/external_programs.h"
#include "resource/resource_codes.h"
#include "save/named_dialogs.h"
#include "save/save_dialogs.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/save_install.h"
#include "save/screen_capture.h"
#include "save/skip_modes.h"
#include "menu/input_codes.h"
#include "menu/input_devices.h"
#include "menu/input_events.h"
#include "movie/movie_codes.h"
#include "movie/movie_player.h"
#include "menu/menu_codes.h"
#include "sprite/sprite_codes.h"
#include "sprite/sprite_compose.h"
#include "sprite/lipsync.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"
#include "text/font_codes.h"
#include "text/message_links.h"
#include "text/message_stream.h"
#include "text/text_codes.h"

namespace r72 {

namespace {

// The per-game reset of every subsystem, in the order of the start-up.
void reset_subsystems()
{
    script_waits_reset();
    graphics_reset();
    sprite_reset();
    sprite_buttons_reset();
    save_reset();
    movie_codes_reset();
    sound_reset();
    menu_codes_reset();
    music_reset();
}

// What the main window's keys and the game menu's commands reach in the
// other subsystems.
void install_window_services()
{
    MainHookServices& keys = main_hook_services();
    keys.modes_running = [] { return skip_mode_on() != 0 || auto_mode_on() != 0 || read_skip_requested() != 0; };
    keys.modes_end = [] { script_services().modes_end(); };
    keys.caps_released = [] { input_press(input_middle, 0); };
    MenuCommandServices& menu = menu_command_services();
    menu.modes_end = [] { script_services().modes_end(); };
    menu.joystick_select = joystick_select;
    menu.help = [] {
        std::string help_name;
        if (env_get_string("HELPNAME", help_name) == 0)
            help_open(help_name);
    };
    menu.skip_toggle = skip_toggle;
    menu.music_setting_apply = music_setting_apply;
    // F7 and the menu's command capture only when the game offers it.
    menu.capture = [] {
        if (save_settings().capture)
            screen_capture();
    };
    menu.rebuild = menubar_build;
}

// The volume dialog's sliders and test sounds reach the sound output.
SoundSlot* dialog_test_sound = nullptr;

void install_settings_dialog_services(int (*env_int)(const char*, int))
{
    SettingsDialogServices& dialogs = settings_dialog_services();
    dialogs.env_int = env_int;
    dialogs.env_string = [](const char* key, std::string& out) { return env_get_string(key, out) == 0; };
    dialogs.bgm_volume_set = [](int volume) { bgm_volume_set(volume); };
    dialogs.voice_volume_set = [](int volume) { voice_volume_set(volume); };
    dialogs.se_volume_set = [](int volume) { se_volume_set(volume); };
    dialogs.master_volume_get = [] {
        int level = 1000;
        master_volume_get(level);
        return level;
    };
    dialogs.master_volume_set = [](int value) { master_volume_set(value); };
    dialogs.master_control_enable = [](bool on) {
        int level = 1000;
        master_volume_get(level);
        master_volume_start(on, level);
    };
    dialogs.test_sound_play = [](const std::string& name, int volume) {
        dialog_test_sound = sound_slot_load_quiet(name, MixerChannel::voice);
        if (!dialog_test_sound)
            return false;
        sound_slot_set_volume(dialog_test_sound, volume);
        sound_slot_play(dialog_test_sound, false);
        return true;
    };
    dialogs.test_sound_playing = [] { return dialog_test_sound && sound_slot_is_playing(dialog_test_sound) != 0; };
    dialogs.test_sound_stop = [] {
        if (!dialog_test_sound)
            return;
        sound_slot_stop(dialog_test_sound);
        sound_slot_free(dialog_test_sound);
        dialog_test_sound = nullptr;
    };
    dialogs.music_idle = [] { idle_services().music_idle(); };
}

// The dialogs the save layer opens: the hero name entry, the named saves
// and the capture's file.
void install_dialogs()
{
    SaveDialogs& dialogs = save_dialogs();
    dialogs.name_entry = name_entry_dialog;
    dialogs.named_save = named_save_dialog;
    dialogs.named_load = named_load_dialog;
    dialogs.capture_file = capture_file_dialog;
}

// The sound-effect controls of the message text: code 0x1308 queues its
// control, which plays when the display reaches it.
void link_message_sounds()
{
    message_audio_links().sound_play = [](std::string_view name, int32_t loop) { se_play_if_enabled(name, loop); };
    sound_code_links().queue_sound = [](std::string_view name, int32_t loop) {
        message_entry(message_control_entry(message_code::sound, {loop}, name));
    };
    sound_code_links().queue_pause = [] { message_entry(message_control_entry(message_code::pause)); };
}

// Movies play their sound on a streaming voice of the mixer's movie
// channel. The sound output is stopped around most movies, as the movie
// once played through a device of its own: the movie then opens the mixer
// on the device for itself, and closes it again at its end.
bool movie_opened_mixer = false;

void link_movie_sound()
{
    MovieLinks& links = movie_links();
    links.sound_stop = sound_stop;
    links.sound_start = sound_start;
    links.sound_heard = [] { return mixer().heard(); };
    links.capture_mix = capture_mix;
    links.sounds_and_music_stop = [] {
        se_stop();
        bgm_stream_stop();
    };
    links.stream_open = [] {
        if (!mixer().is_open() && host().audio)
            movie_opened_mixer = mixer().open(*host().audio);
        const MixerVoice voice = mixer().stream_create(PcmFormat{2, mixer_rate, 16}, MixerChannel::movie, mixer_rate);
        if (voice == 0)
            return -1;
        mixer().play(voice, false);
        return static_cast<int>(voice);
    };
    links.stream_write = [](int voice, const int16_t* samples, size_t frames) {
        return mixer().stream_write(static_cast<MixerVoice>(voice), samples, frames);
    };
    links.stream_queued = [](int voice) { return mixer().stream_queued(static_cast<MixerVoice>(voice)); };
    links.stream_close = [](int voice) {
        mixer().free(static_cast<MixerVoice>(voice));
        if (movie_opened_mixer)
            mixer().close();
        movie_opened_mixer = false;
    };
}

// What the transitions reach in the skip modes, the music, the sprite
// layer and the restore after a load.
void install_transition_services()
{
    TransitionServices& links = transition_services();
    links.skip_mode_on = [] { return script_services().skip_mode_on() != 0; };
    links.fixed_speed = [] { return instant_text_on(); };
    links.music_idle = [] { idle_services().music_idle(); };
    links.sprites_draw = [](int32_t page) { return sprite_compose(page, nullptr, false) != 0; };
    links.sprites_restore = [](int32_t page) { sprite_restore_all(page); };
    links.announce = [](bool on) { modes_announce_allow(on); };
    links.message_entry = message_entry;
    script_services().restore_transition = [](int number) { transition_effect(number); };
}

// The voice controls of the message text: the display calls the voice
// layer when it reaches them, and tells it the speaker and the page.
void link_message_voices()
{
    MessageAudioLinks& links = message_audio_links();
    links.speaker_check = voice_speaker_check;
    links.name_replaced = voice_set_alternative;
    links.page_cleared = voice_new_page;
    links.voice_play = voice_play;
    links.voice_start_pending = voice_start_pending;
    links.voice_wait = voice_wait;
    links.voice_output_on = sound_ready;
    links.voice_playing = [] { return voice_is_playing() != 0; };
    links.voice_stop = voice_stop;
}

// The mouth animation of a speaking sprite: the sprite commands hand the
// voice layer their level arrays and queue the voice through the message
// display; the voice layer starts the animation when the voice starts.
void link_lipsync()
{
    SpriteLinks& links = sprite_links();
    links.lipsync_target = voice_set_lipsync_target;
    links.voice_queue = [](std::string_view file_name) {
        message_entry(message_control_entry(message_code::voice, file_name));
    };
    voice_services().lipsync_start = [](std::span<int32_t> levels) { lipsync_start(levels); };
}

// The answer of an optional service, or `fallback` when none is set.
bool call_or(const std::function<bool()>& service, bool fallback)
{
    return service ? service() : fallback;
}

}  // namespace

void menubar_services_install()
{
    MenuBarServices& bar = menu_bar_services();
    bar.env_int = [](const char* key, int fallback) { return env_get_int(key, fallback); };
    bar.save_command_enabled = [](uint32_t id) { return save_command_enabled(static_cast<int>(id)); };
    bar.joystick_present = [](int index) {
        // One controller is seen at a time: it answers as the first joystick.
        return index == 0 && host().joystick && host().joystick->read().connected;
    };
    // The music devices, as the music layer finds them.
    bar.midi_available = [] { return call_or(music_services().midi_output_present, false); };
    bar.dm_available = [] { return call_or(music_services().synth_available, false); };
    bar.cd_available = [] { return call_or(music_services().cd_device_available, false); };
    install_settings_dialog_services(bar.env_int);
}

void subsystems_install()
{
    engine_statements_install();
    script_waits_install();
    input_codes_install();
    page_codes_install();
    drawing_codes_install();
    resource_codes_install();
    sprite_buttons_install();
    sprite_codes_install();
    picture_codes_install();
    transition_codes_install();
    transform_codes_install();
    font_codes_install();
    save_install();
    movie_codes_install();
    link_movie_sound();
    menu_codes_install();
    text_codes_install();
    sound_install();
    link_message_sounds();
    music_install();
    link_message_voices();
    link_lipsync();
    script_services().subsystems_reset = reset_subsystems;
    install_window_services();
    install_dialogs();
    install_transition_services();
    graphics_links().env_int = [](const char* key, int fallback) { return env_get_int(key, fallback); };
    graphics_links().random = [] { return static_cast<int>(engine_random()); };
    input_start();
}

}  // namespace r72
