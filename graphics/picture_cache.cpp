#include "graphics/picture_cache.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "resource/file_layer.h"

namespace r72 {

namespace {

namespace fs = std::filesystem;

enum class Format { edt, ed8 };

// What identifies the bytes of a file without reading them.
struct FileStamp {
    std::string resolved;
    int32_t member_size = -1;
    uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(std::string_view path)
{
    FileStamp stamp;
    stamp.resolved = file_resolve(path);
    stamp.member_size = file_size();
    std::error_code error;
    stamp.size = fs::file_size(stamp.resolved, error);
    if (error) stamp.size = 0;
    stamp.time = fs::last_write_time(stamp.resolved, error);
    if (error) stamp.time = {};
    return stamp;
}

// A stamp can miss a change: a file written twice within the clock tick of
// its file system keeps its time, and one of the same size its whole stamp.
// A file changed less than this long before its bytes were last seen is
// therefore read again and its bytes compared (by hash) before a hit.
constexpr auto settle_time = std::chrono::seconds(2);

size_t hash_of(const std::vector<uint8_t>& bytes)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct Entry {
    Format format;
    std::string path;
    FileStamp stamp;
    size_t hash = 0;
    fs::file_time_type seen{};  // when the bytes were last read
    std::shared_ptr<const DecodedPicture> picture;
    uint64_t last_use = 0;
};

// Whether the file behind an entry whose stamp still matches may have
// changed unseen, and if so whether its bytes are still the same.
bool still_the_same(Entry& entry, std::string_view path)
{
    if (entry.stamp.time + settle_time < entry.seen) return true;
    const fs::file_time_type now = fs::file_time_type::clock::now();
    if (hash_of(file_read_whole(path)) != entry.hash) return false;
    entry.seen = now;
    return true;
}

struct Cache {
    std::vector<Entry> entries;
    size_t bytes = 0;
    uint64_t clock = 0;
    size_t budget = picture_cache_default_budget;
};

Cache& cache()
{
    static Cache storage;
    return storage;
}

size_t bytes_of(const Entry& entry)
{
    return entry.picture->image.pixels.size();
}

std::shared_ptr<const DecodedPicture> decode(const std::vector<uint8_t>& file, Format format)
{
    auto picture = std::make_shared<DecodedPicture>();
    if (format == Format::edt) {
        picture->header_error = edt_read_header(file, picture->edt);
        if (picture->header_error == PictureError::none) picture->error = edt_decode(file, picture->image);
    } else {
        picture->error = ed8_decode(file, picture->image);
        picture->header_error = ed8_read_header(file, picture->ed8);
    }
    return picture;
}

void remove_entry(Cache& c, std::vector<Entry>::iterator at)
{
    c.bytes -= bytes_of(*at);
    c.entries.erase(at);
}

// Drops the pictures used longest ago until `incoming` more bytes fit.
void make_room(Cache& c, size_t incoming)
{
    while (!c.entries.empty() && c.bytes + incoming > c.budget) {
        auto oldest = std::min_element(c.entries.begin(), c.entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
        remove_entry(c, oldest);
    }
}

std::shared_ptr<const DecodedPicture> decoded(std::string_view path, Format format)
{
    Cache& c = cache();
    FileStamp stamp = stamp_of(path);
    auto found = std::find_if(c.entries.begin(), c.entries.end(),
                              [&](const Entry& e) { return e.format == format && e.path == path; });
    if (found != c.entries.end()) {
        if (found->stamp == stamp && still_the_same(*found, path)) {
            found->last_use = ++c.clock;
            return found->picture;
        }
        remove_entry(c, found);
    }
    const fs::file_time_type seen = fs::file_time_type::clock::now();
    const std::vector<uint8_t> file = file_read_whole(path);
    std::shared_ptr<const DecodedPicture> picture = decode(file, format);
    const size_t bytes = picture->image.pixels.size();
    // A picture larger than the whole budget is drawn but not kept.
    if (bytes > c.budget) return picture;
    make_room(c, bytes);
    c.entries.push_back({format, std::string(path), std::move(stamp), hash_of(file), seen, picture, ++c.clock});
    c.bytes += bytes;
    return picture;
}

}  // namespace

std::shared_ptr<const DecodedPicture> edt_decoded(std::string_view path)
{
    return decoded(path, Format::edt);
}

std::shared_ptr<const DecodedPicture> ed8_decoded(std::string_view path)
{
    return decoded(path, Format::ed8);
}

void picture_cache_clear()
{
    Cache& c = cache();
    c.entries.clear();
    c.bytes = 0;
}

size_t picture_cache_bytes()
{
    return cache().bytes;
}

size_t picture_cache_set_budget(size_t bytes)
{
    return std::exchange(cache().budget, bytes);
}

}  // namespace r72
