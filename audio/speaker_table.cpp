/*
 * Holds up to 64 prefix-to-category entries in a fixed array and answers which category the
 * speaker of a message line belongs to. voice_heard then checks that category against the Voice
 * setting.
 */
#include "audio/speaker_table.h"

namespace r72 {

bool SpeakerTable::add(std::string_view prefix, int32_t category)
{
    if (count_ >= capacity)
        return false;
    // Prefixes longer than 63 bytes are cut, so only their first 63 bytes take part in the match.
    entries_[count_++] = {std::string(prefix.substr(0, 63)), category};
    return true;
}

int32_t SpeakerTable::category_of(std::string_view text, int32_t unchanged) const
{
    // "「" in Shift-JIS.
    if (text.find("\x81\x75") == std::string_view::npos)
        return unchanged;
    for (size_t i = 0; i < count_; ++i) {
        const Entry& entry = entries_[i];
        // An end-mark entry stops the search, so entries added after it are never consulted.
        if (entry.category == speaker_table_end)
            break;
        // The first match wins: with "A" listed before "AB", the text "AB「…" gets the category of
        // "A".
        if (text.substr(0, entry.prefix.size()) == entry.prefix)
            return entry.category;
    }
    return unchanged;
}

bool voice_heard(int setting, int category)
{
    // Rows: settings 0..4; columns: categories 0..2.
    static constexpr bool heard[5][3] = {
        {true, true, true},
        {false, false, false},
        {true, true, false},
        {true, false, false},
        {true, false, true},
    };
    if (setting < 0 || setting > 4 || category < 0 || category > 2)
        return false;
    return heard[setting][category];
}

}  // namespace r72
