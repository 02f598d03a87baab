// What a file or folder looks like on disk, cheaply: enough to tell that it
// changed since it was last read, without reading it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace r72 {

// The identity and the times of a file: a file replaced by another (a new
// inode), rewritten in place (its times or size) or a folder that gained or
// lost an entry (its modification time) gives another stamp.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;
    bool regular = false;
    bool folder = false;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of `path` (symbolic links followed); none when it does not exist.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// The file system's clock, read before a file is read: what a change made
// after that moment is stamped with at the least.
int64_t file_clock_now();

// True when every change made after `clock` (read before the contents were
// read) must give another stamp than `stamp`: the file system's clock had
// moved past the stamp's times. A file system that keeps whole seconds
// (nanoseconds 0) needs two seconds.
bool stamp_settled(const FileStamp& stamp, int64_t clock);

// True when `path` is a regular file that this process may read.
bool file_readable(const std::filesystem::path& path);

// A file open for reading at any position, for as long as anyone holds it:
// an archive stays open across the members read from it.
class ReadOnlyFile {
public:
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens a regular file; null when it does not open or is not regular.
    static std::shared_ptr<ReadOnlyFile> open(const std::filesystem::path& path);

    // Reads up to `size` bytes at `offset` (fewer at the end of the file).
    // Positioned: readers on other threads do not disturb each other.
    size_t read_at(int64_t offset, void* buffer, size_t size) const;
    // The stamp the file had when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    int64_t size() const { return stamp_.size; }

private:
    ReadOnlyFile(int descriptor, const FileStamp& stamp) : descriptor_(descriptor), stamp_(stamp) {}
    int descriptor_;
    FileStamp stamp_;
};

// Values made from files or folders (their contents parsed, their listings
// indexed), kept while the file's stamp stays. A value made while its
// stamp was not settled is made again on its next use. Safe across threads.
template <class Value>
class StampedCache {
public:
    // The value for `path`, whose stamp the caller just took, made by
    // `make(path)` when it is not kept.
    template <class Make>
    std::shared_ptr<const Value> get(const std::filesystem::path& path, const FileStamp& stamp, const Make& make)
    {
        const std::lock_guard lock(mutex_);
        Entry& entry = entries_[path.native()];
        if (entry.value && entry.settled && entry.stamp == stamp)
            return entry.value;
        const int64_t clock = file_clock_now();
        entry.value = std::make_shared<const Value>(make(path));
        entry.stamp = stamp;
        entry.settled = stamp_settled(stamp, clock);
        return entry.value;
    }

    // True when a value for `path` is kept (whether or not it is current).
    bool contains(const std::filesystem::path& path)
    {
        const std::lock_guard lock(mutex_);
        return entries_.contains(path.native());
    }

    void clear()
    {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        std::shared_ptr<const Value> value;
        FileStamp stamp;
        bool settled = false;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace r72
