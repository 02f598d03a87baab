/*
 * Builds game folders from script sources and reads back the results of a headless engine run.
 * ScriptGame writes files into its TempFolder and compiles each script with the tool as soon as it
 * is added, throwing when the tool fails. run then launches the engine with a state dump and loads
 * it. GameRun picks prefixed lines out of the output and decodes values straight from the raw dump
 * at GameState field offsets. Variable tables are VarEntry records, each a name field of
 * var_name_size bytes followed by a 32-bit value. Strings are fixed-size blocks addressed by
 * handles.
 */
#include "tests/support/script_game.h"

#include <cstddef>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "engine/game_state.h"

namespace r72::test {

namespace {

constexpr std::string_view box_prefix = "r72: message box: ";
constexpr std::string_view trace_prefix = "r72: trace ";
// A handle equal to this base plus n names string block n.
constexpr int32_t string_handle_base = 0x7FFF0000;

// Lines without the prefix are dropped; matching lines keep only the text after it.
std::vector<std::string> lines_after(const std::string& output, std::string_view prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(prefix))
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

int32_t read_i32(const std::string& state, size_t offset)
{
    int32_t value = 0;
    // An offset whose four bytes lie past the dump's end gives 0 rather than reading beyond it.
    // The bytes are copied in host byte order.
    if (offset + 4 <= state.size())
        std::memcpy(&value, state.data() + offset, 4);
    return value;
}

// Looks a name up in a table of VarEntry records, up to the first free one.
int32_t table_lookup(const std::string& state, size_t offset, int count, std::string_view name)
{
    for (int i = 0; i < count; ++i) {
        const size_t entry = offset + size_t(i) * sizeof(VarEntry);
        // Reading stops at the first entry whose name starts with NUL or that would run past the
        // dump. Absent names and truncated dumps both give 0.
        if (entry + sizeof(VarEntry) > state.size() || state[entry] == '\0')
            return 0;
        const char* stored = state.data() + entry;
        // A stored name fills the whole field without a NUL, so its length is bounded by
        // var_name_size. Matching is exact: "ab" does not match "abc". The value follows the name
        // field.
        if (strnlen(stored, var_name_size) == name.size() && std::memcmp(stored, name.data(), name.size()) == 0)
            return read_i32(state, entry + var_name_size);
    }
    return 0;
}

void run_tool(const std::string& arguments)
{
    const ProgramResult result = run_program(shell_quote(tool_path()) + " " + arguments + " 2>&1");
    // A failed tool run becomes an exception carrying the tool's own output.
    if (result.exit_code != 0)
        throw std::runtime_error("r72tool " + arguments + " failed:\n" + result.output);
}

}  // namespace

std::vector<std::string> GameRun::boxes() const { return lines_after(output, box_prefix); }

std::vector<std::string> GameRun::trace() const { return lines_after(output, trace_prefix); }

int32_t GameRun::global(std::string_view name) const
{
    return table_lookup(state, offsetof(GameState, globals), global_var_count, name);
}

std::vector<std::string> GameRun::global_names() const
{
    std::vector<std::string> names;
    for (int i = 0; i < global_var_count; ++i) {
        const size_t entry = offsetof(GameState, globals) + size_t(i) * sizeof(VarEntry);
        // Names are listed under the same stop rule as table_lookup.
        if (entry + sizeof(VarEntry) > state.size() || state[entry] == '\0')
            break;
        names.emplace_back(state.data() + entry, strnlen(state.data() + entry, var_name_size));
    }
    return names;
}

int32_t GameRun::local(int level, std::string_view name) const
{
    // Levels are consecutive tables of local_var_count entries each, so level 2 begins 2 *
    // local_var_count entries past the locals field.
    const size_t table = offsetof(GameState, locals) + size_t(level) * local_var_count * sizeof(VarEntry);
    return table_lookup(state, table, local_var_count, name);
}

std::string GameRun::text(int32_t handle) const
{
    // The subtraction is done in 64 bits so it cannot overflow. A handle of 0 gives a negative
    // index and therefore "".
    const int64_t index = int64_t(handle) - string_handle_base;
    if (index < 0 || index >= string_block_count)
        return {};
    const size_t offset = offsetof(GameState, strings) + size_t(index) * string_block_size;
    // A block cut short by a truncated dump gives "".
    if (offset + string_block_size > state.size())
        return {};
    return std::string(state.data() + offset, strnlen(state.data() + offset, string_block_size));
}

std::string GameRun::block_tag(int index) const
{
    const size_t offset = offsetof(GameState, strings) + size_t(index) * string_block_size;
    // The only check is that four bytes are available in the dump.
    return offset + 4 <= state.size() ? state.substr(offset, 4) : std::string();
}

int32_t GameRun::level() const { return read_i32(state, offsetof(GameState, level)); }

ScriptGame::ScriptGame(const std::string& name, const std::string& environment) : folder_(name)
{
    // The environment file is written even when empty, so every folder has one.
    write_file(folder_ / "R72SYS.ENV", environment);
}

ScriptGame& ScriptGame::script(const std::string& name, const std::string& source)
{
    const auto source_path = folder_ / (name + ".r72");
    write_file(source_path, source);
    // NAME.r72 stays in the folder beside the compiled NAME.hgo.
    run_tool("compile " + shell_quote(source_path.string()) + " -o " + shell_quote((folder_ / (name + ".hgo")).string()));
    return *this;
}

ScriptGame& ScriptGame::packed_script(const std::string& name, const std::string& source)
{
    const auto source_path = folder_ / (name + ".r72");
    const auto plain = folder_ / (name + ".plain");
    write_file(source_path, source);
    run_tool("compile " + shell_quote(source_path.string()) + " -o " + shell_quote(plain.string()));
    // The compiled output goes through NAME.plain, which is packed into NAME.hgo and then deleted,
    // so only the packed form remains.
    run_tool("cpx pack --kind 32b " + shell_quote(plain.string()) + " " +
             shell_quote((folder_ / (name + ".hgo")).string()));
    std::filesystem::remove(plain);
    return *this;
}

ScriptGame& ScriptGame::file(const std::string& name, const std::string& bytes)
{
    write_file(folder_ / name, bytes);
    return *this;
}

ScriptGame& ScriptGame::idle_scripts()
{
    // Both scripts go through script(), so this throws on a compile failure too.
    script("init", "function $main() {\n}\nfunction $cb_init() {\n}\n");
    return script("start", "function $main() {\n    while (1) {\n        wait_ms(1000);\n    }\n}\n");
}

GameRun ScriptGame::run(const std::string& options) const
{
    const auto dump = folder_ / "state.dump";
    // Removing the previous dump means a run that writes none leaves state empty instead of
    // showing an earlier run's.
    std::filesystem::remove(dump);
    std::string command = shell_quote(engine_path()) + " --headless";
    // This is a substring check, so any option containing --max-ms suppresses the default.
    if (options.find("--max-ms") == std::string::npos)
        command += " --max-ms 5000";
    // The options are inserted unquoted, so they can hold several flags. The folder path always
    // comes last.
    command += " --dump-state " + shell_quote(dump.string()) + " " + options + " " +
               shell_quote(folder_.path().string()) + " 2>&1";
    const ProgramResult result = run_program(command);
    GameRun run;
    run.exit_code = result.exit_code;
    run.output = result.output;
    if (std::filesystem::exists(dump))
        run.state = read_file(dump);
    return run;
}

}  // namespace r72::test
