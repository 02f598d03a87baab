/*
 * Tests the music name table and the helpers that build MIDI, extension and CD track file names.
 * sample_table fills a table whose entries are numbered in order of adding, with an empty-named
 * terminator partway through. LookupByNameKey checks how lookup turns a name into its key: case is
 * ignored, the name is cut at the first '.', and only the part after the first ':' is kept. It
 * also checks what comes back for names that are missing or placed after the terminator. The
 * remaining tests cover the table's capacity and the file name builders.
 */
#include <gtest/gtest.h>

#include "audio/music_names.h"
#include "audio/music_table.h"

namespace r72 {
namespace {

// Each entry gets its position as its index and the second argument as its loop value: BGM01 is
// index 1 with loop 1, bgm02 is index 2 with loop 0. The terminator makes after_end unreachable,
// even though it is added.
MusicTable sample_table()
{
    MusicTable table;
    table.add("opening", 0);
    table.add("BGM01", 1);
    table.add("bgm02", 0);
    table.add("battle", 1);
    table.add("", music_table_end_value);
    table.add("after_end", 0);
    return table;
}

struct LookupCase {
    const char* name;
    int32_t index;
    int32_t loop;
};

TEST(MusicTable, LookupByNameKey)
{
    // A miss returns index 0 with loop 1, so it differs from "opening" (index 0, loop 0) only in
    // the loop field.
    const LookupCase cases[] = {
        {"opening", 0, 0},
        {"bgm01", 1, 1},           // without case
        {"BGM02.mid", 2, 0},        // cut at the first '.'
        {"cd:battle", 3, 1},        // after the first ':'
        {"x:battle.ogg", 3, 1},
        {"after_end", 0, 1},        // past the terminator: not listed
        {"missing", 0, 1},
        {"", 0, 1},
    };
    MusicTable table = sample_table();
    for (const LookupCase& c : cases) {
        MusicLookup found = table.lookup(c.name);
        EXPECT_EQ(found.index, c.index) << c.name;
        EXPECT_EQ(found.loop, c.loop) << c.name;
    }
}

TEST(MusicTable, EmptyTableAndOverflow)
{
    MusicTable table;
    EXPECT_EQ(table.lookup("bgm01").index, 0);
    EXPECT_EQ(table.lookup("bgm01").loop, 1);
    // Every add up to capacity succeeds and the next one fails; "m63" found at 63 shows the last
    // added names still keep their positions.
    for (size_t i = 0; i < MusicTable::capacity; ++i)
        EXPECT_TRUE(table.add("m" + std::to_string(i), 0));
    EXPECT_FALSE(table.add("one_too_many", 0));
    EXPECT_EQ(table.lookup("m63").index, 63);
}

struct MidiNameCase {
    const char* name;
    bool folder;
    const char* variant;
    const char* file;
};

TEST(MusicNames, MidiFilesPerType)
{
    const MidiNameCase cases[] = {
        {"bgm01", false, "", "bgm01.mid"},
        {"bgm01", true, "", "MUSIC\\bgm01.mid"},
        {"bgm01", false, "s", "bgm01s.mid"},        // SC-88 setting
        {"bgm01", true, "d", "MUSIC\\bgm01d.mid"},  // DMCHG
        {"bgm01.wav", false, "s", "bgm01.mid"},     // a name with '.' keeps no variant
    };
    // The variant goes before ".mid" and the folder flag prefixes "MUSIC\\".
    for (const MidiNameCase& c : cases)
        EXPECT_EQ(midi_file_name(c.name, c.folder, c.variant), c.file) << c.name;
}

TEST(MusicNames, ExtensionsAndTracks)
{
    // Everything from the first '.' on is replaced, and the extension keeps the caller's case. The
    // track number is padded to two digits after "TRACK".
    EXPECT_EQ(music_name_with_ext("bgm01", "ogg"), "bgm01.ogg");
    EXPECT_EQ(music_name_with_ext("bgm01.mid", "WAV"), "bgm01.WAV");
    EXPECT_EQ(music_name_with_ext("bgm.1.mid", "wav"), "bgm.wav");
    EXPECT_EQ(cd_track_file_name("CD", 5, "ogg"), "CD\\TRACK05.ogg");
    EXPECT_EQ(cd_track_file_name("MUSIC", 12, "wav"), "MUSIC\\TRACK12.wav");
}

}  // namespace
}  // namespace r72
