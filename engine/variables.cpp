#include "engine/variables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/script_error.h"
#include "engine/string_area.h"
#include "host/sjis.h"

namespace r72 {

namespace {

VarEntry persistent_table[persistent_var_count];
// Raised whenever the persistent table is handed out for writing.
uint32_t persistent_generation = 0;
// The stamps of the global and persistent tables' names and of the
// persistent table's entries, as local_vars_shapes and global_vars_clock
// are for the others.
uint32_t global_vars_shape = 0;
uint32_t persistent_vars_shape = 0;
uint32_t persistent_vars_clock = 0;

// Beside each fixed table, an index from names to entry positions, so a
// lookup need not compare names along the whole table. Open addressing
// with linear probing over twice as many slots as the table has entries:
// a slot holds the low 16 bits of the name's hash above the entry
// position plus one; 0 is an empty slot. Removing a slot shifts the slots
// that follow it back, so no slot is ever left dead.
//
// The index mirrors the table's dense run of `used` entries and follows
// every change made here. It is rebuilt from the table when the table may
// have changed behind its back: the state block was replaced (its
// generation moved), the persistent table was handed out for writing, or
// the ends of the dense run no longer sit where `used` says. A table
// holding a name twice (only a foreign state block can) is searched
// linearly until it is cleared or replaced, so the first of the two wins
// as in a plain search.
struct TableIndex {
    std::vector<uint32_t> slots;
    uint32_t mask = 0;
    int used = 0;              // length of the dense run
    int dirty = 0;             // entries from the first that may hold nonzero bytes
    bool built = false;
    bool linear = false;       // the table holds a name twice
    uint32_t generation = 0;   // of the table's memory when built
    // The positions of the first few slots written since the index was
    // last emptied: every slot in use is among them unless `touched_many`.
    // Emptying then zeroes those instead of every slot (a call's locals:
    // about 14 instructions a call in all, callgrind).
    static constexpr int touched_max = 8;
    uint32_t touched[touched_max] = {};
    int touched_count = 0;
    bool touched_many = false;
    // The stamp the names the table holds last changed under, and the one
    // its entries last moved or went under (see var_clock).
    uint32_t* shape = nullptr;
    uint32_t* clock = nullptr;

