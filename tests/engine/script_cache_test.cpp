/*
 * Tests for the script cache. Each test assembles script files with ScriptAsm, registers them
 * through the fixture's add_file, loads them with script_load and then inspects the cache through
 * script_cache_entry, script_cache_age, the current frame and the fixture's log of files read. The
 * cases cover the extension given to names, reuse of a cached file without reading it again,
 * eviction by age under the byte budget, eviction when the table is full, the resident flag, the
 * order of function lookup and the reports for broken or oversized files.
 */
#include "engine/script_cache.h"

#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class ScriptCache : public EngineTest {
protected:
    // A file with one function and `padding` bytes of code.
    void add_sized(const std::string& name, size_t padding, const std::string& function = "$main")
    {
        // The function starts at pc 0 with one 2-byte code, and the padding bytes come after it.
        // The code area is therefore padding + 2 bytes, so add_sized("lib", 300000) gives 300002
        // bytes.
        ScriptAsm a;
        a.function(function).code(0x0420);
        a.bytes.resize(a.bytes.size() + padding, 0x01);
        add_file(name, a);
    }
    int index_of(std::string_view name)
    {
        // Only loaded slots are compared, and the name must include the .hgo extension; -1 means
        // the file is not cached.
        for (int i = 0; i < script_cache_entries; ++i)
            if (script_cache_entry(i).loaded() && name == script_cache_entry(i).name)
                return i;
        return -1;
    }
};

TEST_F(ScriptCache, NamesTakeTheScriptExtension)
{
    add_sized("@lib", 0);
    // The extension is replaced, not appended: "@lib.txt" is read as "@lib.hgo", and exactly one
    // file is read.
    script_load("@lib.txt", 0);
    EXPECT_STREQ(current_frame().file, "@lib.hgo");
    EXPECT_GE(index_of("@lib.hgo"), 0);
    EXPECT_EQ(files_read, std::vector<std::string>{"@lib.hgo"});
}

TEST_F(ScriptCache, ACachedFileIsNotReadAgain)
{
    add_sized("a", 0);
    add_sized("b", 0);
    script_load("a", 0);
    script_load("b", 0);
    // The third load finds "a" cached, so files_read still holds two names. "a" becomes current
    // again with age 0, and "b" ages to 1.
    script_load("a", 0);
    EXPECT_EQ(files_read, (std::vector<std::string>{"a.hgo", "b.hgo"}));
    EXPECT_EQ(script_cache_age(index_of("a.hgo")), 0);
    EXPECT_EQ(script_cache_age(index_of("b.hgo")), 1);
    EXPECT_STREQ(current_frame().file, "a.hgo");
}

TEST_F(ScriptCache, TheOldestNonResidentFileIsEvictedFirst)
{
    // lib's 300000 bytes do not count against the budget. The test relies on two 200000-byte files
    // fitting in the budget and a third not fitting, so loading c must evict a.
    add_sized("lib", 300000);
    add_sized("a", 200000);
    add_sized("b", 200000);
    add_sized("c", 200000);
    script_load("lib", 1);  // resident: outside the budget
    script_load("a", 0);
    script_load("b", 0);
    script_load("c", 0);  // a is the oldest
    EXPECT_EQ(index_of("a.hgo"), -1);
    EXPECT_NE(index_of("lib.hgo"), -1);
    EXPECT_NE(index_of("b.hgo"), -1);
    EXPECT_NE(index_of("c.hgo"), -1);
}

TEST_F(ScriptCache, AFullTableEvictsTheFileLeastRecentlyMadeCurrent)
{
    // Every slot of the table gets a file, and one more file is made ready to overflow the table.
    for (int i = 0; i < script_cache_entries; ++i)
        add_sized("f" + std::to_string(i), 0);
    add_sized("extra", 0);
    for (int i = 0; i < script_cache_entries; ++i)
        script_load("f" + std::to_string(i), 0);
    // The last free slot is filled first, so f0 sits at the end of the table.
    const int oldest = index_of("f0.hgo");
    script_load("extra", 0);
    EXPECT_EQ(index_of("f0.hgo"), -1);
    EXPECT_EQ(index_of("extra.hgo"), oldest);
}

TEST_F(ScriptCache, TheResidentFlagOfACachedFileStays)
{
    add_sized("a", 0);
    add_sized("r", 0);
    script_load("a", 0);
    script_load("a", 1);
    EXPECT_EQ(script_cache_entry(index_of("a.hgo")).resident, 0);
    // The unary + promotes the flag to int, so the comparison and the failure output treat it as a
    // number rather than a character.
    EXPECT_EQ(+current_frame().resident, 0);
    script_load("r", 1);
    script_load("r", 0);
    EXPECT_EQ(script_cache_entry(index_of("r.hgo")).resident, 1);
    EXPECT_EQ(+current_frame().resident, 1);
}

TEST_F(ScriptCache, FunctionsAreFoundInTheCurrentFileThenInResidentFiles)
{
    add_sized("lib1", 0, "$f");
    add_sized("lib2", 0, "$f");
    ScriptAsm own;
    // The leading 2-byte code puts "$f" at pc 2 in own, which is the pc the lookup must report.
    own.code(0x0420).function("$f").code(0x0420);
    add_file("own", own);
    script_load("lib1", 1);
    script_load("lib2", 1);
    script_load("own", 0);
    ScriptFrame record;
    ASSERT_EQ(script_find_function("$f", 1, record), 0);
    EXPECT_STREQ(record.file, "own.hgo");
    EXPECT_EQ(+record.pc, 2);
    // Free slots are taken from the end of the table, so lib2 comes first.
    ASSERT_EQ(script_find_function("$f", 0, record), 0);
    EXPECT_STREQ(record.file, "lib2.hgo");
    EXPECT_EQ(+record.resident, 0);
    EXPECT_EQ(script_find_function("$g", 1, record), 1);
    EXPECT_EQ(script_function_exists("$f", 0), 1);
}

TEST_F(ScriptCache, AFileWithoutFunctionsReportsItsMissingMain)
{
    // An empty ScriptAsm yields a file with a zero count and no code. script_run_file returns 0
    // and files one report.
    add_file("empty", ScriptAsm{});
    EXPECT_EQ(script_run_file("empty", 0), 0);
    EXPECT_EQ(reports(), std::vector<std::string>{"ファイル[empty]に$main関数が見当たりません"});
}

TEST_F(ScriptCache, ABrokenFunctionTableIsReportedAndEmpty)
{
    // The count field reads 16 entries, but only one byte follows it, so the table cannot fit. The
    // load reports the damage instead of throwing, and the cached file is left with no functions.
    script_files["bad.hgo"] = {0x10, 0, 0, 0, 'x'};
    script_load("bad", 0);
    EXPECT_EQ(script_lookup("$main"), -1);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reports()[0].starts_with("スクリプトファイル[bad.hgo]が壊れています : ")) << reports()[0];
}

TEST_F(ScriptCache, AFileLargerThanTheBudgetStopsTheEngine)
{
    // Padding equal to the budget plus the 2-byte opening code is 2 bytes over it. The load throws
    // EngineExit with code 1 after showing one error box.
    add_sized("huge", size_t(script_cache_budget));
    try {
        script_load("huge", 0);
        FAIL() << "loaded";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, BoxKind::error);
}

}  // namespace
