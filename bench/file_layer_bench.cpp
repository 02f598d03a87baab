// Opening game files through the file layer as a play-through does: each
// name is looked for in the save folder, loose in the game's folder, then
// in the registered archive. A member opened and read whole, and a name
// found nowhere, are reported against opening, reading and closing the
// same bytes as a loose file with stdio in the same run (vs_stdio = stdio
// time / layer time, processor time, which a shared machine disturbs less;
// 1 means the layer's lookups cost nothing beyond the open).
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/file_layer.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace r72;

constexpr int member_count = 64;
constexpr size_t member_size = 2048;

std::string member_name(int i) { return "PIC" + std::to_string(i) + ".EDT"; }

// A game folder with an archive of pictures, a save folder with a few
// files, and one picture also loose for the stdio reference.
struct Game {
    Game()
    {
        std::vector<ArchiveMember> members;
        for (int i = 0; i < member_count; ++i)
            members.push_back({member_name(i), std::vector<uint8_t>(member_size, static_cast<uint8_t>(i))});
        std::vector<uint8_t> archive;
        std::string error;
        archive_build(ArchiveLayout::ac, members, archive, error);
        test::write_file(folder / "R72SYS.PAK", std::string(archive.begin(), archive.end()));
        for (const char* name : {"R72CFG.SAW", "GAME01.SAV", "GAME98.SAW"})
            test::write_file(folder / "save" / name, std::string(4096, 's'));
        test::write_file(folder / "loose.edt", std::string(member_size, 'l'));
        previous = fs::current_path();
        fs::current_path(folder.path());
        file_layer_reset();
        file_set_save_folder((folder / "save").string());
        file_set_path_override_hook(save_folder_override);
        pak_register("R72SYS.PAK");
    }
    ~Game()
    {
        file_layer_reset();
        fs::current_path(previous);
    }
    test::TempFolder folder{"file_layer_bench"};
    fs::path previous;
};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double stdio_seconds_per_open(int rounds)
{
    std::vector<uint8_t> data(member_size);
    const double start = cpu_seconds();
    for (int i = 0; i < rounds; ++i) {
        std::FILE* file = std::fopen("loose.edt", "rb");
        benchmark::DoNotOptimize(std::fread(data.data(), 1, data.size(), file));
        std::fclose(file);
    }
    return (cpu_seconds() - start) / rounds;
}

void report(benchmark::State& state, double seconds)
{
    const double per_open = seconds / static_cast<double>(state.iterations());
    state.counters["vs_stdio"] = stdio_seconds_per_open(20000) / per_open;
}

void BM_OpenArchiveMember(benchmark::State& state)
{
    Game game;
    std::vector<uint8_t> data;
    int i = 0;
    const double start = cpu_seconds();
    for (auto _ : state) {
        data = file_read_whole(member_name(i++ % member_count));
        benchmark::DoNotOptimize(data.data());
    }
    report(state, cpu_seconds() - start);
}
BENCHMARK(BM_OpenArchiveMember);

void BM_NameFoundNowhere(benchmark::State& state)
{
    Game game;
    const double start = cpu_seconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(file_exists("MISSING.OGG"));
    report(state, cpu_seconds() - start);
}
BENCHMARK(BM_NameFoundNowhere);

}  // namespace
