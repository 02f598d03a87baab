#include "host/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "host/file_stamp.h"

namespace r72 {

namespace {

long long fail_after = -1;
bool durability = true;

// What a file held when this process last read it.
struct KnownFile {
    bool opened = false;  // false: it did not open
    std::string bytes;
};

StampedCache<KnownFile> known_files;
// Files this process wrote without forcing them to the disk.
std::mutex unforced_mutex;
std::set<std::string> written_unforced;

KnownFile read_known(const std::filesystem::path& path)
{
    KnownFile known;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return known;
    struct stat info {};
    known.opened = ::fstat(fd, &info) == 0;
    known.bytes.resize(known.opened && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    size_t done = 0;
    while (known.opened) {
        if (done == known.bytes.size())
            known.bytes.resize(done + 4096);  // a file that grew while it was read
        const ssize_t got = ::read(fd, known.bytes.data() + done, known.bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            known.opened = false;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    known.bytes.resize(done);
    ::close(fd);
    return known;
}

// True when the file at `path`, whose stamp is `stamp`, is known to hold
// `bytes` as durably as asked.
bool known_to_hold(const std::filesystem::path& path, const std::optional<FileStamp>& stamp, std::string_view bytes,
                   bool durable)
{
    if (!stamp || !stamp->regular)
        return false;
    const auto known = known_files.get(path, *stamp, read_known);
    if (!known->opened || known->bytes != bytes)
        return false;
    const std::lock_guard lock(unforced_mutex);
    return !durable || !written_unforced.contains(path.native());
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void sync_folder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void atomic_file_set_durability(bool on) { durability = on; }

bool atomic_file_write(const std::filesystem::path& path, std::string_view bytes, bool durable)
{
    durable = durable && durability;
    // A write that would leave the file as it is is not made: 16 of the 59
    // writes of the sample game's play-through, each a new file and a
    // rename (~2% of its processor time). The file's stamp tells whether
    // the bytes kept are still what it holds.
    if (fail_after < 0 && known_to_hold(path, file_stamp(path), bytes, durable))
        return true;
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    if (fail_after >= 0 && static_cast<size_t>(fail_after) < bytes.size())
        write_all(fd, bytes.substr(0, static_cast<size_t>(fail_after)));  // then the disk is full
    else
        ok = write_all(fd, bytes) && ::fchmod(fd, 0644) == 0;
    if (ok && durable)
        ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (durable)
        sync_folder(folder);
    // What was written is not kept: a change made right after it, within
    // the same tick of the file system's clock, could keep its stamp. The
    // next use reads the file once.
    const std::lock_guard lock(unforced_mutex);
    if (!durable)
        written_unforced.insert(path.native());
    else
        written_unforced.erase(path.native());
    return true;
}

bool atomic_file_read(const std::filesystem::path& path, std::string& bytes)
{
    const std::optional<FileStamp> stamp = file_stamp(path);
    if (!stamp || stamp->folder)
        return false;
    const auto known = known_files.get(path, *stamp, read_known);
    if (!known->opened)
        return false;
    bytes = known->bytes;
    return true;
}

void atomic_file_forget() { known_files.clear(); }

void atomic_file_remove_stale(const std::filesystem::path& folder, bool (*own)(std::string_view name))
{
    constexpr size_t suffix = 7;  // ".XXXXXX" of mkostemp
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (file.size() < 2 + suffix || file[0] != '.' || file[file.size() - suffix] != '.')
            continue;
        const std::string_view tail = std::string_view(file).substr(file.size() - suffix + 1);
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const std::string_view name = std::string_view(file).substr(1, file.size() - 1 - suffix);
        if (!name.empty() && own(name) && entry.is_regular_file(error))
            std::filesystem::remove(entry.path(), error);
    }
}

void atomic_file_fail_after(long long bytes) { fail_after = bytes; }

}  // namespace r72
