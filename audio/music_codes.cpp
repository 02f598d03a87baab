// The script codes of the music: play, play from a priority list, stop,
// the music table, the CD track offset and the CD identity check, and the
// value code of the music type. The music name also goes into the game
// state, so that a loaded game starts its music again.
#include "audio/music_codes.h"

#include <cstring>

#include "audio/music.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/value_functions.h"

namespace r72 {

namespace {

// Sentinel that ends a priority list or a track-length list early. In the play list it is pushed
// into the list before the loop stops, and music_play_list reads only up to the first negative
// value.
constexpr int32_t list_end = -9999;

// The whole buffer is zeroed first, so a shorter name leaves no tail of the one before. At most
// size-1 bytes are then copied, so the last byte stays 0 and a longer name is cut.
void store_music_name(std::string_view name)
{
    std::memset(game_state.music_name, 0, sizeof game_state.music_name);
    std::memcpy(game_state.music_name, name.data(), std::min(name.size(), sizeof game_state.music_name - 1));
}

void music_play_code(uint16_t)
{
    std::string name = scr_get_string();
    music_play(name);
    store_music_name(name);
}

void music_play_list_code(uint16_t)
{
    std::string name = scr_get_string();
    std::vector<int32_t> list;
    // At most 12 values are read. Reading stops at the end of the arguments or right after the
    // sentinel; values past 12 are not read here.
    while (list.size() < music_list_length && !scr_at_end()) {
        int32_t value = scr_get_value();
        list.push_back(value);
        if (value == list_end)
            break;
    }
    music_play_list(name, list);
    // List music stores an empty name, as stop does, so a loaded game does not start it again.
    store_music_name("");
}

void music_stop_code(uint16_t)
{
    music_stop();
    store_music_name("");
}

void music_table_code(uint16_t)
{
    MusicTable& table = music_state().table;
    // The table is replaced, not extended. Pairs are read until the arguments end, or until a pair
    // whose value is music_table_end_value; that last pair is itself added.
    table.clear();
    while (!scr_at_end()) {
        std::string name = scr_get_string();
        int32_t value = scr_get_value();
        table.add(name, value);
        if (value == music_table_end_value)
            break;
    }
}

void cd_track_offset_code(uint16_t)
{
    music_state().cd_track_offset = scr_get_value();
}

void cd_check_code(uint16_t code)
{
    CdCheck& check = music_state().cd_check;
    check.track = scr_get_value();
    check.seconds_a = scr_get_value();
    // Both check codes share this handler. Only 0x132B reads a third value; under 0x131C seconds_b
    // becomes 0.
    check.seconds_b = code == 0x132B ? scr_get_value() : 0;
}

void cd_track_lengths_code(uint16_t)
{
    CdCheck& check = music_state().cd_check;
    check.alternative_lengths.clear();
    while (!scr_at_end()) {
        int32_t seconds = scr_get_value();
        if (seconds == list_end)
            break;
        // Only the first 63 lengths are kept. Later values are still read and dropped, so the loop
        // still reaches the sentinel or the end of the arguments.
        if (check.alternative_lengths.size() < 63)
            check.alternative_lengths.push_back(seconds);
    }
    // The lengths reach the CD service only when use_alternative is set; otherwise they are only
    // stored.
    if (check.use_alternative)
        music_services().cd_set_track_lengths(check.alternative_lengths);
}

// Code 0x130D is accepted and does nothing; its arguments are not read here.
void ignored_code(uint16_t) {}

int32_t music_type_value(uint16_t)
{
    return music_state().type;
}

}  // namespace

void music_codes_install()
{
    statement_handler_set(0x130B, music_play_code);
    statement_handler_set(0x1312, music_play_list_code);
    statement_handler_set(0x130C, music_stop_code);
    statement_handler_set(0x130E, music_table_code);
    statement_handler_set(0x1313, cd_track_offset_code);
    statement_handler_set(0x131C, cd_check_code);
    statement_handler_set(0x132B, cd_check_code);
    statement_handler_set(0x132C, cd_track_lengths_code);
    statement_handler_set(0x130D, ignored_code);
    value_function_set(0x100A, music_type_value);
}

}  // namespace r72
