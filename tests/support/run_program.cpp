/*
 * Runs the project's built programs through the shell from tests and manages the files around
 * them. run_program gives each command a fresh home folder through the XDG variables, merges
 * standard error into the output, and reports the exit code. engine_path and tool_path pick
 * program paths from the environment or the build folder. shell_quote wraps single arguments, and
 * TempFolder, write_file and read_file prepare inputs and read results.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace r72::test {

namespace {

// Each program a test runs starts with player's settings, saves and
// caches (font files found, glyphs) of its own in a fresh folder, never the
// home folder's nor an earlier run's (a run that needs them across runs
// names its folders on the command line).
class FreshHome {
public:
    FreshHome()
    {
        // The pid keeps concurrent test processes apart, and the static counter keeps runs in one
        // process apart. For example, pid 4321 on its second run gives r72_home_4321_2.
        static int runs = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("r72_home_" + std::to_string(getpid()) + "_" + std::to_string(++runs));
        // Overwriting is on, so each run replaces the previous paths; the child started by popen
        // inherits them. The folders are not created here.
        setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path_ / "cache").c_str(), 1);
    }
    ~FreshHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
};

}  // namespace

ProgramResult run_program(const std::string& command_line)
{
    FreshHome home;
    ProgramResult result;
    FILE* pipe = popen((command_line + " 2>&1").c_str(), "r");
    // When popen fails, the result keeps exit code -1 and empty output.
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t got;
    // The loop reads 4096 bytes at a time until fread returns 0.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    // A child ended by a signal also reports -1, the same as a failed popen.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {
std::string from_environment(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // An unset or empty variable falls back to the build folder, for example R72_BINARY_DIR +
    // "/r72".
    return value && *value ? value : std::string(R72_BINARY_DIR) + "/" + fallback;
}
}  // namespace

std::string engine_path() { return from_environment("R72_ENGINE", "r72"); }
std::string tool_path() { return from_environment("R72_TOOL", "r72tool"); }

std::string shell_quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's
        // becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

TempFolder::TempFolder(const std::string& name)
{
    // The path depends only on the name and the pid, so any leftover folder of that name is
    // removed first. These calls throw on failure.
    path_ = std::filesystem::temp_directory_path() / ("r72_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A missing file yields an empty string.
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

bool library_mapped(const std::string& name)
{
    // This is a plain substring search over the whole maps text.
    return read_file("/proc/self/maps").find(name) != std::string::npos;
}

}  // namespace r72::test
