// The environment file: the game's description of itself, lines of a key
// and a value ("SCREEN_WIDTH 800", "TITLEBAR My|Game"), read at start into
// a table of lines that every subsystem queries.
//
// "R72PAT.ENV" is read when it exists, else "R72SYS.ENV". The table is
// cleared before R72SYS.ENV is read but not before R72PAT.ENV, whose lines
// replace the first lines of the table one by one and leave the later
// lines of an earlier reading in place.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace r72 {

constexpr int env_line_capacity = 200;
constexpr int env_line_size = 80;
// Longer lines are read in pieces of this many bytes, each a line.
constexpr int env_piece_size = env_line_size - 1;

struct EnvTable {
    // Each line holds its words separated (and followed) by zero bytes.
    std::array<std::array<char, env_line_size>, env_line_capacity> lines{};
    int count = 0;

    void clear();
    // Stores the lines of an environment file's bytes from the first table
    // line on, as a text-mode read sees them: CR LF ends a line like LF,
    // and a Ctrl-Z ends the file. Comment lines (the first byte a control
    // byte, a blank or "/") are skipped; reading stops when the table is
    // full. Lines past the last one stored keep their contents.
    void read(std::string_view bytes);
    // The value of the first line whose key matches `key` (without regard
    // to ASCII case); a key without value gives "0". False when no line
    // matches.
    bool find(std::string_view key, std::string& value) const;
};

// The engine's table.
EnvTable& env_table();

// Reads the game's environment file into the table. Without either file
// the player is told and the engine ends with code 1.
void env_load();

// Where env_load finds the files: whether a file exists, and its bytes
// (false when it does not open; nothing is read then).
struct EnvFiles {
    std::function<bool(std::string_view name)> exists;
    std::function<bool(std::string_view name, std::string& bytes)> read;
};
void env_load_from(const EnvFiles& files);

// The value of `key` as a decimal number (leading blanks, a sign, the
// leading digits; 0 without digits), or `fallback` when no line has it.
int env_get_int(std::string_view key, int fallback);
// The text value of `key` with every "|" turned into a blank: 0 when
// found, -1 (and `out` untouched) when missing.
int env_get_string(std::string_view key, std::string& out);
// As env_get_string, `fallback` when the key is missing.
std::string env_get_string_default(std::string_view key, std::string_view fallback);

}  // namespace r72
