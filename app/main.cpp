// The engine binary: reads the command line, picks the backend, moves into
// the game folder and runs the engine.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/engine_main.h"
#include "audio/mixer.h"
#include "engine/state_dump.h"
#include "host/atomic_file.h"
#include "host/bmp_file.h"
#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/memory.h"
#include "host/options.h"
#include "host/platform.h"
#include "host/single_instance.h"
#include "host/window_platform.h"

namespace fs = std::filesystem;

namespace {

std::string dump_screen_path;
std::string dump_state_path;

void write_screen_dump()
{
    const r72::FrameView frame = r72::host().window->last_frame();
    std::string error;
    if (!frame.pixels)
        std::fprintf(stderr, "r72: --dump-screen: nothing was shown; %s was not written\n", dump_screen_path.c_str());
    else if (!r72::bmp_write(dump_screen_path, frame, error))
        std::fprintf(stderr, "r72: --dump-screen: %s\n", error.c_str());
}

void write_state_dump()
{
    std::string error;
    if (!r72::state_dump_write(dump_state_path, error))
        std::fprintf(stderr, "r72: --dump-state: %s\n", error.c_str());
}

// The bundled sample game: beside the binary in a build tree, or under
// share/ in an installed tree.
fs::path sample_game_dir()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    const fs::path base = error ? fs::current_path() : exe.parent_path();
    for (const fs::path& candidate : {base / "games" / "sample", base / ".." / "share" / "r72" / "games" / "sample"})
        if (fs::is_directory(candidate))
            return candidate;
    return base / "games" / "sample";
}

// Dump paths are taken relative to where r72 was started, not to the game.
std::string absolute(const std::string& path) { return path.empty() ? path : fs::absolute(path).string(); }

}  // namespace

int main(int argc, char** argv)
{
    r72::mem_keep_freed_pages();
    r72::Options options;
    std::string error;
    if (!r72::options_parse(argc, argv, options, error)) {
        std::fprintf(stderr, "r72: %s\nTry 'r72 --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(r72::options_usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("r72 %s\n", R72_VERSION);
        return 0;
    }

    options.input_file = absolute(options.input_file);
    options.record_file = absolute(options.record_file);
    options.save_dir = absolute(options.save_dir);
    options.config_dir = absolute(options.config_dir);
    options.data_dir = absolute(options.data_dir);
    options.frames_dir = absolute(options.frames_dir);
    options.dump_audio = absolute(options.dump_audio);
    dump_screen_path = absolute(options.dump_screen);
    dump_state_path = absolute(options.dump_state);

    const fs::path game = options.game_dir.empty() ? sample_game_dir() : fs::path(options.game_dir);
    std::error_code cd_error;
    fs::current_path(game, cd_error);
    if (cd_error) {
        std::fprintf(stderr, "r72: cannot enter the game folder %s: %s\n", game.string().c_str(),
                     cd_error.message().c_str());
        return 1;
    }

    // A second engine on the same game ends at once, silently. (There is no
    // companion program to notify on this system.)
    if (!r72::single_instance_acquire(fs::current_path()))
        return 0;

    auto platform = options.headless ? r72::headless_platform_create(options, error)
                                     : r72::window_platform_create(options, error);
    if (!platform) {
        std::fprintf(stderr, "r72: %s\n", error.c_str());
        return 1;
    }
    r72::host_install(std::move(platform));
    // A headless run (a replay, a test) does not wait for the disk at each
    // save: 102 forced writes, ~4% of the sample game's play-through.
    if (options.headless)
        r72::atomic_file_set_durability(false);
    // A headless run with no sound dump and no capture has nobody to hear
    // it: sound and music only keep their times (see Mixer::set_heard).
    if (options.headless && options.dump_audio.empty() && options.capture.empty())
        r72::mixer().set_heard(false);
    // Nor, without a frame, screen or capture dump, anybody to see it: the
    // pictures only the screen would show are left undone (transition
    // steps, copies of presented frames).
    if (options.headless && options.frames_dir.empty() && options.dump_screen.empty() && options.capture.empty())
        r72::host().window->set_seen(false);

    // Registered first, so they run last, after every subsystem ended.
    if (!dump_screen_path.empty())
        r72::AddSystemEnd(write_screen_dump);
    if (!dump_state_path.empty())
        r72::AddSystemEnd(write_state_dump);

    int code = 0;
    try {
        r72::engine_main();
    } catch (const r72::EngineExit& exit) {
        code = exit.code;
    }
    r72::host_install(nullptr);
    return code;
}
