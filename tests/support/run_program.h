// Running the project's programs from tests.
#pragma once

#include <filesystem>
#include <string>

namespace r72::test {

struct ProgramResult {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

// Runs a shell command line and collects its output and exit code.
ProgramResult run_program(const std::string& command_line);

// Paths of the built programs (from the test environment, else the build
// folder).
std::string engine_path();
std::string tool_path();

// Quotes one argument for the shell.
std::string shell_quote(const std::string& text);

// A fresh empty folder under the system's temporary folder, removed when
// the object goes away.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes `text` to `path`, creating folders on the way.
void write_file(const std::filesystem::path& path, const std::string& text);
std::string read_file(const std::filesystem::path& path);

// True when a shared library whose file name holds `name` is mapped into
// this process.
bool library_mapped(const std::string& name);

}  // namespace r72::test
