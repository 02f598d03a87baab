// The script codes of the voices. The play, wait and pause codes only put
// their controls into the message text; the message display reaches them
// in order and calls the voice layer then.
#include "audio/voice_codes.h"

#include <string>

#include "audio/voice.h"
#include "engine/interpreter.h"
#include "engine/interpreter_state.h"
#include "engine/value_functions.h"
#include "resource/file_layer.h"
#include "text/message_stream.h"

namespace r72 {

namespace {

void voice_play_code(uint16_t)
{
    const std::string name = scr_get_string();
    message_entry(message_control_entry(message_code::voice, name_with_ext(name, "WAV")));
}

void voice_wait_code(uint16_t)
{
    message_entry(message_control_entry(message_code::voice_wait));
}

void voice_pause_code(uint16_t)
{
    message_entry(message_control_entry(message_code::pause));
}

void voice_stop_code(uint16_t)
{
    voice_stop();
}

void speaker_table_code(uint16_t)
{
    SpeakerTable& table = voice_state().speakers;
    table.clear();
    while (!scr_at_end()) {
        const std::string prefix = scr_get_string();
        const int32_t category = scr_get_value();
        table.add(prefix, category);
        if (category == speaker_table_end)
            break;
    }
}

int32_t heard_value(uint16_t code)
{
    const int category = code == 0x130F ? 2 : code == 0x1310 ? 1 : 0;
    return voice_heard(voice_services().voice_setting(), category) ? 1 : 0;
}

}  // namespace

void voice_codes_install()
{
    statement_handler_set(0x1305, voice_play_code);
    statement_handler_set(0x1306, voice_wait_code);
    statement_handler_set(0x1301, voice_pause_code);
    statement_handler_set(0x1311, voice_stop_code);
    statement_handler_set(0x1307, speaker_table_code);
    value_function_set(0x130F, heard_value);
    value_function_set(0x1310, heard_value);
    value_function_set(0x132D, heard_value);
    // The wait for a voice ends on what ends the interpreter's waits.
    VoiceServices& services = voice_services();
    services.wait_poll = [] { return script_wait_poll(0) != 0; };
    services.unwinding = [] { return interp.unwind != 0; };
}

}  // namespace r72
