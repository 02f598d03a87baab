// The system configuration file: what belongs to the player rather than to
// one game. The "@end_" and "@ext_" variables (endings and pictures seen,
// values kept across games) and the hero's names, in one record loaded
// once at start and written before every save and load and at exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game_state.h"

namespace r72 {

constexpr size_t hero_name_size = 60;

#pragma pack(push, 1)
struct ConfigRecord {
    char magic[8];
    VarEntry vars[persistent_var_count];
    char family_name[hero_name_size];
    char given_name[hero_name_size];
};
#pragma pack(pop)
static_assert(sizeof(ConfigRecord) == 65664);
static_assert(offsetof(ConfigRecord, family_name) == 65544);

inline constexpr char config_magic[8] = ".R72CO3";

// True when `bytes` is a whole configuration file; the record is filled
// from it. Anything else leaves the record alone.
bool config_parse(std::string_view bytes, ConfigRecord& record);
// The record's bytes as the file holds them.
std::string config_bytes(const ConfigRecord& record);

// Reads the file once per process (later calls do nothing): the variables
// go into the persistent table, the names into the record; a missing or
// foreign file gives the default names.
void config_read();
// Writes the record (persistent table and names). 0 written or skipped
// (saving disabled), 1 failed (reported).
int config_write();
// Forgets the record and the once-read flag (tests).
void config_forget();

// The hero's names in the record (the configuration file's copy).
std::string config_family_name();
std::string config_given_name();
// Both names into GameState and the record (code 0x1005).
void names_set(std::string_view family, std::string_view given);
// Puts the record's names into GameState when the family name is set (the
// start of the script engine).
void names_to_game_state();

// The defaults from DEF_SEI and DEF_MEI, read once.
const std::string& default_family_name();
const std::string& default_given_name();
// Value codes 0x100D and 0x100E: 0 unless NAMECHG is set, else the sign
// of the byte-wise comparison of the current name with the default.
int32_t family_name_changed();
int32_t given_name_changed();

// Joins the record to code 0x1003 (clear the persistent table).
void system_config_install();

}  // namespace r72
