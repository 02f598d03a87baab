// Script variables: named 32-bit integers in fixed tables. Names that
// begin with "_" are local to a frame level, "@end_" and "@ext_" names live
// in the persistent table of the configuration record, all others are
// global. A variable holding 0 does not exist: setting 0 deletes it.
//
// Lookups go through a hash index kept beside each table; the tables
// themselves stay exactly as stored in save and configuration files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/game_state.h"

namespace r72 {

// Longest variable name kept; longer names are cut.
constexpr size_t var_name_max = var_name_size - 1;

void var_set(std::string_view name, int32_t value, int level);
int32_t var_get(std::string_view name, int level);

// A name as the tables keep it (cut to 27 bytes and at a NUL) with its
// hash, for callers that look the same name up again and again.
struct VarName {
    std::string_view text;
    uint32_t hash = 0;
};
VarName var_name(std::string_view raw);
// The lookups with a name made by var_name. `hint` is the entry position
// the name was last found at (-1: none); it is checked before it is
// trusted, and updated.
int32_t var_get(const VarName& name, int level, int& hint);
void var_set(const VarName& name, int32_t value, int level, int& hint);
// The entry at `hint` when it still holds `name` in a table whose index
// is current, else null (then var_get / var_set decide). A nonzero value
// may be written into it: that is what var_set does to a
// name that exists, except for "@end_" / "@ext_" names, which never get a
// slot here. Lets the expression evaluator read and change a variable in
// a few instructions instead of a full lookup.
VarEntry* var_hinted_entry(const VarName& name, int level, int hint);
// The clock (see var_clock) of the local table at `level`, clamped as the
// lookups clamp it.
inline const uint32_t* local_vars_clock(int level)
{
    return &local_vars_clocks[level < 0 ? 0 : level >= frame_count ? frame_count - 1 : level];
}

// The "@end_" / "@ext_" table, stored in the system configuration file.
// Handing it out marks its index stale: the next lookup rebuilds it, so
// the caller may fill the table before its next variable call.
VarEntry* persistent_vars();

// Clears the global table, every level's local table, the message text
// area and the string and array area (code 0x1002, start of every game).
void vars_clear();
// Clears one level's local table (a call or callback entering it).
void locals_clear(int level);
// A parameter of a called function: a local name ("_" first) and the
// argument slot it takes its value from.
struct LocalBinding {
    VarName name;
    int argument = 0;
    char padded[var_name_size] = {};  // the name as an entry holds it
};
// What locals_clear and then a var_set of each binding's argument do, for
// bindings of distinct local names: the nonzero values fill the first
// entries in order, with no search. `key` names the binding set for as
// long as the set lives and is never reused (0: none).
inline void locals_enter(int level, std::span<const LocalBinding> bindings, const int32_t* arguments, uint64_t key = 0);
// The binding set that last entered each level's table and the table's
// shape right after (local_vars_shapes); while the shape stays, the table
// holds exactly the names that set stored (and nothing past them).
struct LevelEntry {
    uint64_t key = 0;
    uint32_t shape = 0;
    bool full = false;  // every binding stored (no argument was 0), by a set with a key
};
extern LevelEntry level_entries[frame_count];
// locals_enter's work once its inline test fails.
void locals_enter_table(int level, std::span<const LocalBinding> bindings, const int32_t* arguments, uint64_t key);

inline void locals_enter(int level, std::span<const LocalBinding> bindings, const int32_t* arguments, uint64_t key)
{
    // The same bindings again with the level's names unchanged since (its
    // shape stays) and nonzero arguments: only the values are written,
    // inline (script_bench 195.1M -> 191.9M instructions, callgrind). A
    // replaced state block restamps the shape too: the same shape is the
    // same state block, no generation compared (script_bench 152.2M -> 149.6M).
    // A set without a key never counts as full: no key tested here (with the
    // leaf call's level test made alike, 98.5M -> 97.5M).
    if (uint32_t(level) < uint32_t(frame_count)) {
        const LevelEntry& last = level_entries[level];
        if (last.key == key && last.shape == local_vars_shapes[level] && last.full) {
            // The values written as they are checked, in one pass: on a
            // zero argument the table is entered afresh, which rewrites
            // every entry written here (script_bench 178.4M -> 176.4M
            // instructions, callgrind).
            const size_t count = bindings.size();
            VarEntry* entries = game_state.locals[level];
            size_t i = 0;
            for (; i < count; ++i) {
                const int32_t value = arguments[bindings[i].argument];
                if (value == 0)
                    break;
                entries[i].value = value;
            }
            if (i == count)
                return;
        }
    }
    locals_enter_table(level, bindings, arguments, key);
}
// Clears the persistent table.
void persistent_vars_clear();

}  // namespace r72
