// The directory of an archive (.PAK) in one of its four layouts, chosen by
// the first 16-bit word of the file:
//   "AD"    names of up to 25 bytes with a CRC of the full name, 32-byte entries
//   "AC"    names of up to 27 bytes, 32-byte entries
//   0x4000  keyed: a 32-bit key computed from the 8.3 name, 8-byte entries
//   other   8.3: the blank-padded upper-case 8.3 name, 16-byte entries
// Member i runs from its offset to the offset of entry i + 1; the last
// entry is an end marker, never a lookup result. All numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

enum class ArchiveLayout { short_names, keyed, ac, ad };

constexpr uint16_t keyed_layout_mark = 0x4000;
constexpr size_t ac_name_limit = 27;  // bytes of name an AC entry holds
constexpr size_t ad_name_limit = 25;  // bytes of name an AD entry holds
constexpr size_t ad_crc_name_limit = 63;

// A directory exactly as read from the file, entries in file order.
struct ArchiveDirectory {
    ArchiveLayout layout = ArchiveLayout::short_names;
    uint16_t count = 0;            // entries, end marker included
    std::vector<uint8_t> entries;  // count * entry_size bytes

    size_t entry_size() const;
    uint32_t offset(size_t index) const;
    // The name of an entry for listings (Shift-JIS): "ABC.HGO" for 8.3,
    // the stored name for AC/AD, "#" and the hex key for the keyed layout.
    std::string display_name(size_t index) const;
    uint32_t key(size_t index) const;  // keyed layout only
    uint16_t crc(size_t index) const;  // AD layout only
    // Members, the end marker left out.
    size_t member_count() const { return count == 0 ? 0 : count - 1u; }
};

// Reads exactly `size` bytes of the archive from where the previous read
// ended (the first read starts at byte 0); false when the file ends.
using ArchiveReader = std::function<bool(void* buffer, size_t size)>;

// Loads a directory from an archive of `file_length` bytes. A directory
// whose entries do not fit the file, or whose member offsets run past the
// end of the file or backwards, is refused with `error`.
bool archive_directory_read(const ArchiveReader& read, uint64_t file_length, ArchiveDirectory& out, std::string& error);
// The same over an archive held in memory.
bool archive_directory_parse(std::span<const uint8_t> archive, ArchiveDirectory& out, std::string& error);
// The same from a file on disk (a host path).
bool archive_directory_load(const std::string& path, ArchiveDirectory& out, std::string& error);

// The entry index of the member `name` (a file name, Shift-JIS; any
// directory part is ignored), or none.
std::optional<size_t> archive_directory_find(const ArchiveDirectory& directory, std::string_view name);

// The 11-byte blank-padded upper-case name of the 8.3 and keyed layouts;
// none when the base name is longer than 8 bytes.
std::optional<std::string> archive_short_name(std::string_view file_name);
// The key of the keyed layout for an 11-byte short name.
uint32_t archive_name_key(std::string_view short_name);
// CRC-16/XMODEM of the name, single-byte letters upper-cased, at most 63
// bytes (the AD layout).
uint16_t archive_name_crc(std::string_view file_name);
// The order of AC and AD names: ASCII letters without case, a Shift-JIS
// double-byte character as one unit, lead byte first. <0, 0 or >0.
int archive_name_compare(std::string_view a, std::string_view b);

}  // namespace r72