    TableIndex(int entries, uint32_t* table_shape, uint32_t* table_clock)
        : slots(size_t(entries) * 2), mask(uint32_t(entries) * 2 - 1), shape(table_shape), clock(table_clock)
    {
    }
};

TableIndex global_index(global_var_count, &global_vars_shape, &global_vars_clock);
TableIndex persistent_index(persistent_var_count, &persistent_vars_shape, &persistent_vars_clock);

std::vector<TableIndex> make_local_indexes()
{
    std::vector<TableIndex> indexes;
    indexes.reserve(frame_count);
    for (int level = 0; level < frame_count; ++level)
        indexes.emplace_back(local_var_count, &local_vars_shapes[level], &local_vars_clocks[level]);
    return indexes;
}
std::vector<TableIndex> local_indexes = make_local_indexes();

// Fresh stamps for the index's table when its entries may have moved or gone.
[[gnu::always_inline]] inline void restamp(TableIndex& index) { *index.shape = *index.clock = ++var_clock; }

struct VarTable {
    VarEntry* entries;
    int count;
    TableIndex* index;
    uint32_t generation;  // current generation of the table's memory
};

[[gnu::always_inline]] inline VarTable table_for(std::string_view name, int level)
{
    if (name[0] == '_') {
        const int at = level < 0 ? 0 : level >= frame_count ? frame_count - 1 : level;
        return {game_state.locals[at], local_var_count, &local_indexes[size_t(at)], game_state_generation};
    }
    if (name[0] == '@' && (name.starts_with("@end_") || name.starts_with("@ext_")))
        return {persistent_table, persistent_var_count, &persistent_index, persistent_generation};
    return {game_state.globals, global_var_count, &global_index, game_state_generation};
}

// A name as kept, cut to 27 bytes and at a NUL, with its hash; one pass.
struct Name {
    std::string_view text;
    uint32_t hash;
};

Name make_name(std::string_view raw)
{
    const size_t limit = std::min(raw.size(), var_name_max);
    uint32_t hash = 2166136261u;
    size_t length = 0;
    for (; length < limit && raw[length] != '\0'; ++length)
        hash = (hash ^ uint8_t(raw[length])) * 16777619u;
    return {raw.substr(0, length), hash ^ hash >> 16};
}

Name entry_name(const VarEntry& entry) { return make_name({entry.name, var_name_max}); }

[[gnu::always_inline]] inline bool name_is(const VarEntry& entry, std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i)
        if (entry.name[i] != name[i])
            return false;
    return name.size() == var_name_max || entry.name[name.size()] == '\0';
}

constexpr uint32_t slot_tag(uint32_t hash) { return hash & 0xFFFF; }
constexpr int slot_entry(uint32_t slot) { return int(slot & 0xFFFF) - 1; }

// Position of the entry named `name`, or -1.
int probe(const VarTable& table, std::string_view name, uint32_t hash)
{
    const TableIndex& index = *table.index;
    const uint32_t tag = slot_tag(hash);
    for (uint32_t i = tag & index.mask;; i = (i + 1) & index.mask) {
        const uint32_t slot = index.slots[i];
        if (slot == 0)
            return -1;
        if (slot >> 16 == tag && name_is(table.entries[slot_entry(slot)], name))
            return slot_entry(slot);
    }
}

[[gnu::always_inline]] inline void insert_slot(TableIndex& index, uint32_t hash, int entry)
{
    uint32_t i = slot_tag(hash) & index.mask;
    while (index.slots[i] != 0)
        i = (i + 1) & index.mask;
    index.slots[i] = slot_tag(hash) << 16 | uint32_t(entry + 1);
    // A name added moves no entry: the clock stays, and the variables
    // cached from the table with it (a callee's local made each call:
    // script_bench callee-local loop 389.1M -> 387.5M instructions, callgrind).
    *index.shape = ++var_clock;
    // Removing slots only moves them into places that were in use, so the
    // positions written here cover every slot in use.
    if (index.touched_count < TableIndex::touched_max)
        index.touched[index.touched_count++] = i;
    else
        index.touched_many = true;
}

// The slot that points at `entry`, whose name hashes to `hash`.
uint32_t slot_of(const TableIndex& index, uint32_t hash, int entry)
{
    uint32_t i = slot_tag(hash) & index.mask;
    while (slot_entry(index.slots[i]) != entry)
        i = (i + 1) & index.mask;
    return i;
}

void remove_slot(TableIndex& index, uint32_t hole)
{
    restamp(index);
    for (uint32_t j = (hole + 1) & index.mask; index.slots[j] != 0; j = (j + 1) & index.mask) {
        // The slot at j may fill the hole unless its home lies after the hole.
        const uint32_t home = (index.slots[j] >> 16) & index.mask;
        if (((j - home) & index.mask) >= ((j - hole) & index.mask)) {
            index.slots[hole] = index.slots[j];
            hole = j;
        }
    }
    index.slots[hole] = 0;
}

void clear_slots(TableIndex& index)
{
    if (index.touched_many) {
        std::fill(index.slots.begin(), index.slots.end(), 0u);
    } else {
        for (int k = 0; k < index.touched_count; ++k)
            index.slots[index.touched[k]] = 0;
    }
    index.touched_count = 0;
    index.touched_many = false;
}

// An empty index over a table that holds only zeros.
[[gnu::always_inline]] inline void reset_empty(TableIndex& index, uint32_t generation)
{
    if (index.used > 0 || !index.built || index.linear) {
        clear_slots(index);
    } else {
        // No slot is in use: the ones written were all removed again.
        index.touched_count = 0;
        index.touched_many = false;
    }
    index.used = 0;
    index.dirty = 0;
    index.built = true;
    index.linear = false;
    index.generation = generation;
    restamp(index);
}

void rebuild(const VarTable& table)
{
    TableIndex& index = *table.index;
    clear_slots(index);
    restamp(index);
    index.used = 0;
    index.dirty = table.count;
    index.built = true;
    index.linear = false;
    index.generation = table.generation;
    for (; index.used < table.count && table.entries[index.used].name[0] != '\0'; ++index.used) {
        const Name name = entry_name(table.entries[index.used]);
        if (probe(table, name.text, name.hash) >= 0)
            index.linear = true;
        else
            insert_slot(index, name.hash, index.used);
    }
}

[[gnu::always_inline]] inline bool run_ends_match(const VarTable& table)
{
    const int used = table.index->used;
    return (used == table.count || table.entries[used].name[0] == '\0') &&
           (used == 0 || table.entries[used - 1].name[0] != '\0');
}

[[gnu::always_inline]] inline bool index_current(const VarTable& table)
{
    const TableIndex& index = *table.index;
    return index.built && index.generation == table.generation && (index.linear || run_ends_match(table));
}

[[gnu::always_inline]] inline void make_current(const VarTable& table)
{
    if (!index_current(table))
        rebuild(table);
}

// The plain search over a table whose index is given up on: the entry
// named `name`, or -1; `free_entry` gets the first free entry (count when
// the table is full).
int linear_find(const VarTable& table, std::string_view name, int& free_entry)
{
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[i].name[0] == '\0') {
            free_entry = i;
            return -1;
        }
        if (name_is(table.entries[i], name))
            return i;
    }
    free_entry = table.count;
    return -1;
}

