/*
 * Starts outside programs for the scripts. Each path is first turned into a host path by
 * program_host_path. It is then either opened with its associated program (open_document, after a
 * readability check) or split into a program and its arguments and started in a folder (start_in,
 * after a folder check). Both ways leave full screen just before the start and hand the process to
 * finish, which either detaches it or polls it until it ends while calling the pump set by
 * exec_set_wait_pump. The disc and save variants only put a settings folder in front of the text,
 * and help_open chooses between the desktop's opener and exec_program by the file's extension.
 */
#include "resource/external_programs.h"

#include <fstream>
#include <vector>

#include "host/boxes.h"
#include "host/main_window.h"
#include "host/platform.h"
#include "host/processes.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "resource/file_layer.h"

namespace fs = std::filesystem;

namespace r72 {

namespace {

// Shared by every waiting start. It stays null until exec_set_wait_pump sets it, and while null,
// finish polls without pumping.
void (*wait_pump)() = nullptr;

constexpr const char* start_failed =
    "外部プログラムの起動に失敗しました。\n製品CDを正しくセットし、もう一度実行して下さい";

// Every failed check reports through this one box, and the text is converted to Shift-JIS before
// it is shown.
void report_start_failure() { error_box(utf8_to_sjis(start_failed)); }

void leave_full_screen()
{
    // Without an installed host there is no window to leave, so nothing happens.
    if (host_installed())
        to_window();
}

bool same_name(const std::string& a, const std::string& b)
{
    // Compares byte by byte and ignores ASCII case, so ".HLP" matches ".hlp". Each byte is cast to
    // unsigned char first, because std::tolower takes no negative value other than EOF, and
    // Shift-JIS bytes lie above 0x7F.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool has_drive(std::string_view path)
{
    // A letter followed by a colon, as in "C:" or "d:MANUAL". The cast keeps bytes above 0x7F
    // valid for std::isalpha.
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool is_rooted(std::string_view path) { return has_drive(path) || path.starts_with('/') || path.starts_with('\\'); }

int finish(ProcessId process, bool wait)
{
    // A process id of 0 is taken as a failed start and gives 0, and no box is shown here.
    if (process == 0)
        return 0;
    if (!wait) {
        // Without waiting, the process is let go and counts as started.
        process_detach(process);
        return 1;
    }
    int exit_code = 0;
    // Polls until the process ends and calls the pump between polls. The exit code is read but not
    // used, so any ending gives 1.
    while (!process_wait(process, 10, exit_code))
        if (wait_pump)
            wait_pump();
    return 1;
}

int open_document(std::string_view path, bool wait)
{
    const fs::path file = program_host_path(path);
    // The file must open for reading before anything else happens. Otherwise the failure is
    // reported and the window stays in full screen.
    if (!std::ifstream(file, std::ios::binary)) {
        report_start_failure();
        return 0;
    }
    leave_full_screen();
    return finish(shell_open(file), wait);
}

// The program and its arguments of a command line.
void split_command(std::string_view command, std::string& program, std::vector<std::string>& arguments)
{
    // Without a leading quote, the whole command is the program, spaces included, and there are no
    // arguments.
    if (!command.starts_with('"')) {
        program = std::string(command);
        return;
    }
    const size_t close = command.find('"', 1);
    // Example: "\"my app.exe\" -a  b" gives the program "my app.exe" and the arguments "-a" and
    // "b". Words are split on spaces and tabs, and runs of them are skipped. With no closing
    // quote, everything after the opening quote is the program and no arguments follow.
    program = std::string(command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    std::string_view rest = close == std::string_view::npos ? std::string_view() : command.substr(close + 1);
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const size_t end = rest.find_first_of(" \t");
        arguments.emplace_back(rest.substr(0, end));
        // For the last word, end is npos, so the rest is dropped whole and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
}

int start_in(std::string_view folder, std::string_view command, bool wait)
{
    // Trailing separators are cut, so "GAME\" and "GAME" both lead to "GAME\setup.exe" below
    // rather than "GAME\\setup.exe".
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.remove_suffix(1);
    const fs::path where = program_host_path(folder);
    std::error_code error;
    // An empty host path is checked as the current folder.
    if (!fs::is_directory(where.empty() ? "." : where, error)) {
        report_start_failure();
        return 0;
    }
    std::string program;
    std::vector<std::string> arguments;
    split_command(command, program, arguments);
    // The program is found from the folder it runs in; a bare name that is
    // not there is looked up on the PATH.
    fs::path resolved =
        program_host_path(is_rooted(program) || folder.empty() ? program : std::string(folder) + "\\" + program);
    // Example: folder "C:\GAME" and program "setup.exe" give "C:\GAME\setup.exe", which
    // program_host_path turns into "GAME/setup.exe" or the name found on disk. A rooted program,
    // or one with an empty folder, is used as written. A file that is found is made absolute
    // against the engine's current folder, where it was found, because the process is given
    // `where` as its folder.
    if (fs::exists(resolved, error))
        resolved = fs::absolute(resolved);
    else if (program.find_first_of("\\/") == std::string::npos)
        resolved = program;
    leave_full_screen();
    return finish(process_start(resolved, arguments, where), wait);
}

std::string folder_setting(const char* name)
{
    std::string folder;
    // A missing setting gives "C:\", whose drive program_host_path later strips.
    settings_get_string(name, "C:\\", folder);
    // A separator is added when it is missing, so "D:" becomes "D:\" and an empty value becomes
    // "\". This lets joined concatenate without checking.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

std::string joined(const std::string& folder, std::string_view path) { return folder + std::string(path); }

}  // namespace

fs::path program_host_path(std::string_view path)
{
    // Example: "C:\MANUAL\INDEX.HTM" loses "C:" and the leading "\" and becomes "MANUAL\INDEX.HTM"
    // before the lookup.
    if (has_drive(path)) {
        // The drive is the game folder.
        path.remove_prefix(2);
        while (path.starts_with('\\') || path.starts_with('/'))
            path.remove_prefix(1);
    }
    const std::string found = disk_path_find(path);
    // When disk_path_find finds nothing, the name is kept as written with "/" separators, so a
    // path that does not exist still reaches the callers' own checks.
    if (!found.empty())
        return found;
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

int exec_program(std::string_view path) { return open_document(path, false); }
int exec_program_wait(std::string_view path) { return open_document(path, true); }
int exec_program_in(std::string_view folder, std::string_view command) { return start_in(folder, command, false); }
int exec_program_in_wait(std::string_view folder, std::string_view command) { return start_in(folder, command, true); }

std::string program_disc_folder() { return folder_setting("CDROM"); }
std::string program_save_folder() { return folder_setting("SaveDir"); }

// Example: with CDROM set to "D:\", "SETUP\A.EXE" becomes "D:\SETUP\A.EXE" and is otherwise
// handled by exec_program as given.
int exec_program_cd(std::string_view path) { return exec_program(joined(program_disc_folder(), path)); }
int exec_program_cd_wait(std::string_view path) { return exec_program_wait(joined(program_disc_folder(), path)); }
int exec_program_cd_in(std::string_view folder, std::string_view command)
{
    return exec_program_in(joined(program_disc_folder(), folder), command);
}
int exec_program_cd_in_wait(std::string_view folder, std::string_view command)
{
    return exec_program_in_wait(joined(program_disc_folder(), folder), command);
}
int exec_program_save(std::string_view path) { return exec_program(joined(program_save_folder(), path)); }
int exec_program_save_wait(std::string_view path) { return exec_program_wait(joined(program_save_folder(), path)); }
int exec_program_save_in(std::string_view folder, std::string_view command)
{
    return exec_program_in(joined(program_save_folder(), folder), command);
}
int exec_program_save_in_wait(std::string_view folder, std::string_view command)
{
    return exec_program_in_wait(joined(program_save_folder(), folder), command);
}

void help_open(std::string_view help_name)
{
    const size_t dot = help_name.rfind('.');
    const size_t slash = help_name.find_last_of("\\/");
    // Without an extension nothing opens: "HELP" has no dot, and "DOC.V2\HELP" has its last dot
    // before the last separator.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return;
    if (same_name(std::string(help_name.substr(dot)), ".hlp")) {
        // No help viewer of its own here: the desktop's program for the file.
        const fs::path file = program_host_path(help_name);
        leave_full_screen();
        // The result of the start is dropped, since help_open returns nothing.
        finish(shell_open(file), false);
        return;
    }
    // Other extensions go through exec_program, with its readability check and failure box.
    exec_program(help_name);
}

void exec_set_wait_pump(void (*pump)()) { wait_pump = pump; }

}  // namespace r72
