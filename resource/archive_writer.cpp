/*
 * Builds a complete archive image in memory for one of the four directory layouts. archive_build
 * turns each member into an Entry holding its directory bytes without the offset, using
 * short_entry for 8.3 and keyed or named_entry for AC and AD. It then rejects names the lookup
 * could not tell apart, which sorts the entries for every layout but 8.3, and rejects entry counts
 * that do not fit. Finally it writes the header, each entry followed by its 32-bit offset, the end
 * marker with the end offset, and the member data in the same entry order.
 */
#include "resource/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/sjis.h"
#include "resource/file_name.h"

namespace r72 {

namespace {

// member points into the vector that archive_build takes by value, so it stays valid for the whole
// build; sorting moves it along with the bytes, which keeps each entry paired with its data.
struct Entry {
    std::vector<uint8_t> bytes;  // the directory entry without its offset
    const ArchiveMember* member = nullptr;
};

std::string shown(const std::string& name)
{
    return "\"" + sjis_to_utf8(name) + "\"";
}

// Succeeds only for a base of 1 to 8 bytes and an extension that split_name gives as at most 4
// bytes; otherwise error names the member.
bool short_entry(ArchiveLayout layout, const ArchiveMember& member, Entry& entry, std::string& error)
{
    const NameParts parts = split_name(member.name);
    if (parts.base.empty() || parts.base.size() > 8 || parts.extension.size() > 4) {
        error = shown(member.name) + " does not fit an 8.3 name";
        return false;
    }
    // archive_short_name is empty only for a base over 8 bytes, which the check above has already
    // refused.
    const std::string name = *archive_short_name(member.name);
    if (layout == ArchiveLayout::short_names) {
        entry.bytes.assign(name.begin(), name.end());
        // The 11 name bytes plus one zero byte, with the 4-byte offset added later, make the
        // 16-byte 8.3 entry; a keyed entry is the 4-byte key plus the offset, 8 bytes.
        entry.bytes.resize(12, 0);
    } else {
        const uint32_t key = archive_name_key(name);
        entry.bytes = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                       static_cast<uint8_t>(key >> 24)};
    }
    return true;
}

bool named_entry(ArchiveLayout layout, const ArchiveMember& member, Entry& entry, std::string& error)
{
    // AD accepts up to 63 bytes even though it stores only 25, because its CRC covers the whole
    // name; a zero byte is refused since stored names end at the first zero.
    const size_t limit = layout == ArchiveLayout::ac ? ac_name_limit : ad_crc_name_limit;
    if (member.name.empty() || member.name.size() > limit || member.name.find('\0') != std::string::npos) {
        error = shown(member.name) + " does not fit an " + (layout == ArchiveLayout::ac ? "AC" : "AD") +
                " entry (1 to " + std::to_string(limit) + " bytes)";
        return false;
    }
    // 28 bytes plus the offset make the 32-byte entry. For example, a 40-byte AD name keeps its
    // first 25 bytes, and the CRC of all 40 goes in bytes 26 and 27.
    entry.bytes.assign(28, 0);
    const size_t kept = std::min(member.name.size(), layout == ArchiveLayout::ac ? ac_name_limit : ad_name_limit);
    std::memcpy(entry.bytes.data(), member.name.data(), kept);
    if (layout == ArchiveLayout::ad) {
        const uint16_t crc = archive_name_crc(member.name);
        entry.bytes[26] = static_cast<uint8_t>(crc);
        entry.bytes[27] = static_cast<uint8_t>(crc >> 8);
    }
    return true;
}

// The order and sameness of entries, as the layout's lookup sees them.
int entry_order(ArchiveLayout layout, const Entry& a, const Entry& b)
{
    switch (layout) {
        case ArchiveLayout::short_names:
            return std::memcmp(a.bytes.data(), b.bytes.data(), 11) == 0 ? 0 : -1;
        case ArchiveLayout::keyed: {
            const auto key = [](const Entry& e) {
                return e.bytes[0] | e.bytes[1] << 8 | e.bytes[2] << 16 | static_cast<uint32_t>(e.bytes[3]) << 24;
            };
            const uint32_t key_a = key(a), key_b = key(b);
            return key_a < key_b ? -1 : key_a > key_b ? 1 : 0;
        }
        case ArchiveLayout::ac:
        case ArchiveLayout::ad: {
            const auto name = [](const Entry& e) {
                const auto* text = reinterpret_cast<const char*>(e.bytes.data());
                return std::string_view(text, strnlen(text, 26));
            };
            const int order = archive_name_compare(name(a), name(b));
            if (order != 0 || layout == ArchiveLayout::ac) return order;
            // AD names that compare equal over their stored bytes are told apart by the CRC of the
            // full names; the difference of two 16-bit values fits an int.
            const int crc_a = a.bytes[26] | a.bytes[27] << 8;
            const int crc_b = b.bytes[26] | b.bytes[27] << 8;
            return crc_a - crc_b;
        }
    }
    return 0;
}

const char* sameness(ArchiveLayout layout)
{
    switch (layout) {
        case ArchiveLayout::short_names:
            return "the same 8.3 name";
        case ArchiveLayout::keyed:
            return "the same key";
        case ArchiveLayout::ac:
            return "the same name";
        case ArchiveLayout::ad:
            return "the same name and CRC";
    }
    return "";
}

// 8.3 archives keep the given order and are searched front to back; the
// other layouts are sorted for their searches.
bool refuse_same_names(ArchiveLayout layout, std::vector<Entry>& entries, std::string& error)
{
    // A map keyed by the 11 name bytes finds a repeat without reordering, and the error names the
    // earlier holder first.
    if (layout == ArchiveLayout::short_names) {
        std::map<std::string, const Entry*> seen;
        for (const Entry& entry : entries) {
            const auto [at, fresh] = seen.emplace(std::string(entry.bytes.begin(), entry.bytes.begin() + 11), &entry);
            if (!fresh) {
                error =
                    shown(at->second->member->name) + " and " + shown(entry.member->name) + " have " + sameness(layout);
                return false;
            }
        }
        return true;
    }
    // Once sorted, equal entries are neighbours, so one pass over adjacent pairs finds every
    // clash; the stable sort keeps clashing members in their given order for the message.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return entry_order(layout, a, b) < 0; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entry_order(layout, entries[i - 1], entries[i]) == 0) {
            error = shown(entries[i - 1].member->name) + " and " + shown(entries[i].member->name) + " have " +
                    sameness(layout);
            return false;
        }
    return true;
}

