// The script cache: up to 64 compiled script files in memory. Files that
// are not resident share a budget of 512 KiB and are evicted oldest first;
// resident files (libraries of callbacks and common functions) stay for
// the life of the process and their functions can be found from anywhere.
//
// Files are read whole through the file layer, unpacked when they are
// stored in a compressed container, and split into their function table
// and code area by script_file_read (engine/script_file.h). Offsets and
// program counters count from the first byte of the code area.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/game_state.h"
#include "engine/script_file.h"

namespace r72 {

constexpr int script_cache_entries = 64;
constexpr int32_t script_cache_budget = 0x80000;

struct ScriptCacheEntry {
    char name[frame_file_name_size] = {};
    size_t name_length = 0;
    ScriptFile file;   // the function table and the code area
    int32_t resident = 0;
    int64_t stamp = 0;  // the load that last made it current
    int32_t size = 0;   // bytes of the unpacked file
    bool used = false;
    // The name gets its extension back unchanged (not cut short): a load
    // by this very name needs no renaming.
    bool name_settled = false;
    bool loaded() const { return used; }
};

// Reads a whole script file (the name already has its "hgo" extension),
// unpacked. The default, script_file_load, goes through the file layer;
// tests and tools may read from elsewhere.
using ScriptReader = std::vector<uint8_t> (*)(std::string_view name);
void script_cache_set_reader(ScriptReader reader);

// Reads the file with file_read_whole (the retry prompt when it does not
// open) and unpacks a compressed container. A container that does not
// unpack cleanly is reported and yields no bytes.
std::vector<uint8_t> script_file_load(std::string_view name);

// Makes the named file current, loading it when it is not cached; the
// current frame takes its name and resident flag.
void script_load(std::string_view name, int resident);
// What script_load does when the current frame's file names the current
// file byte for byte (a call or return within one file); false, changing
// nothing, otherwise.
bool script_reload_current();
// The current entry when script_reload_current would accept the current
// frame's file, else -1; and that reload's work without the check, for a
// caller that knows the frame's file still names `entry` (the same entry
// current, under the same code_area_epoch and state block, and no frame
// file written since the check).
inline int script_current_for_frame();
void script_reenter(int entry);
// Loads so far. An entry's age (loads since it was last made current) is
// the count minus its stamp, so a load need not touch every entry.
extern int64_t script_load_count;
// What script_reenter writes for `entry`, found once; script_reenter_current
// then does its work while `entry` is still the current entry (its code
// area is current already), inline: a call's two reloads without the
// calls (script_bench 276.0M -> 274.0M instructions, callgrind).
struct ScriptReentry {
    int64_t* stamp = nullptr;
    uint8_t resident = 0;
};
inline ScriptReentry script_reentry(int entry);
// `frame` is the current frame, known to the caller (no level read).
inline void script_reenter_current(const ScriptReentry& reentry, ScriptFrame& frame = current_frame())
{
    *reentry.stamp = ++script_load_count;
    frame.resident = reentry.resident;
}

// The current file's code area.
struct CodeArea {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};
extern CodeArea current_code;
// Raised whenever a cached file's code area is freed: a pointer into a
// code area taken under the same count still points at the same bytes.
extern uint32_t code_area_epoch;

// Entry offset of `function` in the current file, or -1.
int32_t script_lookup(std::string_view function);
// Finds a function, in the current file first when `current_first`, then
// in the resident files in table order; fills the file name, function
// name, resident byte and pc of `record`. 0 found, 1 not found.
int script_find_function(std::string_view function, int current_first, ScriptFrame& record);
int script_function_exists(std::string_view function, int current_first);

// Empties the cache.
void script_cache_clear();
const ScriptCacheEntry& script_cache_entry(int index);
inline int script_cache_current();
// Loads since the entry was last made current (0 for free and resident entries).
int32_t script_cache_age(int index);

// The current entry and its index (null and -1: none), kept by the cache:
// the checks of every call within one file run inline from them.
struct CurrentScriptEntry {
    ScriptCacheEntry* entry = nullptr;
    int index = -1;
};
extern CurrentScriptEntry current_script_entry;

namespace detail {

// The two padded names compared in 8-byte words, inline: each call checks
// its frame's file this way (fewer instructions than memcmp's call, callgrind).
template <size_t... offsets>
uint64_t words_differ(const char* a, const char* b, std::index_sequence<offsets...>)
{
    const auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    return ((word(a + offsets * 8) ^ word(b + offsets * 8)) | ...);
}

inline bool same_name(const char (&a)[frame_file_name_size], const char (&b)[frame_file_name_size])
{
    constexpr size_t words = sizeof a / 8;
    constexpr size_t tail = sizeof a % 8;
    static_assert(tail == 4);
    uint32_t x, y;
    std::memcpy(&x, a + sizeof a - tail, tail);
    std::memcpy(&y, b + sizeof b - tail, tail);
    return (words_differ(a, b, std::make_index_sequence<words>{}) | (x ^ y)) == 0;
}

}  // namespace detail

// Comparing the padded names saves the length, the lookup and the copy
// of script_load's own fast path: about 30 of its 80 instructions
// (callgrind, script_bench). Inline, with the entry's fields read where
// they are: no calls on a call's way in and out (script_bench 190.1M -> 186.5M instructions, callgrind).
inline int script_current_for_frame()
{
    const ScriptCacheEntry* entry = current_script_entry.entry;
    static_assert(sizeof entry->name == sizeof current_frame().file);
    if (!entry || !entry->name_settled || !detail::same_name(entry->name, current_frame().file))
        return -1;
    return current_script_entry.index;
}

ScriptReentry script_reentry_of(int entry);
inline ScriptReentry script_reentry(int entry)
{
    if (entry != current_script_entry.index) [[unlikely]]
        return script_reentry_of(entry);
    ScriptCacheEntry& current = *current_script_entry.entry;
    return {&current.stamp, uint8_t(current.resident)};
}

inline int script_cache_current() { return current_script_entry.index; }

}  // namespace r72
