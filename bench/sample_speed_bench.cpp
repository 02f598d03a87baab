// The sample game's play-through (the input of its end-to-end test) run
// headless by the engine, as a program of its own, against real time:
// times_real_time is game seconds on the virtual clock per wall-clock
// second, cpu_times_real_time per second of processor time of the engine's
// threads together (which other work on a shared machine disturbs less).
// The aim is 500 or more. A plain headless run has nobody to hear it; the
// "heard" run dumps its sound, so every voice is mixed and the music
// synthesised in full.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "tests/e2e/sample_play.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace r72::test;

double child_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One play-through in a fresh copy of the built game; with `heard`, the
// sound dump's length gives the game seconds the run took.
bool play_through(bool heard, double& game_seconds)
{
    TempFolder folder("sample_speed");
    fs::copy(fs::path(R72_BINARY_DIR) / "games/sample", folder / "game", fs::copy_options::recursive);
    write_file(folder / "play.txt", play_input());
    const std::string audio = (folder / "audio.wav").string();
    const ProgramResult result = run_program(
        shell_quote(engine_path()) + " --headless --save-dir " + shell_quote((folder / "save").string()) +
        " --config-dir " + shell_quote((folder / "config").string()) + " --input " +
        shell_quote((folder / "play.txt").string()) + (heard ? " --dump-audio " + shell_quote(audio) : "") + " " +
        shell_quote((folder / "game").string()));
    if (result.exit_code != 0)
        return false;
    if (heard)
        game_seconds = static_cast<double>(fs::file_size(audio) - 44) / 4 / 44100;
    return true;
}

// The virtual length of the play-through, from one heard run.
double play_through_seconds()
{
    static const double seconds = [] {
        double measured = 0;
        return play_through(true, measured) ? measured : 0.0;
    }();
    return seconds;
}

void BM_SamplePlayThrough(benchmark::State& state)
{
    const bool heard = state.range(0) != 0;
    const double game_seconds = play_through_seconds();
    if (game_seconds <= 0) {
        state.SkipWithError("the play-through did not run (is the sample game built?)");
        return;
    }
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu_before = child_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        double ignored = 0;
        if (!play_through(heard, ignored)) {
            state.SkipWithError("the engine failed");
            return;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += child_cpu_seconds() - cpu_before;
    }
    const double played = game_seconds * static_cast<double>(state.iterations());
    state.counters["game_seconds"] = game_seconds;
    state.counters["times_real_time"] = played / wall;
    state.counters["cpu_times_real_time"] = played / cpu;
    state.SetLabel(heard ? "heard (--dump-audio)" : "headless, unheard");
}
BENCHMARK(BM_SamplePlayThrough)->Arg(0)->Arg(1)->ArgName("heard")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
