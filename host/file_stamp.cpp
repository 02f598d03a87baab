/*
 * Reads file metadata with stat into FileStamp values and decides, from the file system's clock,
 * when a stamp will catch later changes. ReadOnlyFile holds a descriptor opened read-only and
 * stamps it with fstat on that same descriptor. It reads at explicit positions with pread, so no
 * shared file offset is moved.
 */
#include "host/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace r72 {

namespace {

constexpr int64_t ns_per_second = 1'000'000'000;

// Joins whole seconds and nanoseconds into one count: 5 s and 250 ns give 5000000250.
int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * ns_per_second + time.tv_nsec; }

FileStamp stamp_of(const struct stat& info)
{
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified_ns = nanoseconds(info.st_mtim);
    stamp.changed_ns = nanoseconds(info.st_ctim);
    stamp.regular = S_ISREG(info.st_mode);
    stamp.folder = S_ISDIR(info.st_mode);
    return stamp;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stamp_of(info);
}

int64_t file_clock_now()
{
    // The coarse clock is the one the kernel stamps files with.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

bool stamp_settled(const FileStamp& stamp, int64_t clock)
{
    const int64_t latest = std::max(stamp.modified_ns, stamp.changed_ns);
    // Both times ending on a whole second point to a file system with second resolution, where a
    // change within the same second could keep the stamp.
    const bool whole_seconds = stamp.modified_ns % ns_per_second == 0 && stamp.changed_ns % ns_per_second == 0;
    // Modified and changed at 10 s (whole) settle once the clock reads 12 s; at 10.5 s, any clock
    // past 10.5 s settles them.
    return whole_seconds ? clock >= latest + 2 * ns_per_second : clock > latest;
}

bool file_readable(const std::filesystem::path& path)
{
    struct stat info {};
    // AT_EACCESS checks with the effective ids, matching what an open by this process is allowed.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

ReadOnlyFile::~ReadOnlyFile() { ::close(descriptor_); }

std::shared_ptr<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    // Stamping through the open descriptor describes the file actually opened, even if the path is
    // replaced meanwhile.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    // Built with new rather than make_shared because the constructor is private.
    return std::shared_ptr<ReadOnlyFile>(new ReadOnlyFile(descriptor, stamp_of(info)));
}

size_t ReadOnlyFile::read_at(int64_t offset, void* buffer, size_t size) const
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, size - done, offset + done);
        // An interrupted read is retried; end of file (0) or any other error stops with the bytes
        // read so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace r72
