/*
 * Keeps loaded script files in a fixed table and makes one entry current, exposing its code
 * through current_code. script_load finds a file by its name with the hgo extension. When the file
 * is absent, it reads and splits it, evicting the least recently stamped non-resident entries
 * until a slot is free and the non-resident total fits the budget. Every load bumps
 * script_load_count and stamps the entry, so stamps order entries by last use. Every eviction or
 * clear bumps code_area_epoch. Function lookups search the current entry, then the resident ones.
 */
#include "engine/script_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/script_error.h"
#include "engine/script_services.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/sjis.h"
#include "resource/cpx.h"
#include "resource/file_layer.h"

namespace r72 {

CodeArea current_code;
CurrentScriptEntry current_script_entry;
uint32_t code_area_epoch = 0;
int64_t script_load_count = 0;

namespace {

ScriptCacheEntry entries[script_cache_entries];
int current_entry = -1;

void set_current_entry(int index)
{
    // Keeps the local index and the exported current_script_entry in step; -1 gives a null entry
    // pointer.
    current_entry = index;
    current_script_entry = {index >= 0 ? &entries[index] : nullptr, index};
}

bool names_equal(const ScriptCacheEntry& entry, std::string_view name)
{
    return entry.name_length == name.size() && std::memcmp(entry.name, name.data(), name.size()) == 0;
}

ScriptReader reader = script_file_load;

void copy_name(char* to, size_t size, std::string_view from)
{
    // Truncates to size - 1 bytes and zero-fills the rest, so the stored name always ends in a
    // NUL; e.g. size 8 and "abcdefghij" keep "abcdefg".
    from = from.substr(0, std::min(from.size(), size - 1));
    if (!from.empty())
        std::memmove(to, from.data(), from.size());
    std::memset(to + from.size(), 0, size - from.size());
}

// The name with its "hgo" extension. Calls and returns name the same few
// files again and again, so the latest answer is kept.
std::string_view cached_name(std::string_view name)
{
    // The returned view points into these statics, so it stays valid only until a call with a
    // different name.
    static std::string last_name, last_result;
    if (name != last_name) {
        last_result = name_with_ext(name, "hgo");
        last_name = name;
    }
    return last_result;
}

void make_current(int index)
{
    set_current_entry(index);
    ScriptCacheEntry& entry = entries[index];
    // The stamp is the load count of this use, so the smallest stamp marks the least recently used
    // entry.
    entry.stamp = script_load_count;
    current_code = {entry.file.code.data(), int32_t(entry.file.code.size())};
    current_frame().resident = uint8_t(entry.resident);
}

// Splits a freshly read file. A file whose layout is broken is reported
// and kept as a file without functions or code.
ScriptFile split_file(std::string_view name, const std::vector<uint8_t>& data)
{
    try {
        return script_file_read(data);
    } catch (const ScriptFileError& error) {
        script_error_reportf("スクリプトファイル[%s]が壊れています : %s", std::string(name).c_str(), error.what());
        return {};
    }
}

// Linear search over the file's function table: the first matching name wins, and -1 means none.
int32_t lookup_in(const ScriptCacheEntry& entry, std::string_view function)
{
    for (const ScriptFunction& row : entry.file.functions)
        if (row.name == function)
            return int32_t(row.entry);
    return -1;
}

[[noreturn]] void cache_full(std::string_view name)
{
    error_box(utf8_to_sjis("スクリプトファイル[") + std::string(name) +
              utf8_to_sjis("]がスクリプトキャッシュに入りません"));
    engine_exit(1);
}

}  // namespace

// Null restores the default reader, script_file_load.
void script_cache_set_reader(ScriptReader r) { reader = r ? r : script_file_load; }

std::vector<uint8_t> script_file_load(std::string_view name)
{
    std::vector<uint8_t> data = file_read_whole(name);
    // Uncompressed data is returned as read. Compressed data must pass the size check before the
    // buffer is allocated; either failure reports and yields an empty vector.
    if (cpx_detect(data) == cpx_none)
        return data;
    if (!cpx_size_plausible(data)) {
        script_error_reportf("スクリプトファイル[%s]の圧縮データが壊れています", std::string(name).c_str());
        return {};
    }
    std::vector<uint8_t> unpacked(cpx_unpacked_size(data));
    const CpxUnpackResult result = cpx_unpack_checked(unpacked, data);
    if (result.error != CpxError::none) {
        script_error_reportf("スクリプトファイル[%s]の圧縮データが壊れています", std::string(name).c_str());
        return {};
    }
    return unpacked;
}

void script_load(std::string_view name, int resident)
{
    // Calls and returns within one file load it by the name the frame took
    // from its entry: that needs neither the renaming nor the search.
    if (current_entry >= 0 && entries[current_entry].name_settled && names_equal(entries[current_entry], name)) {
        std::memcpy(current_frame().file, entries[current_entry].name, sizeof current_frame().file);
        ++script_load_count;
        make_current(current_entry);
        return;
    }
    const std::string_view wanted = cached_name(name);
    if (current_entry >= 0 && names_equal(entries[current_entry], wanted)) {
        // The file is current already (every call and return within one
        // file): the entry's name is the frame's name, padded alike.
        std::memcpy(current_frame().file, entries[current_entry].name, sizeof current_frame().file);
        ++script_load_count;
        make_current(current_entry);
        return;
    }
    // From here the frame's file holds the renamed, truncated and padded name, and key views it up
    // to its NUL.
    copy_name(current_frame().file, sizeof current_frame().file, wanted);
    const std::string_view key(current_frame().file);

    // Bumped before the search, so a hit below is stamped as the newest use.
    ++script_load_count;
    int free_slot = -1;
    int64_t total = 0;
    // A single pass finds a hit, the last free slot and the total size of the non-resident
    // entries; resident entries never count against the budget.
    for (int i = 0; i < script_cache_entries; ++i) {
        const ScriptCacheEntry& entry = entries[i];
        if (!entry.loaded()) {
            free_slot = i;
            continue;
        }
        if (names_equal(entry, key)) {
            make_current(i);
            return;
        }
        if (!entry.resident)
            total += entry.size;
    }

    // The file is read before any eviction, so its length decides how much must be freed.
    std::vector<uint8_t> data = reader(key);
    const int64_t length = int64_t(data.size());
    // E.g. with a budget of 100, a total of 80 and a 30-byte file, evicting an oldest entry of 20
    // bytes leaves 60 + 30 = 90, and the loop stops.
    while (free_slot < 0 || total + length > script_cache_budget) {
        int victim = -1;
        for (int i = 0; i < script_cache_entries; ++i)
            if (entries[i].loaded() && !entries[i].resident && (victim < 0 || entries[i].stamp < entries[victim].stamp))
                victim = i;
        // Only resident or free entries remain, so the file cannot fit and the engine ends.
        if (victim < 0)
            cache_full(key);
        total -= entries[victim].size;
        entries[victim] = ScriptCacheEntry{};
        // The freed code invalidates any name sites that pointed into it.
        ++code_area_epoch;
        free_slot = victim;
    }

    ScriptCacheEntry& entry = entries[free_slot];
    copy_name(entry.name, sizeof entry.name, key);
    entry.name_length = key.size();
    // Marks a key the renaming leaves unchanged, which enables the first fast path on later loads.
    entry.name_settled = name_with_ext(key, "hgo") == key;
    entry.file = split_file(key, data);
    entry.used = true;
    entry.resident = resident;
    entry.size = int32_t(length);
    make_current(free_slot);
    script_services().script_loaded(key, entry.size);
}

ScriptReentry script_reentry_of(int entry)
{
    // Gives a pointer to the entry's stamp, which changes on each later use of that entry.
    return {&entries[entry].stamp, uint8_t(entries[entry].resident)};
}

void script_reenter(int entry)
{
    // Makes the entry current by index, with no search or read, but still counts it as a load.
    ++script_load_count;
    make_current(entry);
}

bool script_reload_current()
{
    const int entry = script_current_for_frame();
    // With -1 the current entry stays as it was.
    if (entry < 0)
        return false;
    script_reenter(entry);
    return true;
}

int32_t script_lookup(std::string_view function)
{
    if (current_entry < 0)
        return -1;
    return lookup_in(entries[current_entry], function);
}

int script_find_function(std::string_view function, int current_first, ScriptFrame& record)
{
    // The record is reset first, so only the function name, file, pc and, for a current-file hit,
    // resident are ever set.
    record = ScriptFrame{};
    copy_name(record.function, sizeof record.function, function);
    if (current_first) {
        int32_t pc = script_lookup(function);
        if (pc >= 0) {
            std::memcpy(record.file, current_frame().file, sizeof record.file);
            record.resident = current_frame().resident;
            record.pc = pc;
            return 0;
        }
    }
    // Resident entries are searched in table order, and the first match wins.
    for (const ScriptCacheEntry& entry : entries) {
        if (!entry.loaded() || !entry.resident)
            continue;
        int32_t pc = lookup_in(entry, function);
        if (pc >= 0) {
            std::memcpy(record.file, entry.name, sizeof record.file);
            record.pc = pc;
            return 0;
        }
    }
    record = ScriptFrame{};
    return 1;
}

int script_function_exists(std::string_view function, int current_first)
{
    ScriptFrame record;
    return script_find_function(function, current_first, record) == 0 ? 1 : 0;
}

void script_cache_clear()
{
    for (ScriptCacheEntry& entry : entries)
        entry = ScriptCacheEntry{};
    // Every code area is freed, so all name sites must be refilled.
    ++code_area_epoch;
    set_current_entry(-1);
    current_code = {};
}

const ScriptCacheEntry& script_cache_entry(int index) { return entries[index]; }


int32_t script_cache_age(int index)
{
    const ScriptCacheEntry& entry = entries[index];
    // Gives the loads since the entry's last use, and 0 for free or resident entries; e.g. a count
    // of 50 and a stamp of 42 give 8.
    return entry.loaded() && !entry.resident ? int32_t(script_load_count - entry.stamp) : 0;
}

}  // namespace r72
