// Finding a script's file name on a Linux file system.
//
// The games were made on a case-insensitive file system with `\` between
// folders and Shift-JIS names. A name is first tried exactly as given (one
// look at the disk when it is there). Else each part of it is looked up
// folder by folder: an exact match first, else a directory entry that
// equals it without regard to ASCII case, with the entry's name taken as
// Shift-JIS or as UTF-8 (copies of a game may have either). Folder listings
// are kept, indexed by their folded names, while the folder's stamp stays:
// a name that is missing costs a look at its folder, not a listing (the
// sample game's play-through listed folders 1,095 times, now about 30,
// mostly the save folder after its files were written).
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/file_stamp.h"
#include "host/io_busy.h"
#include "host/sjis.h"
#include "resource/file_layer.h"
#include "resource/file_name.h"

namespace r72 {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> name_parts(std::string_view name)
{
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < name.size(); ++i) {
        if (sjis_double_at(name, i)) {
            part += name.substr(i, 2);
            ++i;
        } else if (name[i] == '\\' || name[i] == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += name[i];
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

std::string ascii_lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

// A folder's entries in listing order, indexed by name as it is, folded as
// ASCII and folded as Shift-JIS (the first entry of each form).
class FolderIndex {
public:
    explicit FolderIndex(const fs::path& folder)
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const size_t at = names_.size();
            exact_.try_emplace(name, at);
            ascii_.try_emplace(ascii_lower(name), at);
            sjis_.try_emplace(sjis_lower(name), at);
            names_.push_back(name);
        }
    }

    // The entry that stands for `part`: the same name, else the first entry
    // whose name folds as `part` does in one of its spellings.
    const std::string* find(const std::string& part) const
    {
        if (const auto hit = exact_.find(part); hit != exact_.end()) return &names_[hit->second];
        size_t first = names_.size();
        auto take = [&](const std::unordered_map<std::string, size_t>& index, const std::string& key) {
            if (const auto hit = index.find(key); hit != index.end()) first = std::min(first, hit->second);
        };
        take(ascii_, ascii_lower(sjis_to_utf8(part)));
        take(ascii_, ascii_lower(part));
        take(sjis_, sjis_lower(part));
        return first < names_.size() ? &names_[first] : nullptr;
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, size_t> exact_, ascii_, sjis_;
};

StampedCache<FolderIndex> folder_indexes;

fs::path join(const fs::path& folder, const std::string& part)
{
    return folder.empty() ? fs::path(part) : folder / part;
}

fs::path on_disk(const fs::path& folder)
{
    return folder.empty() ? fs::path(".") : folder;
}

bool dot_part(const std::string& part)
{
    return part == "." || part == "..";
}

// The entry of `folder` that stands for `part`, or empty. `stamp` is the
// folder's, when the caller has it.
fs::path find_entry(const fs::path& folder, const std::string& part, std::optional<FileStamp> stamp = std::nullopt)
{
    if (!stamp) stamp = file_stamp(on_disk(folder));
    if (!stamp || !stamp->folder) return {};
    const auto index = folder_indexes.get(on_disk(folder), *stamp, [](const fs::path& path) { return FolderIndex(path); });
    const std::string* entry = index->find(part);
    return entry ? join(folder, *entry) : fs::path();
}

fs::path start_of(std::string_view name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\') ? fs::path("/") : fs::path();
}

fs::path joined(const fs::path& start, const std::vector<std::string>& parts, size_t count)
{
    fs::path path = start;
    for (size_t i = 0; i < count; ++i) path = join(path, parts[i]);
    return path;
}

// The entry for the last part, from the listing of the folder above it,
// when that listing is kept: one look at the folder answers, also for a
// name that is not there. False when the listing is not kept or the folder
// is not there as given.
bool find_in_kept_listing(std::string_view name, const std::vector<std::string>& parts, fs::path& found)
{
    if (parts.empty() || dot_part(parts.back())) return false;
    const fs::path folder = joined(start_of(name), parts, parts.size() - 1);
    if (!folder_indexes.contains(on_disk(folder))) return false;
    const std::optional<FileStamp> stamp = file_stamp(on_disk(folder));
    if (!stamp) return false;
    found = find_entry(folder, parts.back(), stamp);
    return true;
}

// The name as given (unless the caller has just tried it), then the
// deepest of its folders that is there as given: the parts below it are
// looked up in listings.
std::string find_path(std::string_view name, const std::vector<std::string>& parts, bool whole_tried)
{
    if (parts.empty()) return {};
    const fs::path start = start_of(name);
    size_t known = whole_tried ? parts.size() - 1 : parts.size();
    std::optional<FileStamp> stamp;
    while (!(stamp = file_stamp(on_disk(joined(start, parts, known)))) && known > 0) --known;
    if (!stamp) return {};
    fs::path path = joined(start, parts, known);
    for (size_t i = known; i < parts.size(); ++i) {
        if (dot_part(parts[i])) {
            path = join(path, parts[i]);
            stamp.reset();
            continue;
        }
        path = find_entry(path, parts[i], stamp);
        if (path.empty()) return {};
        stamp.reset();
    }
    return path.string();
}

}  // namespace

std::string disk_path_find(std::string_view name)
{
    const std::vector<std::string> parts = name_parts(name);
    IoBusy busy;
    if (fs::path found; find_in_kept_listing(name, parts, found)) return found.string();
    return find_path(name, parts, false);
}

bool disk_file_readable(const std::string& host_path)
{
    if (host_path.empty()) return false;
    IoBusy busy;
    return file_readable(host_path);
}

std::shared_ptr<ReadOnlyFile> disk_file_open(std::string_view name, std::string* path)
{
    const std::vector<std::string> parts = name_parts(name);
    if (parts.empty()) return nullptr;
    IoBusy busy;
    // A kept listing answers at once, also that the file is not there
    // (most lookups of the save folder and of the game's folder); else an
    // open of the name as given answers most lookups.
    if (fs::path listed; find_in_kept_listing(name, parts, listed)) {
        if (listed.empty()) return nullptr;
        std::shared_ptr<ReadOnlyFile> file = ReadOnlyFile::open(listed);
        if (file && path) *path = listed.string();
        return file;
    }
    const fs::path exact = joined(start_of(name), parts, parts.size());
    std::shared_ptr<ReadOnlyFile> file = ReadOnlyFile::open(exact);
    std::string found = exact.string();
    if (!file) {
        found = find_path(name, parts, true);
        if (found.empty() || found == exact.string()) return nullptr;
        file = ReadOnlyFile::open(found);
    }
    if (file && path) *path = std::move(found);
    return file;
}

std::string disk_path_for_writing(std::string_view name)
{
    std::vector<std::string> parts = name_parts(name);
    if (parts.empty()) return std::string(name);
    const std::string last = parts.back();
    parts.pop_back();
    IoBusy busy;
    fs::path path = start_of(name);
    bool found = true;
    for (const std::string& part : parts) {
        fs::path next = found && !dot_part(part) ? find_entry(path, part) : fs::path();
        found = !next.empty();
        path = found ? next : join(path, valid_utf8(part) ? part : sjis_to_utf8(part));
    }
    if (found) {
        const fs::path existing = find_entry(path, last);
        if (!existing.empty()) return existing.string();
    }
    return join(path, valid_utf8(last) ? last : sjis_to_utf8(last)).string();
}

void disk_path_forget()
{
    folder_indexes.clear();
}

}  // namespace r72
