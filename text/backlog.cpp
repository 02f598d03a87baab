/*
 * Keeps the backlog window as a log that shifts left. backlog_append slides the existing bytes
 * left by the new entry's size and writes the entry just before backlog_end. The page walks step
 * between entries in two ways: backwards by the length stored after each entry, forwards by each
 * entry's text up to its NUL. Positions passed between these functions are entry starts. When no
 * page start is found, a walk returns the position it was given.
 */
#include "text/backlog.h"

#include <cstring>

#include "text/text_draw.h"

namespace r72 {

namespace {

// What fits: an entry, its NUL and its length in the window before the
// place after the newest entry.
constexpr size_t longest_entry = size_t(backlog_end) - 3;

// Longer entries are cut after the last whole Shift-JIS character that fits, so a two-byte
// character is never split. For example, with longest_entry 19,996 and a two-byte character
// starting at 19,995, next is 19,997, so the length stops at 19,995.
size_t fitting_length(std::string_view entry)
{
    if (entry.size() <= longest_entry)
        return entry.size();
    size_t length = 0;
    while (length < entry.size()) {
        const size_t next = length + sjis_char_length(entry, length);
        if (next > longest_entry)
            break;
        length = next;
    }
    return length;
}

}  // namespace

void backlog_append(uint8_t* window, std::string_view entry)
{
    const size_t length = fitting_length(entry);
    // The entry plus its NUL and two length bytes. A 10-byte entry moves the window left by 13, so
    // the 13 oldest bytes are dropped.
    const size_t shift = length + 3;
    std::memmove(window, window + shift, size_t(backlog_size) - shift);
    // With length 10, start is 19,999 - 3 - 10 = 19,986.
    const size_t start = size_t(backlog_end) - 3 - length;
    std::memcpy(window + start, entry.data(), length);
    window[start + length] = 0;
    window[start + length + 1] = uint8_t(length);
    window[start + length + 2] = uint8_t(length >> 8);
    // Keeps the byte at backlog_end zero, whatever the shift left there.
    window[backlog_end] = 0;
}

bool backlog_starts_page(const uint8_t* window, int32_t position)
{
    if (position < 0 || position >= backlog_end)
        return true;
    // Reading position + 1 stays inside the window because position is below backlog_end.
    return window[position] == 0 || (window[position] == 0x5C && window[position + 1] == 18);
}

std::string_view backlog_entry_at(const uint8_t* window, int32_t position)
{
    if (position < 0 || position >= backlog_end)
        return {};
    const char* text = reinterpret_cast<const char*>(window + position);
    // strnlen keeps the view short of backlog_end even when no NUL is found.
    return std::string_view(text, strnlen(text, size_t(backlog_end - position)));
}

int32_t backlog_page_before(const uint8_t* window, int32_t position)
{
    if (position < 0 || position > backlog_end)
        return position;
    // The two bytes before `at` give the length of the entry that ends there. From 19,999 with
    // length 10, the walk steps to 19,986. It stops at a zero length (never-written space) or
    // where the entry would start too near the front. Unlike the other functions, position may
    // equal backlog_end, which backlog_newest_page relies on.
    for (int32_t at = position; at >= 2;) {
        const int32_t length = window[at - 2] | window[at - 1] << 8;
        const int32_t previous = at - 3 - length;
        if (length == 0 || previous < 2)
            break;
        at = previous;
        if (backlog_starts_page(window, at))
            return at;
    }
    return position;
}

int32_t backlog_page_after(const uint8_t* window, int32_t position)
{
    if (position < 0 || position >= backlog_end)
        return position;
    for (int32_t at = position;;) {
        // Text, NUL and two length bytes lead to the next entry's start.
        at += int32_t(backlog_entry_at(window, at).size()) + 3;
        if (at >= backlog_end)
            break;
        if (backlog_starts_page(window, at))
            return at;
    }
    return position;
}

}  // namespace r72
