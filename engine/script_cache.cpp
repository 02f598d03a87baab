#include "engine/script_cache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/script_error.h"
#include "engine/script_services.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/sjis.h"

namespace r72 {

CodeArea current_code;

namespace {

ScriptCacheEntry entries[script_cache_entries];
int current_entry = -1;

// Until the archive layer is linked in, script files are read loose from
// the current folder.
std::vector<uint8_t> read_loose_file(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_box(utf8_to_sjis("ファイル[") + std::string(name) + utf8_to_sjis("]が開けません"));
        engine_exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScriptReader reader = read_loose_file;

int32_t read_i32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return int32_t(v);
}

void copy_name(char* to, size_t size, std::string_view from)
{
    from = from.substr(0, std::min(from.size(), size - 1));
    std::memset(to, 0, size);
    if (!from.empty())
        std::memcpy(to, from.data(), from.size());
}

void make_current(int index)
{
    current_entry = index;
    ScriptCacheEntry& entry = entries[index];
    entry.age = 0;
    current_code = {entry.code, entry.code_size};
    current_frame().resident = uint8_t(entry.resident);
}

// Sets up the function table and code area of a freshly filled entry. A
// table that does not fit the file is reported and treated as empty.
void parse_layout(ScriptCacheEntry& entry)
{
    const uint8_t* data = entry.data.data();
    const int64_t size = int64_t(entry.data.size());
    int64_t count = size >= 4 ? read_i32(data) : 0;
    if (size < 4 || count < 0 || 4 + count * int64_t(script_function_entry_size) > size) {
        script_error_reportf("スクリプトファイル[%s]の関数表が壊れています", entry.name);
        count = 0;
    }
    entry.count = int32_t(count);
    entry.functions = data + std::min<int64_t>(4, size);
    entry.code = entry.functions + count * script_function_entry_size;
    entry.code_size = int32_t(size - (entry.code - data));
}

int32_t lookup_in(const ScriptCacheEntry& entry, std::string_view function)
{
    for (int32_t i = 0; i < entry.count; ++i) {
        const uint8_t* row = entry.functions + i * script_function_entry_size;
        const char* name = reinterpret_cast<const char*>(row);
        if (strnlen(name, script_function_name_size) == function.size() &&
            std::memcmp(name, function.data(), function.size()) == 0)
            return read_i32(row + script_function_name_size);
    }
    return -1;
}

[[noreturn]] void cache_full(std::string_view name)
{
    error_box(utf8_to_sjis("スクリプトファイル[") + std::string(name) +
              utf8_to_sjis("]がスクリプトキャッシュに入りません"));
    engine_exit(1);
}

}  // namespace

void script_cache_set_reader(ScriptReader r) { reader = r ? r : read_loose_file; }

std::string script_file_name(std::string_view name)
{
    const size_t separator = name.find_last_of("\\/");
    const size_t base = separator == std::string_view::npos ? 0 : separator + 1;
    if (base == name.size())
        return std::string(name);
    size_t dot = name.find('.', base);
    std::string result(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
    return result + ".hgo";
}

void script_load(std::string_view name, int resident)
{
    const std::string file = script_file_name(name);
    copy_name(current_frame().file, sizeof current_frame().file, file);
    const std::string_view key(current_frame().file);

    int free_slot = -1;
    int64_t total = 0;
    for (int i = 0; i < script_cache_entries; ++i) {
        ScriptCacheEntry& entry = entries[i];
        if (!entry.loaded()) {
            free_slot = i;
            continue;
        }
        if (!entry.resident) {
            ++entry.age;
            total += entry.size;
        }
    }
    for (int i = 0; i < script_cache_entries; ++i) {
        if (entries[i].loaded() && key == entries[i].name) {
            make_current(i);
            return;
        }
    }

    std::vector<uint8_t> data = reader(key);
    const int64_t length = int64_t(data.size());
    while (free_slot < 0 || total + length > script_cache_budget) {
        int victim = -1;
        for (int i = 0; i < script_cache_entries; ++i)
            if (entries[i].loaded() && !entries[i].resident && (victim < 0 || entries[i].age > entries[victim].age))
                victim = i;
        if (victim < 0)
            cache_full(key);
        total -= entries[victim].size;
        entries[victim] = ScriptCacheEntry{};
        free_slot = victim;
    }

    ScriptCacheEntry& entry = entries[free_slot];
    copy_name(entry.name, sizeof entry.name, key);
    entry.data = std::move(data);
    entry.used = true;
    entry.resident = resident;
    entry.size = int32_t(length);
    parse_layout(entry);
    make_current(free_slot);
    script_services().script_loaded(key, entry.size);
}

int32_t script_lookup(std::string_view function)
{
    if (current_entry < 0)
        return -1;
    return lookup_in(entries[current_entry], function);
}

int script_find_function(std::string_view function, int current_first, ScriptFrame& record)
{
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
    current_entry = -1;
    current_code = {};
}

const ScriptCacheEntry& script_cache_entry(int index) { return entries[index]; }

int script_cache_current() { return current_entry; }

}  // namespace r72
