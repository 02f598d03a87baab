/*
 * Keeps the engine's single environment table and fills it from the bytes that the EnvFiles
 * callbacks supply. next_piece cuts the bytes the way a text-mode line read would, and
 * EnvTable::read stores each piece that is not a comment with its blanks and control bytes zeroed.
 * find matches a line's first word and returns its second. The getters only see values after
 * env_load_from has run and return their fallbacks before then.
 */
#include "resource/environment.h"

#include <algorithm>
#include <cstring>

#include "host/boxes.h"
#include "host/decimal_value.h"
#include "host/engine_exit.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Shared by env_table, env_load_from and the getters.
EnvTable table;

constexpr char ctrl_z = 0x1A;

// The cast keeps Shift-JIS bytes, which are 0x80 or above, from counting as separators.
bool separator(char c) { return static_cast<unsigned char>(c) <= 32; }

bool is_comment(char first) { return separator(first) || first == '/'; }

// Folds ASCII letters only; other bytes compare exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_key(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

// The next line as a text-mode read of at most env_piece_size bytes gives
// it: up to and including the line end, CR LF read as LF.
std::string next_piece(std::string_view& bytes)
{
    std::string piece;
    // At most 79 bytes, so the 80th byte of a stored line stays zero. A 100-byte line gives a
    // 79-byte piece and then a 22-byte piece, each stored as its own line.
    while (!bytes.empty() && piece.size() < static_cast<size_t>(env_piece_size)) {
        if (bytes.front() == ctrl_z) {
            bytes = {};
            break;
        }
        // Drops the CR of CR LF; a lone CR stays in the piece.
        if (bytes.starts_with("\r\n"))
            bytes.remove_prefix(1);
        piece += bytes.front();
        bytes.remove_prefix(1);
        if (piece.back() == '\n')
            break;
    }
    return piece;
}

}  // namespace

void EnvTable::clear()
{
    for (auto& line : lines)
        line.fill(0);
    count = 0;
}

void EnvTable::read(std::string_view bytes)
{
    int stored = 0;
    while (!bytes.empty() && stored < env_line_capacity) {
        const std::string piece = next_piece(bytes);
        // Comment pieces take no table line.
        if (piece.empty() || is_comment(piece.front()))
            continue;
        auto& line = lines[stored++];
        line.fill(0);
        // The line end turns into a zero byte as well, and fill clears what a longer earlier line
        // left.
        std::ranges::transform(piece, line.begin(), [](char c) { return separator(c) ? '\0' : c; });
    }
    // Never shrinks, so lines of an earlier reading beyond this one stay searchable.
    count = std::max(count, stored);
}

bool EnvTable::find(std::string_view key, std::string& value) const
{
    for (int i = 0; i < count; ++i) {
        const auto& line = lines[i];
        const std::string_view text(line.data(), line.size());
        const size_t key_end = std::min(text.find('\0'), text.size());
        if (!same_key(text.substr(0, key_end), key))
            continue;
        // The value is the next word of this line; the line always ends in
        // a zero byte, so a value never runs into the following line.
        const size_t start = text.find_first_not_of('\0', key_end);
        const std::string_view word =
            start == std::string_view::npos ? "0" : text.substr(start, text.find('\0', start) - start);
        value.assign(word.begin(), word.end());
        return true;
    }
    return false;
}

EnvTable& env_table() { return table; }

void env_load_from(const EnvFiles& files)
{
    const char* name = "R72PAT.ENV";
    if (!files.exists(name)) {
        name = "R72SYS.ENV";
        if (!files.exists(name)) {
            error_box(utf8_to_sjis("環境設定ファイル[r72sys.env]が見つかりません！\n製品CD-ROMから起動してください"));
            engine_exit(1);
        }
        // Only R72SYS.ENV starts from an empty table.
        table.clear();
    }
    std::string bytes;
    // A failed read leaves the table as it was.
    if (files.read(name, bytes))
        table.read(bytes);
}

int env_get_int(std::string_view key, int fallback)
{
    std::string value;
    return table.find(key, value) ? decimal_value(value) : fallback;
}

int env_get_string(std::string_view key, std::string& out)
{
    std::string value;
    if (!table.find(key, value))
        return -1;
    // A blank would end the word, so "|" stands in for it within a value.
    std::ranges::replace(value, '|', ' ');
    out = std::move(value);
    return 0;
}

std::string env_get_string_default(std::string_view key, std::string_view fallback)
{
    std::string out(fallback);
    // out starts as the fallback, and env_get_string leaves it unchanged when the key is missing.
    env_get_string(key, out);
    return out;
}

}  // namespace r72
