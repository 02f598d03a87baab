/*
 * Reads the engine settings from the environment into one file-local EngineSettings, which
 * engine_settings hands out by reference; the helpers derive the save base name, the configuration
 * file name and the screen height from the values read.
 */
#include "engine/engine_settings.h"

#include "resource/environment.h"

namespace r72 {

namespace {
EngineSettings settings;
}

std::string save_base_name(std::string_view save_name) { return std::string(save_name.substr(0, 7)); }

std::string config_file_name(std::string_view config_name)
{
    std::string_view name = config_name.substr(0, 8);
    // For example "GAME.INI" becomes "GAME.SAW", and a 10-byte name with no dot keeps its first 8
    // bytes before ".SAW" is added.
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name) + ".SAW";
}

// Any width but 720 gives three quarters of it rounded down, e.g. 1022 gives 766; 720 gives 480
// rather than 540.
int screen_height_for(int width) { return width == 720 ? 480 : width * 3 / 4; }

void engine_settings_read()
{
    EngineSettings s;
    s.name_pop = env_get_int("NAMEPOP", 0);
    s.space_indent = env_get_int("SPACEINDENT", 0);
    s.auto_crlf = env_get_int("AUTOCRLF", 0);
    s.auto_enter_space = env_get_int("AUTOENTERSPC", 1);
    s.auto_del_kakko = env_get_int("AUTODELKAKKO", 0);
    s.auto_del_kakko2 = env_get_int("AUTODELKAKKO2", 0);
    s.use_quick_key = env_get_int("USEQUICKKEY", 0);
    s.pause_on_redraw = env_get_int("PAUSEONREDRAW", 1);
    s.load_save = env_get_int("LOADSAVE", 0);
    s.autosave_disable = env_get_int("ASAVE_DISABLE", 0);
    s.wheel_click = env_get_int("WHEELCLICK", 0);
    s.save_name = save_base_name(env_get_string_default("SAVENAME", "R72SYS"));
    s.config_file = config_file_name(env_get_string_default("CONFIGNAME", "R72CFG"));
    s.screen_width = env_get_int("SCREEN_WIDTH", 640);
    // A width the engine cannot make a screen of falls back to the default.
    if (s.screen_width < 64 || s.screen_width > 4096)
        s.screen_width = 640;
    // The height is derived after the range check, so it always follows the width actually used.
    s.screen_height = screen_height_for(s.screen_width);
    // The settings are built in a local and stored with one assignment at the end.
    settings = s;
}

const EngineSettings& engine_settings() { return settings; }

}  // namespace r72
