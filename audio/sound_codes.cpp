/*
 * Binds the sound statement and value codes to handlers that read their operands from the script
 * and pass them to the sound effects, the sound output and the music stream. The static links let
 * the message layer take over in-text sound playing and pause queuing; while queue_sound is null,
 * effects play at once. sound_codes_install registers every handler and also fills the sound
 * effects' links with closures over the script services, input state and interpreter unwinding.
 */
#include "audio/sound_codes.h"

#include <string>

#include "audio/bgm_stream.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "engine/value_functions.h"
#include "menu/input_events.h"
#include "resource/environment.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

SoundCodeLinks links;

void in_text_sound(uint16_t)
{
    // Operands are read in script order: the name string first, then the loop value.
    const std::string name = scr_get_string();
    const int32_t loop = scr_get_value();
    const std::string wav_name = name_with_ext(name, "WAV");
    if (links.queue_sound)
        links.queue_sound(wav_name, loop);
    else
        se_play_if_enabled(wav_name, loop);
}

void in_text_sound_wait(uint16_t)
{
    script_services().moji_out_flush();
    // The pause is queued only when se_wait returns nonzero and the NOPAUSEONSOUND setting is
    // absent or 0.
    if (se_wait() != 0 && env_get_int("NOPAUSEONSOUND", 0) == 0)
        links.queue_pause();
}

void stop_sound_effect(uint16_t) { se_stop(); }
void stop_output(uint16_t) { sound_stop(); }
void start_output(uint16_t) { sound_start(); }
void history_push(uint16_t) { se_history_push(); }
void history_pop(uint16_t) { se_history_pop(); }

// Until the music layer installs its own codes, music_play (0x130B) plays
// the name as a looping music stream (its Ogg file when there is one, else
// its WAV file) and music_stop (0x130C) stops it.
void music_play_stream(uint16_t)
{
    const std::string name = scr_get_string();
    const std::string ogg = name_with_ext(name, "ogg");
    // The Ogg name is used when file_exists finds that file, otherwise the WAV name; the stream
    // always loops.
    bgm_stream_start(file_exists(ogg) ? ogg : std::string(name_with_ext(name, "wav")), true);
}

void music_stop_stream(uint16_t) { bgm_stream_stop(); }

int32_t full_output_value(uint16_t) { return sound_output_full(); }
int32_t not_suspended_value(uint16_t) { return 1; }

bool mouse_button_down()
{
    return input_down(input_left) || input_down(input_right) || input_down(input_middle);
}

// What the sound effects need of the script engine and the input layer.
void link_sound_effects()
{
    SoundEffectLinks& effects = sound_effect_links();
    // Skipping is true in skip mode and also on a read-skip hit.
    effects.skipping = [] { return script_services().skip_mode_on() != 0 || script_services().read_skip_hit() != 0; };
    effects.mark_read = [] { script_services().mark_read(); };
    effects.mouse_button_down = mouse_button_down;
    // Forgets the same three buttons that mouse_button_down checks.
    effects.discard_mouse_events = [] {
        input_forget(input_left);
        input_forget(input_right);
        input_forget(input_middle);
    };
    effects.wait_poll = [] { return script_wait_poll(0); };
    effects.idle_step = [] { idle_step(0); };
    effects.unwinding = [] { return interp.unwind != 0; };
}

}  // namespace

SoundCodeLinks& sound_code_links() { return links; }

void sound_codes_install()
{
    link_sound_effects();
    statement_handler_set(0x1308, in_text_sound);
    statement_handler_set(0x1309, stop_sound_effect);
    statement_handler_set(0x130A, in_text_sound_wait);
    statement_handler_set(0x1321, stop_output);
    statement_handler_set(0x1322, start_output);
    statement_handler_set(0x1329, history_push);
    statement_handler_set(0x132A, history_pop);
    statement_handler_set(0x130B, music_play_stream);
    statement_handler_set(0x130C, music_stop_stream);
    value_function_set(0x1008, full_output_value);
    value_function_set(0x1009, not_suspended_value);
}

}  // namespace r72