int last_of_run(const VarTable& table, int from)
{
    int last = from;
    while (last + 1 < table.count && table.entries[last + 1].name[0] != '\0')
        ++last;
    return last;
}

void report_full() { script_error_report(utf8_to_sjis("変数バッファが溢れました")); }

void store_new(VarEntry& entry, std::string_view name, int32_t value)
{
    entry = VarEntry{};
    std::memcpy(entry.name, name.data(), name.size());
    entry.value = value;
}

void linear_set(const VarTable& table, std::string_view name, int32_t value)
{
    int free_entry = 0;
    const int index = linear_find(table, name, free_entry);
    if (name.starts_with("@end_") && index >= 0)
        value = std::max(value, int32_t{table.entries[index].value});
    if (value == 0) {
        if (index < 0)
            return;
        const int last = last_of_run(table, index);
        table.entries[index] = table.entries[last];
        table.entries[last] = VarEntry{};
    } else if (index >= 0) {
        table.entries[index].value = value;
    } else if (free_entry == table.count) {
        report_full();
    } else {
        store_new(table.entries[free_entry], name, value);
    }
}

// Deletes the entry at `position` by moving the last entry of the run
// into its place.
void remove_entry(const VarTable& table, int position, uint32_t hash)
{
    TableIndex& index = *table.index;
    remove_slot(index, slot_of(index, hash, position));
    const int last = index.used - 1;
    if (last != position) {
        uint32_t& moved = index.slots[slot_of(index, entry_name(table.entries[last]).hash, last)];
        moved = (moved & 0xFFFF0000u) | uint32_t(position + 1);
    }
    table.entries[position] = table.entries[last];
    table.entries[last] = VarEntry{};
    --index.used;
}

VarTable local_table(int level)
{
    return {game_state.locals[level], local_var_count, &local_indexes[size_t(level)], game_state_generation};
}

}  // namespace

VarEntry* persistent_vars()
{
    ++persistent_generation;
    return persistent_table;
}

VarName var_name(std::string_view raw)
{
    const Name name = make_name(raw);
    return {name.text, name.hash};
}

void var_set(std::string_view raw_name, int32_t value, int level)
{
    int hint = -1;
    var_set(var_name(raw_name), value, level, hint);
}

int32_t var_get(std::string_view raw_name, int level)
{
    int hint = -1;
    return var_get(var_name(raw_name), level, hint);
}

namespace {

// The position of `name` in an indexed table: the hint when the entry
// there holds the name (names are unique in an indexed table), else the
// index's answer.
[[gnu::always_inline]] inline int find_hinted(const VarTable& table, const VarName& name, int hint)
{
    if (hint >= 0 && hint < table.index->used && name_is(table.entries[hint], name.text))
        return hint;
    return probe(table, name.text, name.hash);
}

}  // namespace

VarEntry* var_hinted_entry(const VarName& clean, int level, int hint)
{
    const std::string_view name = clean.text;
    if (hint < 0 || name.empty() || name[0] == '@')
        return nullptr;
    const VarTable table = table_for(name, level);
    const TableIndex& index = *table.index;
    if (hint >= index.used || !index.built || index.linear || index.generation != table.generation ||
        !run_ends_match(table) || !name_is(table.entries[hint], name))
        return nullptr;
    return &table.entries[hint];
}

