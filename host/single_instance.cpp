#include "host/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace r72 {

namespace {

// FNV-1a: stable across builds, so two versions of the engine agree on
// the lock of a folder.
uint64_t name_hash(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::filesystem::path single_instance_lock_path(const std::filesystem::path& game_dir)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(game_dir, error);
    if (error)
        canonical = std::filesystem::absolute(game_dir);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder = runtime && *runtime == '/' ? std::filesystem::path(runtime)
                                                              : std::filesystem::temp_directory_path();
    char name[64];
    std::snprintf(name, sizeof name, "r72-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(name_hash(canonical.string())));
    return folder / name;
}

bool single_instance_acquire(const std::filesystem::path& game_dir)
{
    const std::string path = single_instance_lock_path(game_dir).string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // no place for a lock: run rather than refuse
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The descriptor stays open: the lock lasts as long as the process.
    return true;
}

}  // namespace r72
