#include "engine/variables.h"

#include <algorithm>
#include <cstring>

#include "engine/script_error.h"
#include "engine/string_area.h"
#include "host/sjis.h"

namespace r72 {

namespace {

VarEntry persistent_table[persistent_var_count];

struct VarTable {
    VarEntry* entries;
    int count;
};

VarTable table_for(std::string_view name, int level)
{
    if (name.starts_with('_'))
        return {game_state.locals[std::clamp(level, 0, frame_count - 1)], local_var_count};
    if (name.starts_with("@end_") || name.starts_with("@ext_"))
        return {persistent_table, persistent_var_count};
    return {game_state.globals, global_var_count};
}

bool name_is(const VarEntry& entry, std::string_view name)
{
    return std::strncmp(entry.name, name.data(), name.size()) == 0 &&
           (name.size() == var_name_max || entry.name[name.size()] == '\0');
}

// Index of the entry named `name`, or of the first free entry (negated and
// minus one), or table.count when the table is full and holds no such name.
int find(const VarTable& table, std::string_view name)
{
    for (int i = 0; i < table.count; ++i) {
        const VarEntry& entry = table.entries[i];
        if (entry.name[0] == '\0')
            return -i - 1;
        if (name_is(entry, name))
            return i;
    }
    return table.count;
}

}  // namespace

VarEntry* persistent_vars() { return persistent_table; }

void var_set(std::string_view name, int32_t value, int level)
{
    name = name.substr(0, std::min(name.size(), var_name_max));
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    if (name.empty())
        return;
    VarTable table = table_for(name, level);
    int index = find(table, name);
    const bool found = index >= 0 && index < table.count;
    if (name.starts_with("@end_") && found)
        value = std::max(value, int32_t{table.entries[index].value});

    if (value == 0) {
        if (!found)
            return;
        int last = index;
        while (last + 1 < table.count && table.entries[last + 1].name[0] != '\0')
            ++last;
        table.entries[index] = table.entries[last];
        table.entries[last] = VarEntry{};
        return;
    }
    if (found) {
        table.entries[index].value = value;
        return;
    }
    if (index == table.count) {
        script_error_report(utf8_to_sjis("変数バッファが溢れました"));
        return;
    }
    VarEntry& entry = table.entries[-index - 1];
    entry = VarEntry{};
    std::memcpy(entry.name, name.data(), name.size());
    entry.value = value;
}

int32_t var_get(std::string_view name, int level)
{
    name = name.substr(0, std::min(name.size(), var_name_max));
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    if (name.empty())
        return 0;
    VarTable table = table_for(name, level);
    int index = find(table, name);
    return index >= 0 && index < table.count ? table.entries[index].value : 0;
}

void vars_clear()
{
    std::memset(game_state.globals, 0, sizeof game_state.globals);
    std::memset(game_state.locals, 0, sizeof game_state.locals);
    std::memset(game_state.message_text, 0, sizeof game_state.message_text);
    string_area_clear();
}

void locals_clear(int level)
{
    if (level >= 0 && level < frame_count)
        std::memset(game_state.locals[level], 0, sizeof game_state.locals[level]);
}

void persistent_vars_clear() { std::memset(persistent_table, 0, sizeof persistent_table); }

}  // namespace r72