void var_set(const VarName& clean, int32_t value, int level, int& hint)
{
    const std::string_view name = clean.text;
    if (name.empty())
        return;
    const VarTable table = table_for(name, level);
    TableIndex& index = *table.index;
    // The first local of a freshly cleared level (a call binding its
    // parameter) goes straight into entry 0: nothing to search (about 40
    // instructions a call, callgrind).
    if (name[0] == '_' && value != 0 && index.used == 0 && index.built && !index.linear &&
        index.generation == table.generation && table.entries[0].name[0] == '\0') {
        store_new(table.entries[0], name, value);
        insert_slot(index, clean.hash, 0);
        hint = 0;
        index.used = 1;
        index.dirty = std::max(index.dirty, 1);
        return;
    }
    make_current(table);
    if (index.linear) {
        linear_set(table, name, value);
        hint = -1;
        return;
    }
    const uint32_t hash = clean.hash;
    const int position = find_hinted(table, clean, hint);
    hint = position;
    if (name.starts_with("@end_") && position >= 0)
        value = std::max(value, int32_t{table.entries[position].value});

    if (value == 0) {
        if (position >= 0)
            remove_entry(table, position, hash);
        hint = -1;
        return;
    }
    if (position >= 0) {
        table.entries[position].value = value;
        return;
    }
    if (index.used == table.count) {
        report_full();
        return;
    }
    store_new(table.entries[index.used], name, value);
    insert_slot(index, hash, index.used);
    hint = index.used;
    ++index.used;
    index.dirty = std::max(index.dirty, index.used);
}

int32_t var_get(const VarName& clean, int level, int& hint)
{
    const std::string_view name = clean.text;
    if (name.empty())
        return 0;
    const VarTable table = table_for(name, level);
    make_current(table);
    if (table.index->linear) {
        int free_entry = 0;
        const int position = linear_find(table, name, free_entry);
        return position >= 0 ? table.entries[position].value : 0;
    }
    const int position = find_hinted(table, clean, hint);
    hint = position;
    return position >= 0 ? table.entries[position].value : 0;
}

void vars_clear()
{
    std::memset(game_state.globals, 0, sizeof game_state.globals);
    std::memset(game_state.locals, 0, sizeof game_state.locals);
    std::memset(game_state.message_text, 0, sizeof game_state.message_text);
    reset_empty(global_index, game_state_generation);
    for (TableIndex& index : local_indexes)
        reset_empty(index, game_state_generation);
    string_area_clear();
}

void locals_clear(int level)
{
    if (level < 0 || level >= frame_count)
        return;
    const VarTable table = local_table(level);
    TableIndex& index = *table.index;
    // Entries past the ones this index has written hold zeros already.
    const int dirty = index_current(table) && !index.linear ? index.dirty : local_var_count;
    std::memset(table.entries, 0, sizeof(VarEntry) * size_t(dirty));
    reset_empty(index, game_state_generation);
}

LevelEntry level_entries[frame_count];

// A call's parameters straight into the table it has just emptied, with
// no statement read and no search; the few entries in use are zeroed in
// place and the padded names copied whole (script_bench 347.5M -> 337.1M
// instructions, callgrind, with the frame's function name copied alike).
// When the same bindings entered the table last and left every argument
// nonzero, and no name came or went since, locals_enter writes only the values:
// the result of emptying and binding again, byte for byte (a recursive or
// repeated call: script_bench 337.1M -> 327.3M instructions, callgrind;
// the emptying kept out of that path: 278.0M -> 276.0M).
namespace {

// The table emptied and the nonzero bindings stored.
[[gnu::noinline]] void locals_enter_afresh(const VarTable& table, LevelEntry& last,
                                          std::span<const LocalBinding> bindings, const int32_t* arguments,
                                          uint64_t key)
{
    TableIndex& index = *table.index;
    const int dirty = index_current(table) && !index.linear ? index.dirty : local_var_count;
    if (dirty <= 4) {
        for (int i = 0; i < dirty; ++i)
            table.entries[i] = VarEntry{};
    } else {
        std::memset(table.entries, 0, sizeof(VarEntry) * size_t(dirty));
    }
    reset_empty(index, game_state_generation);
    for (const LocalBinding& binding : bindings) {
        const int32_t value = arguments[binding.argument];
        if (value == 0)
            continue;
        VarEntry& entry = table.entries[index.used];
        std::memcpy(entry.name, binding.padded, sizeof entry.name);
        entry.value = value;
        insert_slot(index, binding.name.hash, index.used);
        ++index.used;
    }
    index.dirty = std::max(index.dirty, index.used);
    last = {key, *index.shape, key != 0 && index.used == int(bindings.size())};
}

}  // namespace

void locals_enter_table(int level, std::span<const LocalBinding> bindings, const int32_t* arguments, uint64_t key)
{
    if (level < 0 || level >= frame_count)
        return;
    // The level's shape, restamped with the state block too, is all
    // locals_enter compared: with it the same, it found an argument 0 or
    // another set, and the table is entered afresh.
    locals_enter_afresh(local_table(level), level_entries[level], bindings, arguments, key);
}

void persistent_vars_clear()
{
    std::memset(persistent_table, 0, sizeof persistent_table);
    reset_empty(persistent_index, persistent_generation);
}

}  // namespace r72
