/*
 * Turns the engine's argv into an Options value and supplies the --help text. options_parse starts
 * from the struct's defaults and walks the arguments once. It matches each long name and takes a
 * value either inline after '=' or from the next argument, keeping at most one bare argument as
 * the game folder. An unknown option, a missing or malformed value, a second folder, or --record
 * together with --headless ends parsing with false and a one-line message in error.
 */
#include "host/options.h"

#include <charconv>
#include <string_view>

namespace r72 {

namespace {

// The --help text states the --max-ms default as 3600000, the header's headless_default_max_ms,
// while options_parse itself leaves max_ms at -1 when the option is absent.
const char usage_text[] =
    "usage: r72 [options] [GAME_DIR]\n"
    "\n"
    "Runs the game in GAME_DIR (the engine works in that folder), or the\n"
    "bundled sample game when none is given.\n"
    "\n"
    "options:\n"
    "  --headless           no window or sound device: virtual clock (sound is\n"
    "                       mixed on it, see --dump-audio), scripted\n"
    "                       input, message boxes answered by policy and logged\n"
    "                       to standard error\n"
    "  --input FILE         timed input events for a headless run\n"
    "  --record FILE        window: write every input event the game receives\n"
    "                       to FILE, an input file a headless run replays\n"
    "  --answer ok|cancel   how headless message boxes are answered (default ok;\n"
    "                       Yes/No questions take yes for ok, no for cancel)\n"
    "  --save-dir DIR       folder for saves (default: the game's folder under\n"
    "                       $XDG_DATA_HOME/r72)\n"
    "  --config-dir DIR     folder for the player's settings (default\n"
    "                       $XDG_CONFIG_HOME/r72)\n"
    "  --data-dir DIR       base folder for per-game data (default\n"
    "                       $XDG_DATA_HOME/r72)\n"
    "  --debug              debug mode: script errors are shown\n"
    "  --dump-screen FILE   write the screen page as a 24-bit BMP at exit\n"
    "  --dump-state FILE    write the live resumable state block at exit\n"
    "  --frames DIR         headless: write every presented frame as a BMP\n"
    "  --capture PATH       record the run at 29.97 frames a second: into one\n"
    "                       movie file (.mkv, .mp4, .mpg...), else into the\n"
    "                       folder PATH as numbered BMPs and raw sound\n"
    "  --dump-audio FILE    headless: write the whole run's sound as a 16-bit\n"
    "                       stereo 44,100 Hz WAV file (frame n is virtual time\n"
    "                       n / 44100 s)\n"
    "  --max-ms N           headless: stop after N virtual milliseconds with\n"
    "                       exit code 124 (default 3600000)\n"
    "  --trace              print each executed statement code with file,\n"
    "                       function and position to standard error\n"
    "  --help               show this text\n"
    "  --version            show the version\n";

bool parse_count(std::string_view text, int64_t& out)
{
    // from_chars accepts a leading minus sign but no leading plus or spaces, and it reports
    // result_out_of_range on overflow.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The value counts only if the whole text was consumed and it is not negative: "1500" gives
    // 1500, "1e3" stops after the 1, and "-5" parses but is refused.
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

const char* options_usage() { return usage_text; }

bool options_parse(int argc, const char* const* argv, Options& out, std::string& error)
{
    // Resets out first, so nothing from an earlier call survives and fields that are not given
    // keep the struct's defaults.
    out = Options{};
    // Index 0 is the program name.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Options that take a value accept "--name value" and "--name=value".
        std::string_view value;
        bool has_inline_value = false;
        // Only long options are split, so "-h" and the game folder are taken whole; the split is
        // at the first '=', so "--save-dir=a=b" gives "a=b".
        if (arg.starts_with("--")) {
            if (auto eq = arg.find('='); eq != std::string_view::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                has_inline_value = true;
            }
        }
        // Advances the loop index past the argument it consumes, so that argument is not read
        // again as an option. A separate value is taken as is even if it starts with '-', and
        // "--name=" gives an empty string.
        auto take_value = [&](std::string& target) {
            if (has_inline_value) {
                target = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            target = argv[++i];
            return true;
        };

        // Repeating an option is allowed: flags stay set, and the last value of a valued option
        // wins.
        if (arg == "--headless") out.headless = true;
        else if (arg == "--debug") out.debug = true;
        else if (arg == "--trace") out.trace = true;
        else if (arg == "--help" || arg == "-h") out.help = true;
        else if (arg == "--version") out.version = true;
        else if (arg == "--input") { if (!take_value(out.input_file)) return false; }
        else if (arg == "--record") { if (!take_value(out.record_file)) return false; }
        else if (arg == "--save-dir") { if (!take_value(out.save_dir)) return false; }
        else if (arg == "--config-dir") { if (!take_value(out.config_dir)) return false; }
        else if (arg == "--data-dir") { if (!take_value(out.data_dir)) return false; }
        else if (arg == "--dump-screen") { if (!take_value(out.dump_screen)) return false; }
        else if (arg == "--dump-state") { if (!take_value(out.dump_state)) return false; }
        else if (arg == "--frames") { if (!take_value(out.frames_dir)) return false; }
        else if (arg == "--capture") { if (!take_value(out.capture)) return false; }
        else if (arg == "--dump-audio") { if (!take_value(out.dump_audio)) return false; }
        else if (arg == "--answer") {
            std::string answer;
            if (!take_value(answer)) return false;
            if (answer == "ok") out.answer = BoxAnswer::ok;
            else if (answer == "cancel") out.answer = BoxAnswer::cancel;
            else {
                error = "--answer takes ok or cancel, not '" + answer + "'";
                return false;
            }
        }
        else if (arg == "--max-ms") {
            std::string count;
            if (!take_value(count)) return false;
            if (!parse_count(count, out.max_ms)) {
                error = "--max-ms takes a number of milliseconds, not '" + count + "'";
                return false;
            }
        }
        else if (arg.starts_with("-")) {
            error = "unknown option " + std::string(arg);
            return false;
        }
        else if (out.game_dir.empty()) out.game_dir = arg;
        else {
            error = "only one game folder can be given";
            return false;
        }
    }
    // Checked after the loop, so the order of --record and --headless on the command line makes no
    // difference.
    if (out.headless && !out.record_file.empty()) {
        error = "--record records a play in the window; it cannot be used with --headless";
        return false;
    }
    return true;
}

}  // namespace r72
