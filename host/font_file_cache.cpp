/*
 * Saves and restores the font lookup answers as line-based text. The text is a header line, one
 * environment line, then watch lines (a stamp and a path) and answer lines (a question, a face
 * index and a path), with fields split by tabs. Parsing rejects the whole text on any malformed
 * line, so a damaged file is simply not used. font_cache_current compares the saved environment
 * and every saved stamp with the present ones, and the watch functions add stamps taken now.
 */
#include "host/font_file_cache.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace r72 {

namespace {

// Text not starting with exactly this line is rejected, so a file in another layout is never half
// read.
constexpr std::string_view header = "r72 font files 1\n";

// Paths and questions are kept one a line, fields split by tabs.
bool plain(std::string_view text) { return text.find_first_of("\t\n") == std::string_view::npos; }

// Takes the text up to the next tab and removes it and the tab from line; the last field takes the
// rest, so a path keeps its spaces.
std::string_view next_field(std::string_view& line)
{
    const size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return field;
}

template <class Number>
bool number_of(std::string_view text, Number& value)
{
    // The whole text must parse without error and be non-empty: "12x", "" and out-of-range values
    // fail, and unsigned fields reject a sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string stamp_text(const std::optional<FileStamp>& stamp)
{
    if (!stamp)
        return "-";
    // Space-separated device, inode, size, modified and changed nanoseconds, then d, f or o: a
    // folder might give "2049 17 4096 0 0 d".
    return std::to_string(stamp->device) + ' ' + std::to_string(stamp->inode) + ' ' + std::to_string(stamp->size) +
           ' ' + std::to_string(stamp->modified_ns) + ' ' + std::to_string(stamp->changed_ns) + ' ' +
           (stamp->folder ? 'd' : stamp->regular ? 'f' : 'o');
}

bool parse_stamp(std::string_view text, std::optional<FileStamp>& stamp)
{
    if (text == "-") {
        stamp.reset();
        return true;
    }
    FileStamp parsed;
    // Exactly six parts: fewer leave empty parts that fail the number checks, and more leave text
    // over, which is rejected below.
    std::string_view parts[6];
    for (std::string_view& part : parts) {
        const size_t space = text.find(' ');
        part = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    if (!text.empty() || !number_of(parts[0], parsed.device) || !number_of(parts[1], parsed.inode) ||
        !number_of(parts[2], parsed.size) || !number_of(parts[3], parsed.modified_ns) ||
        !number_of(parts[4], parsed.changed_ns) || parts[5].size() != 1)
        return false;
    parsed.folder = parts[5] == "d";
    parsed.regular = parts[5] == "f";
    // Any kind letter other than d, f or o rejects the stamp; o stands for a path that is neither
    // folder nor regular file.
    if (!parsed.folder && !parsed.regular && parts[5] != "o")
        return false;
    stamp = parsed;
    return true;
}

}  // namespace

std::string font_cache_format(const FontFileCache& cache)
{
    std::string text(header);
    text += "environment\t" + cache.environment + '\n';
    // Entries containing a tab or newline are left out, since they would break the line format;
    // such a path is then not compared when the file is read back.
    for (const auto& [path, stamp] : cache.watched)
        if (plain(path))
            text += "watch\t" + stamp_text(stamp) + '\t' + path + '\n';
    for (const auto& [question, file] : cache.answers)
        if (plain(question) && plain(file.path))
            text += "answer\t" + question + '\t' + std::to_string(file.index) + '\t' + file.path + '\n';
    return text;
}

std::optional<FontFileCache> font_cache_parse(std::string_view text)
{
    if (!text.starts_with(header))
        return std::nullopt;
    text.remove_prefix(header.size());
    FontFileCache cache;
    bool have_environment = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;  // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::string_view kind = next_field(line);
        // A second environment line falls through to the last branch and rejects the text.
        if (kind == "environment" && !have_environment) {
            cache.environment = line;
            have_environment = true;
        } else if (kind == "watch") {
            std::optional<FileStamp> stamp;
            // The path is the rest of the line after the stamp field; it must not be empty.
            if (!parse_stamp(next_field(line), stamp) || line.empty() || !plain(line))
                return std::nullopt;
            // A repeated path keeps the last stamp read.
            cache.watched[std::string(line)] = stamp;
        } else if (kind == "answer") {
            const std::string_view question = next_field(line);
            FontFile file;
            // A negative face index rejects the text; the question field itself may be empty.
            if (!number_of(next_field(line), file.index) || file.index < 0 || !plain(line))
                return std::nullopt;
            file.path = line;
            cache.answers[std::string(question)] = file;
        } else {
            return std::nullopt;
        }
    }
    // Text with only the header, or with no environment line, is rejected, so a parsed cache
    // always has an environment to compare.
    if (!have_environment)
        return std::nullopt;
    return cache;
}

std::string font_cache_environment()
{
    // Where fontconfig finds its configuration, the folders its "xdg" and
    // "~" paths stand for, and the locale that orders languages.
    static const char* const names[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
                                        "HOME",            "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                        "XDG_CACHE_HOME",  "LANG",            "LC_ALL",
                                        "LC_CTYPE",        "FC_LANG"};
    // Each variable gives name=value and a semicolon, and an unset one gives only the semicolon,
    // so positions stay fixed: with only HOME=/h set, the text is ";;;HOME=/h;" and seven more
    // semicolons. A value containing a tab or newline counts as unset.
    std::string text;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && plain(value))
            text += std::string(name) + '=' + value;
        text += ';';
    }
    return text;
}

bool font_cache_current(const FontFileCache& cache)
{
    // The environment is compared before any path is stamped, since that is cheaper.
    if (cache.environment != font_cache_environment())
        return false;
    for (const auto& [path, stamp] : cache.watched)
        if (file_stamp(path) != stamp)
            return false;
    return true;
}

void font_cache_watch(FontFileCache& cache, const std::filesystem::path& path)
{
    // An empty path, such as the parent of a bare file name, is skipped.
    if (!path.empty() && !cache.watched.contains(path.native()))
        cache.watched[path.native()] = file_stamp(path);
}

void font_cache_watch_tree(FontFileCache& cache, const std::filesystem::path& folder)
{
    font_cache_watch(cache, folder);
    // Errors end the walk quietly: a missing or unreadable folder gives only its own stamp, or
    // none, and nothing is thrown.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error))
            font_cache_watch(cache, it->path());
}

std::filesystem::path font_cache_path()
{
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    // Only absolute values are used; a relative XDG_CACHE_HOME falls back to HOME.
    if (cache_home && *cache_home == '/')
        return std::filesystem::path(cache_home) / "r72" / "font-files";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "r72" / "font-files";
    return {};
}

}  // namespace r72
