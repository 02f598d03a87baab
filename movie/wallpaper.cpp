/*
 * Copies a picture read through the file layer into the wallpaper folder and asks the desktop to
 * show it. wallpaper_set reads the whole source, then deletes every earlier copy of the base name,
 * which comes from the WALLPAPER environment value or a default. Next it writes the bytes as base,
 * a random four-digit number and the source's extension, and calls desktop_wallpaper_set.
 * wallpaper_is_copy spots earlier copies by length, prefix and extension. said_not_set keeps the
 * note about a desktop that could not be set to once per run.
 */
#include "movie/wallpaper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/random.h"
#include "host/boxes.h"
#include "host/desktop_wallpaper.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/environment.h"
#include "resource/file_layer.h"

namespace r72 {

namespace fs = std::filesystem;

namespace {

// Set after the first failed desktop change, so the note on stderr is printed once per run.
bool said_not_set = false;

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The extension of a Shift-JIS name, with its dot ("" without one).
std::string extension_of(std::string_view name)
{
    const size_t dot = name.find_last_of('.');
    // A separator after the last dot means the dot belongs to a folder, so "a.b\\file" has no
    // extension.
    const size_t folder = name.find_last_of("\\/");
    if (dot == std::string_view::npos || (folder != std::string_view::npos && folder > dot))
        return {};
    return std::string(name.substr(dot));
}

bool read_source(std::string_view path_sjis, std::vector<uint8_t>& bytes)
{
    FileStream* stream = file_open_quiet(path_sjis);
    if (!stream)
        return false;
    // A negative size is treated as an empty file.
    bytes.resize(static_cast<size_t>(std::max<int32_t>(0, file_size())));
    // An empty source needs no read and passes, because 0 equals the empty size.
    const size_t got = bytes.empty() ? 0 : file_read(bytes.data(), 1, bytes.size(), stream);
    file_close(stream);
    // A short read counts as a failure to read the source.
    return got == bytes.size();
}

void remove_earlier_copies(const fs::path& folder, const std::string& base)
{
    std::error_code error;
    // With the error overload a missing folder just yields no entries.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && wallpaper_is_copy(entry.path().filename().string(), base))
            fs::remove(entry.path(), error);
}

}  // namespace

fs::path wallpaper_folder() { return host().paths.data_dir / "wallpaper"; }

std::string wallpaper_copy_name(std::string_view base_utf8, int number, std::string_view extension)
{
    char digits[8];
    // Keeps only the last four digits, so 12345 gives "2345".
    std::snprintf(digits, sizeof digits, "%04d", number % 10000);
    return std::string(base_utf8) + digits + std::string(extension);
}

bool wallpaper_is_copy(std::string_view file_name_utf8, std::string_view base_utf8)
{
    // Eight characters past the base: four for the number and four for the extension with its dot.
    // The four middle characters are not checked to be digits.
    if (file_name_utf8.size() != base_utf8.size() + 8 || file_name_utf8.substr(0, base_utf8.size()) != base_utf8)
        return false;
    const std::string ext = lower(file_name_utf8.substr(base_utf8.size() + 4));
    return ext == ".bmp" || ext == ".jpg";
}

int wallpaper_set(std::string_view path_sjis, int tile)
{
    std::vector<uint8_t> bytes;
    if (!read_source(path_sjis, bytes)) {
        // Nothing is written and no earlier copy is removed when the source cannot be read.
        error_box(utf8_to_sjis("壁紙のコピーに失敗しました。\n製品CDを正しくセットし、もう一度実行して下さい"));
        return 1;
    }
    const fs::path folder = wallpaper_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string base = sjis_to_utf8(env_get_string_default("WALLPAPER", utf8_to_sjis("モルベル")));
    // Removal happens before writing, so only the new copy stays in the folder.
    remove_earlier_copies(folder, base);
    // Made unsigned before the modulo, so a negative random value still gives 0 to 9999.
    const int number = static_cast<int>(static_cast<uint32_t>(engine_random()) % 10000);
    const fs::path copy = folder / wallpaper_copy_name(base, number, sjis_to_utf8(extension_of(path_sjis)));
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed write returns 0 without a message, and the desktop is not changed.
        if (!out)
            return 0;
    }
    // desktop_wallpaper_set is called first, so the desktop change is tried every time;
    // said_not_set only stops a repeat of the message.
    if (!desktop_wallpaper_set(copy, tile != 0) && !said_not_set) {
        said_not_set = true;
        std::fprintf(stderr, "r72: the wallpaper is in %s; the desktop's wallpaper could not be set from here\n",
                     copy.string().c_str());
    }
    return 0;
}

}  // namespace r72
