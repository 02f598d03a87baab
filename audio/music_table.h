// The music table that a game loads with the script: up to 64 music names,
// each with a value, ended by an entry whose value is -9999. A name's index
// is its CD track (before the track offset) and its value its loop flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

inline constexpr int32_t music_table_end_value = -9999;

struct MusicTableEntry {
    std::string name;  // at most 63 bytes
    int32_t value = 0;
};

struct MusicLookup {
    int32_t index = 0;  // CD track index; 0 when the name is not listed
    int32_t loop = 1;   // loop flag; 1 when the name is not listed
};

class MusicTable {
public:
    static constexpr size_t capacity = 64;

    // Empties the table (no table loaded).
    void clear();
    // Appends an entry; false when the table is full (the entry is refused).
    // A value of -9999 ends the table.
    bool add(std::string_view name, int32_t value);

    // Looks a music name up: the part after the first ':' (or the whole
    // name), cut at its first '.', compared without case to the entries in
    // order, up to the terminating entry.
    MusicLookup lookup(std::string_view music_name) const;

    size_t size() const { return count_; }
    const MusicTableEntry& entry(size_t index) const { return entries_[index]; }

private:
    std::array<MusicTableEntry, capacity> entries_{};
    size_t count_ = 0;
};

// The key a music name is compared by: after the first ':', cut at the
// first '.'.
std::string_view music_name_key(std::string_view music_name);

// ASCII case-insensitive equality (Shift-JIS bytes above 0x7F compare as
// they are).
bool equal_without_case(std::string_view a, std::string_view b);

}  // namespace r72
