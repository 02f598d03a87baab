/*
 * Keeps one ConfigRecord as the configuration file's image. config_read fills it once, and the
 * persistent variable table from it. names_set and the clear-all hook change its names.
 * config_write copies the magic and the table into it before writing it whole. The name defaults
 * and NAMECHG are read on first use and cached until config_forget.
 */
#include "save/system_config.h"

#include <cstring>
#include <optional>

#include "engine/engine_statements.h"
#include "engine/variables.h"
#include "host/boxes.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "save/save_folder.h"

namespace r72 {

namespace {

ConfigRecord record;
bool read_done = false;
// std::optional marks "read"; an empty string read from the environment stays cached.
std::optional<std::string> family_default;
std::optional<std::string> given_default;
std::optional<int> name_compare;

// Zero-fills the field and then copies at most size - 1 bytes, so a long name is cut and always
// stays terminated.
void copy_name(char (&target)[hero_name_size], std::string_view name)
{
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min(name.size(), sizeof target - 1));
}

// Reads up to the first NUL, or the whole field when there is none.
std::string name_of(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

int32_t compare_sign(const char* name, size_t size, const std::string& fallback)
{
    if (!name_compare)
        name_compare = env_get_int("NAMECHG", 0);
    // When NAMECHG is 0, the result is 0 whatever the names; a name equal to its default also
    // gives 0.
    if (*name_compare == 0)
        return 0;
    const int c = name_of(name, size).compare(fallback);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Code 0x1003 cleared the persistent table: the record follows.
void after_clear_all()
{
    // The record takes the game's names, and config_write then stores the cleared table, so the
    // file drops the old variables.
    copy_name(record.family_name, name_of(game_state.family_name, sizeof game_state.family_name));
    copy_name(record.given_name, name_of(game_state.given_name, sizeof game_state.given_name));
    config_write();
}

}  // namespace

bool config_parse(std::string_view bytes, ConfigRecord& out)
{
    // A shorter file or a wrong magic is rejected; extra trailing bytes are ignored.
    if (bytes.size() < sizeof(ConfigRecord) || std::memcmp(bytes.data(), config_magic, sizeof config_magic) != 0)
        return false;
    std::memcpy(&out, bytes.data(), sizeof out);
    // Names and variable names are texts: keep them terminated.
    out.family_name[hero_name_size - 1] = '\0';
    out.given_name[hero_name_size - 1] = '\0';
    for (VarEntry& entry : out.vars)
        entry.name[var_name_size - 1] = '\0';
    return true;
}

std::string config_bytes(const ConfigRecord& from)
{
    return std::string(reinterpret_cast<const char*>(&from), sizeof from);
}

void config_read()
{
    if (read_done)
        return;
    // The flag is set before reading, so a missing or bad file is not retried; it gives the
    // default names and leaves the table alone.
    read_done = true;
    std::string bytes;
    ConfigRecord loaded{};
    if (save_file_read(save_path(save_settings().config_file), bytes) && config_parse(bytes, loaded)) {
        record = loaded;
        std::memcpy(persistent_vars(), record.vars, sizeof record.vars);
        return;
    }
    copy_name(record.family_name, default_family_name());
    copy_name(record.given_name, default_given_name());
}

int config_write()
{
    // When saving is off, nothing is written and the result is 0.
    if (!save_settings().load_save)
        return 0;
    // The magic is rewritten each time, so a record built from defaults becomes a valid file.
    std::memcpy(record.magic, config_magic, sizeof config_magic);
    std::memcpy(record.vars, persistent_vars(), sizeof record.vars);
    // Written from the record where it lies, without a copy.
    const std::string_view bytes(reinterpret_cast<const char*>(&record), sizeof record);
    if (save_file_write(save_path(save_settings().config_file), bytes))
        return 0;
    info_box(utf8_to_sjis("データの書き込みに失敗しました"));
    return 1;
}

void config_forget()
{
    record = ConfigRecord{};
    read_done = false;
    family_default.reset();
    given_default.reset();
    name_compare.reset();
}

std::string config_family_name() { return name_of(record.family_name, sizeof record.family_name); }
std::string config_given_name() { return name_of(record.given_name, sizeof record.given_name); }

void names_set(std::string_view family, std::string_view given)
{
    copy_name(game_state.family_name, family);
    copy_name(game_state.given_name, given);
    copy_name(record.family_name, family);
    copy_name(record.given_name, given);
}

void names_to_game_state()
{
    // An empty family name in the record leaves GameState as it is; the given name is not checked.
    if (record.family_name[0] == '\0')
        return;
    copy_name(game_state.family_name, config_family_name());
    copy_name(game_state.given_name, config_given_name());
}

const std::string& default_family_name()
{
    if (!family_default)
        family_default = env_get_string_default("DEF_SEI", utf8_to_sjis("もるべる"));
    return *family_default;
}

const std::string& default_given_name()
{
    if (!given_default)
        given_default = env_get_string_default("DEF_MEI", "vuza");
    return *given_default;
}

int32_t family_name_changed()
{
    return compare_sign(game_state.family_name, sizeof game_state.family_name, default_family_name());
}

int32_t given_name_changed()
{
    return compare_sign(game_state.given_name, sizeof game_state.given_name, default_given_name());
}

void system_config_install()
{
    set_clear_all_hook(after_clear_all);
}

}  // namespace r72
