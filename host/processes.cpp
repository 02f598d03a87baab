/*
 * Starts child processes with posix_spawn and tracks them by pid. shell_open routes a file through
 * xdg-open, or in a headless run only logs it and returns a sentinel that process_wait treats as
 * ended with code 0. process_wait polls waitpid without blocking until its deadline.
 * process_detach hands the pid to a detached thread that blocks in waitpid, so the child is
 * reaped.
 */
#include "host/processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "host/platform.h"

// The process environment, passed unchanged to each spawned child.
extern char** environ;

namespace r72 {

namespace {

// A pid that stands for an opener that was not started (headless runs).
constexpr ProcessId nothing_started = -1;

}  // namespace

ProcessId process_start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder)
{
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers point into words, which stays unchanged until the spawn call returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // A program named without a folder is looked up on the PATH.
    const bool search = program.string().find('/') == std::string::npos;
    const int failed = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure by returning an error number, which is turned here into the 0
    // that means none.
    return failed ? 0 : pid;
}

ProcessId shell_open(const std::filesystem::path& file)
{
    if (host_installed() && host().headless) {
        std::fprintf(stderr, "r72: open %s\n", file.string().c_str());
        return nothing_started;
    }
    return process_start("xdg-open", {file.string()}, {});
}

bool process_wait(ProcessId process, int timeout_ms, int& exit_code)
{
    if (process == nothing_started) {
        exit_code = 0;
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(process, &status, WNOHANG);
        if (done == process || done < 0) {
            // A death by signal maps to 128 plus the signal, so SIGKILL (9) gives 137; a failing
            // waitpid gives -1.
            exit_code = done < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void process_detach(ProcessId process)
{
    // Skips 0 (none), the headless sentinel -1, and any other non-positive id.
    if (process <= 0)
        return;
    std::thread([process] {
        int status = 0;
        waitpid(process, &status, 0);
    }).detach();
}

}  // namespace r72