// The entry count includes the end marker and is 16 bits. In the 8.3
// layout it is also the first word of the file, so it must not read as
// the mark of another layout.
bool refuse_count(ArchiveLayout layout, size_t members, std::string& error)
{
    // The count includes the end marker, so 0xFFFF entries allow at most 65534 members.
    const size_t count = members + 1;
    if (count > 0xFFFF) {
        error = "an archive holds at most 65534 members";
        return false;
    }
    // These are the keyed mark and the words that "AC" and "AD" form as the first two bytes, which
    // are the same bytes directory_header writes. For example, 16383 members give a count of
    // 0x4000 and are refused.
    if (layout == ArchiveLayout::short_names && (count == keyed_layout_mark || count == 0x4341 || count == 0x4441)) {
        error = "an 8.3 archive of " + std::to_string(members) +
                " members would be read as another layout; add or leave out a member";
        return false;
    }
    return true;
}

void put_u16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// The header is 2 bytes for 8.3, 4 for keyed (mark, then count) and 16 for AC and AD (count at
// bytes 12 and 13), and the first offset is computed from these sizes.
std::vector<uint8_t> directory_header(ArchiveLayout layout, uint16_t count)
{
    std::vector<uint8_t> out;
    switch (layout) {
        case ArchiveLayout::short_names:
            put_u16(out, count);
            break;
        case ArchiveLayout::keyed:
            put_u16(out, keyed_layout_mark);
            put_u16(out, count);
            break;
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            out.assign(16, 0);
            out[0] = 'A';
            out[1] = layout == ArchiveLayout::ac ? 'C' : 'D';
            out[12] = static_cast<uint8_t>(count);
            out[13] = static_cast<uint8_t>(count >> 8);
            break;
    }
    return out;
}

// The end marker: an entry past every name (keyed: the greatest key).
std::vector<uint8_t> end_marker(ArchiveLayout layout)
{
    switch (layout) {
        case ArchiveLayout::short_names:
            return std::vector<uint8_t>(12, 0);
        case ArchiveLayout::keyed:
            return {0xFF, 0xFF, 0xFF, 0xFF};
        case ArchiveLayout::ac:
        case ArchiveLayout::ad:
            return std::vector<uint8_t>(28, 0);
    }
    return {};
}

}  // namespace

bool archive_build(ArchiveLayout layout, std::vector<ArchiveMember> members, std::vector<uint8_t>& out,
                   std::string& error)
{
    const bool named = layout == ArchiveLayout::ac || layout == ArchiveLayout::ad;
    std::vector<Entry> entries(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        entries[i].member = &members[i];
        if (!(named ? named_entry(layout, members[i], entries[i], error)
                    : short_entry(layout, members[i], entries[i], error)))
            return false;
    }
    // Duplicates are checked first because refuse_same_names also sorts entries into their final
    // order for every layout but 8.3.
    if (!refuse_same_names(layout, entries, error) || !refuse_count(layout, entries.size(), error)) return false;

    const auto count = static_cast<uint16_t>(entries.size() + 1);
    out = directory_header(layout, count);
    const uint64_t entry_size = layout == ArchiveLayout::keyed ? 8 : layout == ArchiveLayout::short_names ? 16 : 32;
    // Member data begin after the header and all count entries, the end marker included. For
    // example, keyed with members of 10 and 5 bytes gives 4 + 3 * 8 = 28, so the offsets are 28
    // and 38, with an end offset of 43.
    uint64_t offset = out.size() + count * entry_size;
    for (const Entry& entry : entries) {
        offset += entry.member->data.size();
        // Checked after each member in 64 bits, so the running total never wraps and every offset
        // written later fits 32 bits.
        if (offset > 0xFFFFFFFFu) {
            error = "the archive would be larger than 4 GiB";
            return false;
        }
    }
    // The second pass restarts from the same first offset and writes it after each entry's bytes;
    // the end marker carries the end of the last member, so member i spans from offset i to offset
    // i + 1.
    offset = out.size() + count * entry_size;
    for (const Entry& entry : entries) {
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
        put_u32(out, static_cast<uint32_t>(offset));
        offset += entry.member->data.size();
    }
    const std::vector<uint8_t> marker = end_marker(layout);
    out.insert(out.end(), marker.begin(), marker.end());
    put_u32(out, static_cast<uint32_t>(offset));
    // Data go out in entry order, which after sorting may differ from the given order, matching
    // the offsets just written.
    for (const Entry& entry : entries) out.insert(out.end(), entry.member->data.begin(), entry.member->data.end());
    return true;
}

}  // namespace r72
