/*
 * Keeps the already-read data as one byte block. A header holds a magic, a table of 44-byte
 * entries from offset 16 and the total byte size of the bit area, and one bit array per script
 * file follows, with one bit for each pc. ar_load reads and checks the file or starts an empty
 * block, and ar_register gives a file its array. mark_read sets the bit of the current pc, and
 * read_skip_hit tests it for read-skip. ar_write saves the block, and the disable_f5 setting turns
 * all of this off.
 */
#include "save/read_data.h"

#include <cstring>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "engine/script_services.h"
#include "host/boxes.h"
#include "host/sjis.h"
#include "save/save_dialogs.h"
#include "save/save_folder.h"
#include "save/skip_modes.h"

namespace r72 {

namespace {

constexpr size_t entry_size = 44;
constexpr size_t entries_offset = 16;
// The total of bit-array bytes sits right after the entry table, and the arrays themselves start
// at read_data_header_size.
constexpr size_t total_offset = entries_offset + read_data_entry_count * entry_size;

std::vector<uint8_t> block;
std::vector<std::string> exclusions;

struct Entry {
    std::string_view name;
    int32_t length, size, offset;
};

// Little-endian, assembled byte by byte so the block needs no alignment.
int32_t get_i32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

void put_i32(uint8_t* p, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(uint32_t(value) >> (8 * i));
}

// No bounds test: index must lie from 0 to read_data_entry_count, and the end value serves as the
// table's end pointer.
uint8_t* entry_at(std::vector<uint8_t>& bytes, int index) { return bytes.data() + entries_offset + size_t(index) * entry_size; }

Entry read_entry(const uint8_t* p)
{
    const char* name = reinterpret_cast<const char*>(p);
    // An entry holds a name, then the length in bits at 32, the size in bytes at 36 and the offset
    // into the bit area at 40. strnlen stops at the field's end if the name is not terminated.
    return {std::string_view(name, strnlen(name, read_data_name_size)), get_i32(p + 32), get_i32(p + 36), get_i32(p + 40)};
}

int32_t total() { return get_i32(block.data() + total_offset); }

void fresh_block()
{
    block.assign(read_data_header_size, 0);
    std::memcpy(block.data(), read_data_magic, sizeof read_data_magic);
}

bool disabled() { return save_settings().disable_f5 != 0; }

// Names are cut one byte short of the field so the terminator set by read_data_parse is kept.
std::string_view entry_name(std::string_view name) { return name.substr(0, read_data_name_size - 1); }

int find_entry(std::string_view name)
{
    if (block.empty())
        return -1;
    name = entry_name(name);
    for (int i = 0; i < read_data_entry_count; ++i)
        if (read_entry(entry_at(block, i)).name == name && !name.empty())
            return i;
    return -1;
}

bool excluded(std::string_view file)
{
    for (const std::string& name : exclusions)
        if (name == file.substr(0, exclusion_name_max))
            return true;
    return false;
}

bool tracked(const ScriptFrame& frame)
{
    const std::string_view file(frame.file, strnlen(frame.file, sizeof frame.file));
    // With no exclusions, only frames whose resident value is 0 are tracked. Once any exclusion is
    // set, resident is ignored and only the listed files are passed over.
    if (exclusions.empty())
        return frame.resident == 0;
    return !excluded(file);
}

void remove_entry(int index)
{
    const Entry removed = read_entry(entry_at(block, index));
    // The removed array's bytes are erased, and every array stored after it moves down by its
    // size: with arrays at 0 (size 4) and 4 (size 2), removing the first moves the second to 0.
    const size_t bits = read_data_header_size + size_t(removed.offset);
    block.erase(block.begin() + std::ptrdiff_t(bits), block.begin() + std::ptrdiff_t(bits + size_t(removed.size)));
    for (int i = 0; i < read_data_entry_count; ++i) {
        uint8_t* p = entry_at(block, i);
        const Entry entry = read_entry(p);
        if (!entry.name.empty() && entry.offset > removed.offset)
            put_i32(p + 40, entry.offset - removed.size);
    }
    // Later entries close up.
    uint8_t* first = entry_at(block, index);
    uint8_t* end = entry_at(block, read_data_entry_count);
    // The table stays packed with the free slots at its end, and the last slot is cleared.
    std::memmove(first, first + entry_size, size_t(end - first) - entry_size);
    std::memset(end - entry_size, 0, entry_size);
    put_i32(block.data() + total_offset, total() - removed.size);
}

// The bit of `pc` in the entry of `file`: the byte and mask, or null.
uint8_t* bit_of(std::string_view file, int32_t pc, uint8_t& mask)
{
    const int index = find_entry(file);
    if (index < 0 || pc < 0)
        return nullptr;
    const Entry entry = read_entry(entry_at(block, index));
    // A pc past the array gives null: a 10-bit array has size 2, so pc 16 is out.
    if (pc / 8 >= entry.size)
        return nullptr;
    // pc 13 gives byte 1 and mask 0x20.
    mask = uint8_t(1u << (pc % 8));
    return block.data() + read_data_header_size + size_t(entry.offset) + size_t(pc / 8);
}

std::string_view frame_file(const ScriptFrame& frame) { return {frame.file, strnlen(frame.file, sizeof frame.file)}; }

}  // namespace

bool read_data_parse(std::string_view bytes, std::vector<uint8_t>& out)
{
    if (bytes.size() < read_data_header_size || std::memcmp(bytes.data(), read_data_magic, sizeof read_data_magic) != 0)
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t bits = get_i32(data + total_offset);
    // The total must fit in the bytes given. Any extra bytes after it are dropped by the copy
    // below.
    if (bits < 0 || size_t(bits) > bytes.size() - read_data_header_size)
        return false;
    for (int i = 0; i < read_data_entry_count; ++i) {
        const Entry entry = read_entry(data + entries_offset + size_t(i) * entry_size);
        if (entry.name.empty())
            continue;
        // Each used entry needs its size to equal its length rounded up to whole bytes (length 9
        // gives 2) and its array to lie inside the total. The int64 sums keep large values from
        // wrapping.
        if (entry.length < 0 || entry.size != int32_t((int64_t(entry.length) + 7) / 8) || entry.offset < 0 ||
            int64_t(entry.offset) + entry.size > bits)
            return false;
    }
    out.assign(data, data + read_data_header_size + size_t(bits));
    // Names are texts: keep them terminated.
    for (int i = 0; i < read_data_entry_count; ++i)
        out[entries_offset + size_t(i) * entry_size + read_data_name_size - 1] = 0;
    return true;
}

void ar_load()
{
    exclusions.clear();
    if (disabled())
        return;
    std::string bytes;
    // A missing, unreadable or malformed file gives an empty block, so its marks are dropped
    // without a message.
    if (!save_file_read(save_path(read_data_file_name()), bytes) || !read_data_parse(bytes, block))
        fresh_block();
}

int ar_write()
{
    // Nothing is written when load_save is off or before any block exists. 1 is returned only
    // after a failed write and its message.
    if (disabled() || !save_settings().load_save || block.empty())
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    if (save_file_write(save_path(read_data_file_name()), bytes))
        return 0;
    info_box(utf8_to_sjis("ARデータの書き込みに失敗しました"));
    return 1;
}

void ar_reset() { fresh_block(); }

void ar_register(std::string_view name, int32_t length)
{
    if (disabled() || block.empty() || !tracked(current_frame()))
        return;
    name = entry_name(name);
    const int index = find_entry(name);
    if (index >= 0) {
        // A file registered again with the same length keeps its marks. A new length drops its
        // array and starts it empty.
        if (read_entry(entry_at(block, index)).length == length)
            return;
        remove_entry(index);
    }
    const int32_t size = int32_t((int64_t(length) + 7) / 8);
    // A length of 0 or less leaves the file untracked, even after an older entry was removed.
    if (size <= 0)
        return;
    int free_index = -1;
    for (int i = 0; i < read_data_entry_count && free_index < 0; ++i)
        if (read_entry(entry_at(block, i)).name.empty())
            free_index = i;
    // With every entry in use the file is not tracked; the block does not grow.
    if (free_index < 0)
        return;
    // New arrays go at the end of the bit area, and the total grows by their size.
    const int32_t offset = total();
    block.resize(block.size() + size_t(size), 0);
    uint8_t* p = entry_at(block, free_index);
    std::memcpy(p, name.data(), name.size());
    put_i32(p + 32, length);
    put_i32(p + 36, size);
    put_i32(p + 40, offset);
    put_i32(block.data() + total_offset, offset + size);
}

void mark_read()
{
    // Nothing is marked inside a callback or while skip mode is on.
    if (interp.callback_depth > 0 || disabled() || skip_mode_on())
        return;
    const ScriptFrame& frame = current_frame();
    if (!tracked(frame))
        return;
    uint8_t mask = 0;
    uint8_t* byte = bit_of(frame_file(frame), frame.pc, mask);
    if (!byte)
        return;
    // The bit's old value decides: reaching a pc already read while read-skip is requested turns
    // read-skip on, unless a selection menu is open.
    const bool before = (*byte & mask) != 0;
    *byte |= mask;
    if (before && read_skip_requested() && interp.callback_depth == 0 && !save_dialogs().selection_menu_open())
        read_skip_on();
}

int read_skip_hit()
{
    if (disabled() || !read_skip_requested())
        return 0;
    // Frames are tried from the innermost outward; the first tracked frame decides, and untracked
    // ones are passed over.
    for (int level = game_state.level; level >= 0; --level) {
        const ScriptFrame& frame = game_state.frames[level];
        if (!tracked(frame))
            continue;
        uint8_t mask = 0;
        const uint8_t* byte = bit_of(frame_file(frame), frame.pc, mask);
        const int hit = byte && (*byte & mask) ? 1 : 0;
        modes_last_hit(hit);
        if (!hit)
            return 0;
        ScriptServices& services = script_services();
        // A left, right or middle click during a read-skip hit ends the modes, and the clicks are
        // cleared.
        if (services.click_present(Click::left) || services.click_present(Click::right) ||
            services.click_present(Click::middle)) {
            modes_end();
            services.clicks_clear();
        }
        return 1;
    }
    return 0;
}

bool read_data_marked(std::string_view name, int32_t pc)
{
    uint8_t mask = 0;
    const uint8_t* byte = bit_of(name, pc, mask);
    return byte && (*byte & mask);
}

const std::vector<uint8_t>& read_data_block() { return block; }

void read_data_exclude(std::string_view name)
{
    name = name.substr(0, exclusion_name_max);
    // Duplicates and names beyond exclusion_capacity are ignored. Names compare by their first
    // exclusion_name_max bytes.
    if (excluded(name) || exclusions.size() >= exclusion_capacity)
        return;
    exclusions.emplace_back(name);
}

void read_data_forget()
{
    // Clearing the block makes register, mark and write do nothing until ar_load or ar_reset
    // builds a new one.
    block.clear();
    exclusions.clear();
}

}  // namespace r72
