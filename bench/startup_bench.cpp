// What a start of the engine costs in processor time, as a program of its
// own: `r72 --version` (the dynamic loading of the binary and its
// libraries), and a headless start of the sample game run to 1 ms of game
// time (the subsystems' start-up too; the run ends on its time limit, with
// code 124). cpu_ms is the engine's user and
// system time per start, the shell's not counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace r72::test;

// Runs the engine with `arguments`; its processor time in seconds, or a
// negative number when it did not end with `expected_code`.
double run_engine(std::vector<std::string> arguments, int expected_code)
{
    arguments.insert(arguments.begin(), engine_path());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expected_code)
        return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_EngineStart(benchmark::State& state)
{
    const bool game = state.range(0) != 0;
    TempFolder folder("startup_bench");
    std::vector<std::string> arguments{"--version"};
    if (game)
        arguments = {"--headless", "--max-ms", "1", "--save-dir", (folder / "save").string(), "--config-dir",
                     (folder / "config").string(), (fs::path(R72_BINARY_DIR) / "games/sample").string()};
    double cpu = 0;
    for (auto _ : state) {
        const double used = run_engine(arguments, game ? 124 : 0);
        if (used < 0) {
            state.SkipWithError("the engine failed (is it built?)");
            return;
        }
        cpu += used;
    }
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.SetLabel(game ? "headless start of the sample game" : "--version");
}
BENCHMARK(BM_EngineStart)->Arg(0)->Arg(1)->ArgName("game")->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
