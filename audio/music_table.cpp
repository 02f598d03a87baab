/*
 * Matches script music names against the loaded table. A name's key drops everything up to its
 * first ':' and from its first '.', and lookup compares keys without ASCII case, in load order,
 * stopping at the -9999 end entry.
 */
#include "audio/music_table.h"

namespace r72 {

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equal_without_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

std::string_view music_name_key(std::string_view music_name)
{
    size_t colon = music_name.find(':');
    if (colon != std::string_view::npos)
        music_name.remove_prefix(colon + 1);
    // For "CD:TITLE.ogg" the key is "TITLE".
    return music_name.substr(0, music_name.find('.'));
}

void MusicTable::clear()
{
    for (MusicTableEntry& entry : entries_)
        entry = {};
    count_ = 0;
}

bool MusicTable::add(std::string_view name, int32_t value)
{
    if (count_ >= capacity)
        return false;
    // Names are cut to 63 bytes, so a longer key never matches, because the sizes differ.
    entries_[count_].name = std::string(name.substr(0, 63));
    entries_[count_].value = value;
    ++count_;
    return true;
}

MusicLookup MusicTable::lookup(std::string_view music_name) const
{
    std::string_view key = music_name_key(music_name);
    for (size_t i = 0; i < count_; ++i) {
        // Entries after the end value are never reached; a name that is not found gives index 0
        // and loop 1.
        if (entries_[i].value == music_table_end_value)
            break;
        if (equal_without_case(entries_[i].name, key))
            return {static_cast<int32_t>(i), entries_[i].value};
    }
    return {};
}

}  // namespace r72
