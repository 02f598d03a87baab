/*
 * Checks member-name hashing, ordering and 8.3 short forms, then builds archives in each layout
 * and reads them back. archive_build turns a member list into archive bytes,
 * archive_directory_parse reads those bytes back into a directory, and archive_directory_find maps
 * a name to a member index. A member's bytes run from its offset to the next one, so the directory
 * holds one more offset than members. The last tests check that damaged directories and names a
 * layout cannot hold or tell apart are refused, each with an error text.
 */
#include "resource/archive_directory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/sjis.h"
#include "resource/archive_writer.h"

using namespace r72;

namespace {

using Bytes = std::vector<uint8_t>;

// Wraps a text as a member's bytes so expected contents can be compared as strings.
ArchiveMember member(const std::string& name, const std::string& text)
{
    return {name, Bytes(text.begin(), text.end())};
}

// Builds the archive and parses it back in one go. It uses EXPECT rather than ASSERT, so a failed
// build or parse still returns a directory and the caller's lookups then fail on their own. The
// raw bytes are copied out only when the caller asks for them.
ArchiveDirectory build(ArchiveLayout layout, std::vector<ArchiveMember> members, Bytes* archive_out = nullptr)
{
    Bytes archive;
    std::string error;
    EXPECT_TRUE(archive_build(layout, std::move(members), archive, error)) << error;
    ArchiveDirectory directory;
    EXPECT_TRUE(archive_directory_parse(archive, directory, error)) << error;
    if (archive_out) *archive_out = archive;
    return directory;
}

// The text of the member that `name` finds, or "<miss>".
std::string found(const ArchiveDirectory& directory, const Bytes& archive, std::string_view name)
{
    // An empty optional is reported as "<miss>" instead of indexing the directory.
    const std::optional<size_t> index = archive_directory_find(directory, name);
    if (!index) return "<miss>";
    const uint32_t start = directory.offset(*index);
    // The next member's offset marks this member's end; for the last member this is the end
    // marker, which equals the archive size.
    const uint32_t end = directory.offset(*index + 1);
    return std::string(archive.begin() + start, archive.begin() + end);
}

// Every layout, so that layout-independent tests can loop over them.
const ArchiveLayout all_layouts[] = {ArchiveLayout::short_names, ArchiveLayout::keyed, ArchiveLayout::ac,
                                     ArchiveLayout::ad};

void put_u32(Bytes& archive, size_t at, uint32_t value)
{
    // Writes little-endian; at() throws rather than writing past the end of a buffer that is too
    // short.
    for (int i = 0; i < 4; ++i) archive.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(ArchiveNames, KeyAndCrcOfKnownNames)
{
    // The key is taken over the padded 8.3 form that archive_short_name produces.
    EXPECT_EQ(archive_name_key("ABC     HGO"), 0x22405744u);
    EXPECT_EQ(archive_name_crc("123456789"), 0x31C3);  // the CRC-16/XMODEM check value
    // Upper and lower case give the same CRC, so lookups ignore case.
    EXPECT_EQ(archive_name_crc("abc.hgo"), archive_name_crc("ABC.HGO"));
    // Both bytes of a double-byte character stay as they are: the trail
    // byte 0x61 ('a') of this one is not upper-cased.
    EXPECT_NE(archive_name_crc("\x88\x61.txt"), archive_name_crc("\x88\x41.txt"));
    // The directory part is dropped, the base name is padded with spaces to eight characters and
    // the extension to three, all upper-cased; a name with no extension gets three spaces.
    EXPECT_EQ(*archive_short_name("data\\abc.hgo"), "ABC     HGO");
    EXPECT_EQ(*archive_short_name("readme"), "README     ");
    // A base name longer than eight characters has no short form, so an empty optional comes back
    // instead of a truncated name.
    EXPECT_FALSE(archive_short_name("ninechars.txt"));
}

TEST(ArchiveNames, OrderIsCaseBlindAndTakesDoubleByteCharactersWhole)
{
    // Equal apart from case gives 0, and a prefix sorts before the longer name.
    EXPECT_EQ(archive_name_compare("abc.TXT", "ABC.txt"), 0);
    EXPECT_LT(archive_name_compare("abc", "abcd"), 0);
    // Letters compare as lower case, so '_' (0x5F) sorts before them.
    EXPECT_LT(archive_name_compare("_x", "A"), 0);
    // A half-width kana (one byte, 0xB1) sorts before a double-byte
    // character with a lower lead byte (0x82 0xA0).
    EXPECT_LT(archive_name_compare("\xB1", "\x82\xA0"), 0);
}

TEST(ArchiveDirectory, EveryLayoutFindsItsMembers)
{
    for (const ArchiveLayout layout : all_layouts) {
        // The layout's number is added to each failure message inside the loop.
        SCOPED_TRACE(static_cast<int>(layout));
        Bytes archive;
        const ArchiveDirectory directory =
            build(layout,
                  {member("abc.hgo", "script"), member("README", "read me"), member("pic.ed8", "picture"),
                   member(utf8_to_sjis("表示.txt"), "sjis")},
                  &archive);
        EXPECT_EQ(directory.member_count(), 4u);
        EXPECT_EQ(found(directory, archive, "abc.hgo"), "script");
        EXPECT_EQ(found(directory, archive, "ABC.HGO"), "script");
        // Only the last path component is matched, so the same member is found with or without a
        // directory part.
        EXPECT_EQ(found(directory, archive, "data\\abc.hgo"), "script") << "the directory part plays no role";
        EXPECT_EQ(found(directory, archive, "readme"), "read me");
        EXPECT_EQ(found(directory, archive, "PIC.ed8"), "picture");
        EXPECT_EQ(found(directory, archive, utf8_to_sjis("表示.txt")), "sjis");
        // Same base name with another extension, and the base name with no extension, both miss:
        // the whole name must match.
        EXPECT_EQ(found(directory, archive, "abc.ed8"), "<miss>");
        EXPECT_EQ(found(directory, archive, "pic"), "<miss>");
    }
}

TEST(ArchiveDirectory, LongBaseNamesMissInShortLayoutsOnly)
{
    // AC and AD store long names whole, so a nine-character base name round-trips.
    for (const ArchiveLayout layout : {ArchiveLayout::ac, ArchiveLayout::ad}) {
        Bytes archive;
        const ArchiveDirectory directory = build(layout, {member("ninechars.txt", "long")}, &archive);
        EXPECT_EQ(found(directory, archive, "ninechars.txt"), "long");
    }
    // A nine-character name whose first eight fit an 8.3 entry still misses.
    for (const ArchiveLayout layout : {ArchiveLayout::short_names, ArchiveLayout::keyed}) {
        Bytes archive;
        const ArchiveDirectory directory = build(layout, {member("ninechar.txt", "eight")}, &archive);
        // The short layouts hold only eight characters of base name, and the lookup does not cut a
        // longer name down to match a stored one.
        EXPECT_EQ(found(directory, archive, "ninechars.txt"), "<miss>");
        EXPECT_EQ(found(directory, archive, "ninechar.txt"), "eight");
    }
}

// Two long names that differ only near the end, with a third that differs in the same spot; the
// lookup must still pick the right one and miss the third.
TEST(ArchiveDirectory, AdNamesCutToTheSameBytesAreToldApartByTheCrc)
{
    const std::string stem = "a_very_long_member_name_0";  // 25 bytes
    Bytes archive;
    const ArchiveDirectory directory =
        build(ArchiveLayout::ad, {member(stem + "1.ogg", "one"), member(stem + "2.ogg", "two")}, &archive);
    EXPECT_EQ(found(directory, archive, stem + "2.ogg"), "two");
    EXPECT_EQ(found(directory, archive, stem + "1.OGG"), "one");
    EXPECT_EQ(found(directory, archive, stem + "3.ogg"), "<miss>");
}

TEST(ArchiveDirectory, ManyMembersAreFoundInEverySearch)
{
    // Enough members for the keyed layout's coarse steps of 100 and a deep
    // bisection in AC and AD.
    std::vector<ArchiveMember> members;
    std::set<uint32_t> keys;
    // Members with a key already taken are skipped, because the keyed layout refuses two names
    // with the same key; i keeps counting until 450 distinct keys are found. Every third name gets
    // an "_A.OGG" extension, which keeps the names within 8.3.
    for (int i = 0; members.size() < 450; ++i) {
        const std::string name = "F" + std::to_string(i) + (i % 3 ? ".ED8" : "_A.OGG");
        if (keys.insert(archive_name_key(*archive_short_name(name))).second)
            members.push_back(member(name, "#" + std::to_string(i)));
    }
    for (const ArchiveLayout layout : all_layouts) {
        SCOPED_TRACE(static_cast<int>(layout));
        Bytes archive;
        const ArchiveDirectory directory = build(layout, members, &archive);
        for (const ArchiveMember& m : members)
            ASSERT_EQ(found(directory, archive, m.name), std::string(m.data.begin(), m.data.end())) << m.name;
        // A name beyond every built member must fall through each search.
        EXPECT_EQ(found(directory, archive, "F99999.ED8"), "<miss>");
    }
}

TEST(ArchiveDirectory, AMemberEndsWhereTheNextBegins)
{
    Bytes archive;
    const ArchiveDirectory directory =
        build(ArchiveLayout::short_names, {member("a.txt", "12345"), member("b.txt", "xy")}, &archive);
    // Offsets 0 and 1 are five bytes apart, the length of "12345".
    EXPECT_EQ(directory.offset(1) - directory.offset(0), 5u);
    EXPECT_EQ(directory.offset(2), archive.size()) << "the end marker closes the last member";
}

TEST(ArchiveDirectory, DamagedDirectoriesAreRefused)
{
    Bytes archive;
    build(ArchiveLayout::ac, {member("a.txt", "12345"), member("b.txt", "xy")}, &archive);
    Bytes past_end = archive;
    // Writes into the same directory position of the AC archive a value far past the file's size
    // and one small enough to break increasing order, as the case names say.
    put_u32(past_end, 16 + 32 + 28, 100000);
    Bytes backwards = archive;
    put_u32(backwards, 16 + 32 + 28, 10);
    Bytes count_too_big = archive;
    // Raises the entry count in byte 12 beyond what the file can hold.
    count_too_big[12] = 0xFF;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"offset past the end", past_end},
        {"offsets running backwards", backwards},
        {"more entries than the file holds", count_too_big},
        {"header cut short", Bytes(archive.begin(), archive.begin() + 8)},
        {"one byte", Bytes{7}},
        {"8.3 count with no entries", Bytes{5, 0, 0, 0}},
    };
    // Each damaged input must fail and must also leave an error text.
    for (const auto& c : cases) {
        ArchiveDirectory directory;
        std::string error;
        EXPECT_FALSE(archive_directory_parse(c.file, directory, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Names too long for a layout, and names that the layout's case-blind or keyed form makes equal,
// must make the build fail with an error text.
TEST(ArchiveBuild, RefusesNamesTheLayoutCannotHoldOrTellApart)
{
    const struct {
        const char* what;
        ArchiveLayout layout;
        std::vector<ArchiveMember> members;
    } cases[] = {
        {"base name over 8", ArchiveLayout::short_names, {member("ninechars.txt", "")}},
        {"extension over 3", ArchiveLayout::keyed, {member("a.text", "")}},
        {"the same 8.3 name", ArchiveLayout::short_names, {member("a.txt", ""), member("A.TXT", "")}},
        {"the same key", ArchiveLayout::keyed, {member("A.B", ""), member("X.@", "")}},
        {"AC name over 27 bytes", ArchiveLayout::ac, {member(std::string(28, 'n'), "")}},
        {"the same AC name", ArchiveLayout::ac, {member("Song.ogg", ""), member("song.OGG", "")}},
        {"AD name over 63 bytes", ArchiveLayout::ad, {member(std::string(64, 'n'), "")}},
    };
    for (const auto& c : cases) {
        Bytes archive;
        std::string error;
        EXPECT_FALSE(archive_build(c.layout, c.members, archive, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
