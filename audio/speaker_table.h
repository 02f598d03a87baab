// Who speaks a line, and whether the player wants to hear them: the
// speaker table maps name prefixes of the message text to speaker
// categories (0 women, 1 other speakers, 2 the hero), and the Voice
// setting says which categories are heard.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

inline constexpr int32_t speaker_table_end = -9999;

class SpeakerTable {
public:
    static constexpr size_t capacity = 64;

    void clear() { count_ = 0; }
    // Appends an entry; false when the table is full. The category -9999
    // ends the table.
    bool add(std::string_view prefix, int32_t category);
    // The category of the first entry whose prefix starts `text`, when the
    // text holds an opening quote "「"; else `unchanged`.
    int32_t category_of(std::string_view text, int32_t unchanged) const;
    size_t size() const { return count_; }

private:
    struct Entry {
        std::string prefix;  // at most 63 bytes
        int32_t category = 0;
    };
    std::array<Entry, capacity> entries_{};
    size_t count_ = 0;
};

// The Voice setting (0..4) and a speaker category (0..2): heard or not.
// Setting 0 all, 1 none, 2 all but the hero, 3 women only, 4 women and the
// hero. Anything out of range is not heard.
bool voice_heard(int setting, int category);

}  // namespace r72
