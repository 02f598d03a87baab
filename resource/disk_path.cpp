// Finding a script's file name on a Linux file system.
//
// The games were made on a case-insensitive file system with `\` between
// folders and Shift-JIS names. Here each part of a name is looked up
// folder by folder: an exact match first, else a directory entry that
// equals it without regard to ASCII case, with the entry's name taken as
// Shift-JIS or as UTF-8 (copies of a game may have either).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// The ways a wanted name may be spelled on disk, folded for comparison.
struct WantedName {
    explicit WantedName(const std::string& name)
        : sjis(sjis_lower(name)), utf8(ascii_lower(sjis_to_utf8(name))), as_is(ascii_lower(name))
    {
    }
    bool matches(const std::string& on_disk) const
    {
        const std::string folded = ascii_lower(on_disk);
        return folded == utf8 || folded == as_is || sjis_lower(on_disk) == sjis;
    }
    std::string sjis, utf8, as_is;
};

fs::path join(const fs::path& folder, const std::string& part)
{
    return folder.empty() ? fs::path(part) : folder / part;
}

// The entry of `folder` that stands for `part`, or empty.
fs::path find_entry(const fs::path& folder, const std::string& part)
{
    std::error_code error;
    const fs::path exact = join(folder, part);
    if (fs::exists(exact, error)) return exact;
    const WantedName wanted(part);
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error)) {
        const std::string on_disk = entry.path().filename().string();
        if (wanted.matches(on_disk)) return join(folder, on_disk);
    }
    return {};
}

fs::path start_of(std::string_view name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\') ? fs::path("/") : fs::path();
}

}  // namespace

std::string disk_path_find(std::string_view name)
{
    const std::vector<std::string> parts = name_parts(name);
    if (parts.empty()) return {};
    fs::path path = start_of(name);
    for (const std::string& part : parts) {
        if (part == "." || part == "..") {
            path = join(path, part);
            continue;
        }
        path = find_entry(path, part);
        if (path.empty()) return {};
    }
    return path.string();
}

bool disk_file_readable(const std::string& host_path)
{
    std::error_code error;
    if (host_path.empty() || !fs::is_regular_file(host_path, error)) return false;
    IoBusy busy;
    std::FILE* file = std::fopen(host_path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

std::string disk_path_for_writing(std::string_view name)
{
    std::vector<std::string> parts = name_parts(name);
    if (parts.empty()) return std::string(name);
    const std::string last = parts.back();
    parts.pop_back();
    fs::path path = start_of(name);
    bool found = true;
    for (const std::string& part : parts) {
        fs::path next = found && part != "." && part != ".." ? find_entry(path, part) : fs::path();
        found = !next.empty();
        path = found ? next : join(path, valid_utf8(part) ? part : sjis_to_utf8(part));
    }
    if (found) {
        const fs::path existing = find_entry(path, last);
        if (!existing.empty()) return existing.string();
    }
    return join(path, valid_utf8(last) ? last : sjis_to_utf8(last)).string();
}

}  // namespace r72
