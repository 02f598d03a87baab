// The font files found before, kept in a small file of the XDG cache folder
// so that a run whose faces are all known never starts fontconfig (its
// configuration and caches cost more than the rest of the start-up).
//
// Each answer is kept with the stamps of everything that could change it:
// fontconfig's configuration files and folders, its cache folders, every
// font folder (a font added or removed changes its folder's stamp), the
// font files answered and the environment fontconfig reads. The answers
// hold while every stamp is the same.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_stamp.h"
#include "host/font_files.h"

namespace r72 {

struct FontFileCache {
    std::string environment;  // the variables fontconfig reads, as font_cache_environment gives them
    // Each watched path with its stamp (none: the path did not exist).
    std::map<std::string, std::optional<FileStamp>> watched;
    // The file answered for each question (an empty path: none was found).
    std::map<std::string, FontFile> answers;
};

// The text of the cache file.
std::string font_cache_format(const FontFileCache& cache);
// The cache of a file's text; none when the text is not one that
// font_cache_format writes.
std::optional<FontFileCache> font_cache_parse(std::string_view text);

// The environment variables that steer fontconfig's configuration and
// matching, in one string.
std::string font_cache_environment();
// True when the environment is the same and every watched path still has
// its stamp.
bool font_cache_current(const FontFileCache& cache);
// Stamps `path` into the watched set (once; a path already watched keeps
// its first stamp).
void font_cache_watch(FontFileCache& cache, const std::filesystem::path& path);
// Stamps `folder` and every folder below it.
void font_cache_watch_tree(FontFileCache& cache, const std::filesystem::path& folder);

// $XDG_CACHE_HOME/r72/font-files, else ~/.cache/r72/font-files; empty
// when neither is known.
std::filesystem::path font_cache_path();

}  // namespace r72
