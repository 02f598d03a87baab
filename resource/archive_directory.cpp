// Archive directories: loading with bounds checks, and the lookups of the
// four layouts.
//
// 8.3 and keyed archives know a member by its blank-padded upper-case 8.3
// name (the keyed layout only by a 32-bit key computed from it); AC and AD
// archives hold the name itself, sorted for a bisection search with a
// case-blind, multibyte-aware order, AD with a CRC that tells apart names
// cut to the same 25 bytes.
#include "resource/archive_directory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "host/io_busy.h"
#include "resource/file_name.h"

namespace r72 {

namespace {

// The 8-character base plus the 3-character extension, compared at the start of each 8.3 entry.
constexpr size_t short_name_size = 11;
constexpr size_t keyed_search_step = 100;

// The fixed table of the keyed layout's name key.
constexpr std::array<uint8_t, 32> key_table = {0,  10, 25, 9,  29, 5, 11, 23, 7,  31, 27, 28, 26, 18, 4,  1,
                                               15, 21, 20, 16, 12, 2, 17, 3,  24, 6,  19, 30, 22, 8,  14, 13};

// Little-endian; u32_at joins two of these, low half first.
uint16_t u16_at(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
uint32_t u32_at(const uint8_t* at)
{
    return u16_at(at) | static_cast<uint32_t>(u16_at(at + 2)) << 16;
}

const uint8_t* entry_at(const ArchiveDirectory& directory, size_t index)
{
    // No bounds check: callers keep index below member_count, or at it only where the entry after
    // the last is meant.
    return directory.entries.data() + index * directory.entry_size();
}

size_t name_field_size(ArchiveLayout layout)
{
    // AD keeps its CRC in bytes 26-27, so its name field is two bytes shorter; both layouts keep
    // the offset at byte 28.
    return layout == ArchiveLayout::ac ? 28 : 26;
}

// A NUL-terminated name inside a fixed field.
std::string_view field_text(const uint8_t* field, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(field);
    // A field with no NUL is taken whole.
    return {text, static_cast<size_t>(std::find(text, text + size, '\0') - text)};
}

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

uint8_t swap_nibbles(uint8_t byte)
{
    // Swaps the two halves of the byte, so 0x4B becomes 0xB4.
    return static_cast<uint8_t>(byte << 4 | byte >> 4);
}

std::optional<size_t> find_short(const ArchiveDirectory& directory, std::string_view short_name)
{
    for (size_t i = 0; i < directory.member_count(); ++i)
        if (std::memcmp(entry_at(directory, i), short_name.data(), short_name_size) == 0) return i;
    return std::nullopt;
}

// Coarse steps of 100 entries while the key there is not greater, one step
// back, then entry by entry.
std::optional<size_t> find_keyed(const ArchiveDirectory& directory, uint32_t wanted)
{
    const size_t members = directory.member_count();
    // Keys must ascend. Example: with 350 members and the wanted key among entries 200-299, index
    // goes 100, 200, 300 and stops because key(300) is greater. It then steps back to 200 and
    // scans from there. With fewer than 100 members the scan starts at 0.
    size_t index = keyed_search_step;
    while (index < members && directory.key(index) <= wanted) index += keyed_search_step;
    // index is at least 100 here, so the subtraction cannot wrap.
    for (index -= keyed_search_step; index < members; ++index)
        if (directory.key(index) == wanted) return index;
    return std::nullopt;
}

int compare_named(const ArchiveDirectory& directory, size_t index, std::string_view name, uint16_t crc)
{
    const uint8_t* entry = entry_at(directory, index);
    const int order = archive_name_compare(name, field_text(entry, name_field_size(directory.layout)));
    // AC entries carry no CRC, so the name order alone decides.
    if (order != 0 || directory.layout == ArchiveLayout::ac) return order;
    // The difference's sign is all that counts; it breaks ties between AD names that share the
    // stored prefix.
    return static_cast<int>(crc) - static_cast<int>(directory.crc(index));
}

std::optional<size_t> find_named(const ArchiveDirectory& directory, std::string_view file_name)
{
    const size_t limit = directory.layout == ArchiveLayout::ac ? ac_name_limit : ad_name_limit;
    // Cut to the stored length so it compares equal to a truncated entry name. The CRC is taken
    // from the full name.
    const std::string_view name = file_name.substr(0, limit);
    const uint16_t crc = directory.layout == ArchiveLayout::ad ? archive_name_crc(file_name) : 0;
    size_t low = 0;
    size_t high = directory.member_count();
    // A bisection that needs the entries sorted by archive_name_compare, then by CRC for AD; a
    // negative order means the name lies in the lower half.
    while (low < high) {
        // Written this way so low + high cannot overflow.
        const size_t middle = low + (high - low) / 2;
        const int order = compare_named(directory, middle, name, crc);
        if (order == 0) return middle;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return std::nullopt;
}

// One comparison unit: a double-byte character, or a single byte with
// ASCII letters folded to lower case; 0 at the end.
unsigned next_unit(std::string_view text, size_t& at)
{
    if (at >= text.size()) return 0;
    // A double-byte unit is lead << 8 | trail, so bytes 0x88 0x9F give 0x889F. These units sort
    // after every single byte.
    if (sjis_double_at(text, at)) {
        const unsigned unit = static_cast<uint8_t>(text[at]) << 8 | static_cast<uint8_t>(text[at + 1]);
        at += 2;
        return unit;
    }
    const auto byte = static_cast<uint8_t>(text[at++]);
    // Only ASCII upper-case letters fold, so 'A' (0x41) compares as 'a' (0x61).
    return byte >= 'A' && byte <= 'Z' ? byte + 32u : byte;
}

}  // namespace

size_t ArchiveDirectory::entry_size() const
{
    switch (layout) {
        case ArchiveLayout::short_names:
            return 16;
        case ArchiveLayout::keyed:
            return 8;
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            return 32;
    }
    // Reached only for a layout value outside the enum.
    return 16;
}

uint32_t ArchiveDirectory::offset(size_t index) const
{
    const uint8_t* entry = entry_at(*this, index);
    switch (layout) {
        case ArchiveLayout::short_names:
            return u32_at(entry + 12);
        case ArchiveLayout::keyed:
            return u32_at(entry + 4);
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            return u32_at(entry + 28);
    }
    return 0;
}

uint32_t ArchiveDirectory::key(size_t index) const
{
    // A keyed entry starts with its 32-bit name key; its offset follows at byte 4.
    return u32_at(entry_at(*this, index));
}

uint16_t ArchiveDirectory::crc(size_t index) const
{
    return u16_at(entry_at(*this, index) + 26);
}

std::string ArchiveDirectory::display_name(size_t index) const
{
    const uint8_t* entry = entry_at(*this, index);
    switch (layout) {
        case ArchiveLayout::short_names: {
            const auto* text = reinterpret_cast<const char*>(entry);
            // An 8-byte base and a 3-byte extension with trailing blanks removed, so "README  TXT"
            // shows as "README.TXT". A blank extension adds no dot.
            const std::string_view base = trim_blanks({text, 8});
            const std::string_view extension = trim_blanks({text + 8, 3});
            std::string name(base);
            if (!extension.empty()) name += "." + std::string(extension);
            return name;
        }
        case ArchiveLayout::keyed: {
            char text[16];
            // A keyed entry holds no name, so it shows as '#' and its key in eight hex digits.
            std::snprintf(text, sizeof text, "#%08X", key(index));
            return text;
        }
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            return std::string(field_text(entry, name_field_size(layout)));
    }
    return {};
}

bool archive_directory_read(const ArchiveReader& read, uint64_t file_length, ArchiveDirectory& out, std::string& error)
{
    // Reset first, so any failure leaves an empty directory behind.
    out = {};
    uint8_t header[16] = {};
    if (file_length < 2 || !read(header, 2)) {
        error = "the file is too short to hold a directory";
        return false;
    }
    const uint16_t first = u16_at(header);
    size_t header_size = 2;
    // These two marks choose AD or AC, with a 16-byte header whose member count is at bytes 12-13.
    if (first == 0x4441 || first == 0x4341) {
        out.layout = first == 0x4441 ? ArchiveLayout::ad : ArchiveLayout::ac;
        header_size = 16;
        if (file_length < header_size || !read(header + 2, 14)) {
            error = "the file is too short to hold a directory header";
            return false;
        }
        out.count = u16_at(header + 12);
    } else if (first == keyed_layout_mark) {
        out.layout = ArchiveLayout::keyed;
        header_size = 4;
        if (file_length < header_size || !read(header + 2, 2)) {
            error = "the file is too short to hold a directory header";
            return false;
        }
        out.count = u16_at(header + 2);
    } else {
        out.layout = ArchiveLayout::short_names;
        out.count = first;
    }

    // Computed in 64 bits; at most 65535 × 32 bytes, so it cannot overflow.
    const uint64_t directory_size = uint64_t{out.count} * out.entry_size();
    // Example: an AC archive with 100 members needs 16 + 100 × 32 = 3216 bytes.
    if (header_size + directory_size > file_length) {
        error = "the directory of " + std::to_string(out.count) + " entries does not fit in the file of " +
                std::to_string(file_length) + " bytes";
        return false;
    }
    out.entries.resize(directory_size);
    // A count of 0 skips the read and is a valid empty directory.
    if (directory_size > 0 && !read(out.entries.data(), directory_size)) {
        error = "the directory cannot be read";
        return false;
    }
    // Offsets may not pass the file's end or go down. Equal offsets are allowed, which gives
    // zero-size members.
    for (size_t i = 0; i < out.count; ++i) {
        if (out.offset(i) > file_length) {
            error = "entry " + std::to_string(i) + " starts at " + std::to_string(out.offset(i)) +
                    ", past the end of the file (" + std::to_string(file_length) + " bytes)";
            return false;
        }
        if (i > 0 && out.offset(i) < out.offset(i - 1)) {
            error = "entry " + std::to_string(i) + " starts before the entry ahead of it";
            return false;
        }
    }
    return true;
}

bool archive_directory_parse(std::span<const uint8_t> archive, ArchiveDirectory& out, std::string& error)
{
    size_t at = 0;
    // at never passes archive.size(), so the subtraction cannot wrap.
    const ArchiveReader read = [&](void* buffer, size_t size) {
        if (size > archive.size() - at) return false;
        std::memcpy(buffer, archive.data() + at, size);
        at += size;
        return true;
    };
    return archive_directory_read(read, archive.size(), out, error);
}

bool archive_directory_load(const std::string& path, ArchiveDirectory& out, std::string& error)
{
    IoBusy busy;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const ArchiveReader read = [&](void* buffer, size_t size) { return std::fread(buffer, 1, size, file) == size; };
    // ftell returns -1 on failure, which is caught here; the reads then run on from the start of
    // the file.
    const bool ok = length >= 0 && archive_directory_read(read, static_cast<uint64_t>(length), out, error);
    std::fclose(file);
    return ok;
}

std::optional<size_t> archive_directory_find(const ArchiveDirectory& directory, std::string_view name)
{
    // Only the part after any folder is looked up; members are stored without folders.
    const std::string_view file_name = file_name_part(name);
    switch (directory.layout) {
        case ArchiveLayout::short_names:
        case ArchiveLayout::keyed: {
            const std::optional<std::string> short_name = archive_short_name(file_name);
            // A base longer than 8 characters can match no 8.3 or keyed entry.
            if (!short_name) return std::nullopt;
            if (directory.layout == ArchiveLayout::short_names) return find_short(directory, *short_name);
            return find_keyed(directory, archive_name_key(*short_name));
        }
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            return find_named(directory, file_name);
    }
    return std::nullopt;
}

std::optional<std::string> archive_short_name(std::string_view file_name)
{
    const NameParts parts = split_name(file_name_part(file_name));
    if (parts.base.size() > 8) return std::nullopt;
    std::string base(parts.base);
    // The extension loses its dot and is cut to 3 characters, so "data.text" becomes "DATA
    // TEX".
    std::string extension(parts.extension.substr(parts.extension.empty() ? 0 : 1).substr(0, 3));
    base.resize(8, ' ');
    extension.resize(3, ' ');
    std::string name = base + extension;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return name;
}

uint32_t archive_name_key(std::string_view short_name)
{
    // Positions past the name read as blanks, matching the padded form.
    const auto n = [&](size_t i) { return static_cast<uint8_t>(i < short_name.size() ? short_name[i] : ' '); };
    const auto e = [&](size_t i) { return i < 3 ? n(8 + i) : uint8_t{0}; };
    uint32_t key = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Byte i is base[i] XOR the nibble-swapped base[i+4] XOR the table entry picked by the low
        // 5 bits of extension byte i. Byte 3 has no extension byte and always uses table[0].
        const uint8_t byte = n(i) ^ swap_nibbles(n(i + 4)) ^ key_table[e(i) & 0x1F];
        key |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return key;
}

uint16_t archive_name_crc(std::string_view file_name)
{
    // Upper-cased and cut to ad_crc_name_limit, so the CRC ignores case and anything past that
    // limit.
    const std::string name = sjis_upper(file_name.substr(0, ad_crc_name_limit));
    uint16_t crc = 0;
    for (const char c : name) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
        // CRC-16 with polynomial 0x1021, starting from 0 and taking the most significant bit
        // first.
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

int archive_name_compare(std::string_view a, std::string_view b)
{
    size_t at_a = 0;
    size_t at_b = 0;
    for (;;) {
        const unsigned unit_a = next_unit(a, at_a);
        const unsigned unit_b = next_unit(b, at_b);
        // The end of a name counts as 0, so a prefix sorts first: "ab" comes before "abc".
        if (unit_a != unit_b) return unit_a < unit_b ? -1 : 1;
        if (unit_a == 0) return 0;
    }
}

}  // namespace r72
