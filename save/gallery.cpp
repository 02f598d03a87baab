/*
 * Keeps picture groups in one flat list in which each head entry starts a group and the entries
 * after it, up to the next head, are its members. Marking a picture as seen sets an "@end_cg_"
 * variable keyed by the lower-cased name of its group's head. cg_count and cg_name walk the same
 * list to give a group's size and members. cg_mode_run passes up to 20 names per call of
 * $cb_cg_mode and moves a page forward or back according to the result. page_size is reset after
 * each run and by gallery_forget.
 */
#include "save/gallery.h"

#include <cstring>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "engine/script_callback.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "resource/file_name.h"

namespace r72 {

namespace {

constexpr size_t group_name_max = 15;
constexpr int default_page_size = 10;

struct GroupEntry {
    std::string name;  // lower-cased
    bool head = false;
};

std::vector<GroupEntry> groups;
int page_size = default_page_size;

// Names compare by their first 15 bytes, lower-cased, so a 20-byte name matches any entry that
// shares its first 15.
std::string key_of(std::string_view name) { return sjis_lower(name.substr(0, group_name_max)); }

// The index of the name's entry, or -1.
int find(std::string_view name)
{
    const std::string key = key_of(name);
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == key)
            return int(i);
    return -1;
}

// Walks back to the nearest head. Entry 0 is always a head, because each group is pushed head
// first, so stopping at 0 is right.
int head_of(int index)
{
    while (index > 0 && !groups[size_t(index)].head)
        --index;
    return index;
}

std::string wide_number(int n)
{
    std::string digits = std::to_string(n);
    std::string wide;
    for (char d : digits) {
        // Each decimal digit becomes one two-byte character, so 12 gives four bytes.
        wide += char(0x82);
        wide += char(0x4F + (d - '0'));
    }
    return wide;
}

}  // namespace

void cg_mark_seen(std::string_view picture)
{
    // The extension is dropped, so "a01.bmp" becomes "a01". A name without a dot is kept whole,
    // because find gives npos and substr then takes everything.
    std::string_view name = picture.substr(0, picture.find('.'));
    std::string key = sjis_lower(name);
    const int index = find(name);
    // Showing a member marks its whole group under the head's key, so cg_seen on the head reports
    // any picture of the group.
    if (index >= 0)
        key = groups[size_t(head_of(index))].name;
    var_set("@end_cg_" + key, 1, game_state.level);
}

void cg_group_define(const std::vector<std::string>& names)
{
    // A list of fewer than two names makes no group. A first name already listed, whether as a
    // head or as a member, leaves the call without change.
    if (names.size() < 2 || find(names[0]) >= 0)
        return;
    // Names past gallery_group_capacity are dropped, so the last group defined can be cut short.
    for (size_t i = 0; i < names.size() && groups.size() < size_t(gallery_group_capacity); ++i)
        groups.push_back({key_of(names[i]), i == 0});
}

int32_t cg_count(std::string_view name)
{
    const int index = find(name);
    if (index < 0)
        return 1;
    // end starts just after the head and stops at the next head: a head at 3 with members 4 and 5
    // and the next head at 6 gives 6 - 3 = 3.
    size_t end = size_t(head_of(index)) + 1;
    while (end < groups.size() && !groups[end].head)
        ++end;
    return int32_t(end - size_t(head_of(index)));
}

std::string cg_name(std::string_view name, int32_t index)
{
    const int found = find(name);
    if (found < 0)
        return std::string(name);
    const int head = head_of(found);
    // An out-of-range index gives back the name as passed in, not its lower-cased key.
    if (index < 0 || index >= cg_count(name))
        return std::string(name);
    return groups[size_t(head + index)].name;
}

int32_t cg_seen(std::string_view name) { return var_get("@end_cg_" + sjis_lower(name), game_state.level); }

std::string cg_page_text(int page, int pages) { return wide_number(page) + "\x81\x5E" + wide_number(pages); }

void cg_mode_run(const std::vector<std::string>& all)
{
    // Only the first gallery_name_max names take part; the rest are not shown.
    const std::vector<std::string> names(all.begin(), all.begin() + std::ptrdiff_t(std::min<size_t>(all.size(), gallery_name_max)));
    std::vector<int32_t> seen;
    for (const std::string& name : names)
        seen.push_back(cg_seen(name));
    script_callback("$cb_cg_mode_prepare", 1);

    // A page size of zero or less is treated as 1.
    const int size = std::max(1, page_size);
    // last is the final name's index: with 25 names and size 10, last is 24 and the pages run from
    // 1 to 3.
    const int last = std::max(0, int(names.size()) - 1);
    int first = 0;
    while (!interp.unwind) {
        var_set("@cgmode_page", string_new(cg_page_text(first / size + 1, last / size + 1)), game_state.level);
        int numbers[gallery_page_slots];
        std::vector<int32_t> arguments;
        for (int i = 0; i < gallery_page_slots; ++i) {
            const size_t index = size_t(first + i);
            const bool present = index < names.size();
            // An empty slot gets an empty temporary string and a seen value of -1, so the callback
            // can tell it from a real picture.
            numbers[i] = temp_string_new(present ? names[index] : std::string());
            arguments.push_back(present ? seen[index] : -1);
            arguments.push_back(temp_string_get(numbers[i]));
        }
        const int32_t result = script_callback("$cb_cg_mode", 81, arguments);
        for (int number : numbers)
            temp_string_free(number);
        // -99 ends the run. -2 pages forward and -1 pages back. Any other result shows the same
        // page again.
        if (result == -99 || interp.unwind)
            break;
        if (result == -2) {
            first += size;
            // With size 10 and last 24 the last page starts at 20. Moving on from 20 gives 30,
            // which is past 20, so the run wraps to 0.
            if (first > size * (last / size))
                first = 0;
        } else if (result == -1) {
            first -= size;
            if (first < 0)
                first = size * (last / size);
        }
    }
    page_size = default_page_size;
}

void cg_page_size_set(int size) { page_size = size; }

void gallery_forget()
{
    groups.clear();
    page_size = default_page_size;
}

}  // namespace r72
