/*
 * Exercises the string area, where texts and arrays occupy numbered blocks addressed by handles
 * counted from string_handle_base. A new text or array takes a free block; when it needs one, a
 * collector frees blocks that no global or local variable holds, unless arguments are being read.
 * Arrays span several blocks carrying text tags and are kept alive through the handle of their
 * first block. Errors either show a box or add an entry to `reports()` from the EngineTest
 * fixture, and each test checks which of the two happened.
 */
#include "engine/string_area.h"

#include <cstring>

#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class StringArea : public EngineTest {};

TEST_F(StringArea, TextsAreCutTo63BytesAndZeroIsTheEmptyText)
{
    // 80 bytes given, 63 kept; the first block gets handle string_handle_base.
    const int32_t handle = string_new(std::string(80, 'x'));
    EXPECT_EQ(handle, string_handle_base);
    std::string text;
    EXPECT_EQ(string_get(handle, text), 0);
    EXPECT_EQ(text.size(), 63u);
    // Handle 0 reads as the empty text with result -1 and shows no box; handle 5, below the base,
    // is reported.
    EXPECT_EQ(string_get(0, text), -1);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(string_get(5, text), -1);
    EXPECT_EQ(reports(), std::vector<std::string>{"文字列の代わりの変数パラメータの失格です！"});
}

TEST_F(StringArea, TheCollectorFreesTextsNoVariableHolds)
{
    // "a" and "b" are held by a global and a local, "c" only by a persistent variable and "d" by
    // nothing, so "c" and "d" are collectable.
    var_set("kept", string_new("a"), 0);
    var_set("_local", string_new("b"), 0);
    var_set("@ext_only", string_new("c"), 0);  // the persistent table is not scanned
    string_new("d");
    const int32_t next = string_new("e");
    // "a" and "b" sit at base and base+1, so "e" reuses base+2, the block "c" held.
    EXPECT_EQ(next, string_handle_base + 2);  // blocks of "c" and "d" were collected
    EXPECT_EQ(string_text(var_get("kept", 0)), "a");
    EXPECT_EQ(string_text(var_get("_local", 0)), "b");
}

TEST_F(StringArea, CollectionWaitsWhileArgumentsAreRead)
{
    string_new("a");
    // While arguments are being read nothing is collected, so "b" goes after the unheld "a"; once
    // reading ends, "c" reuses block 0.
    interp.reading_arguments = 1;
    EXPECT_EQ(string_new("b"), string_handle_base + 1);
    interp.reading_arguments = 0;
    EXPECT_EQ(string_new("c"), string_handle_base);
}

TEST_F(StringArea, AFullAreaReportsAndReusesBlockZero)
{
    // Each block is held by its own variable, so nothing can be collected.
    for (int i = 0; i < string_block_count; ++i)
        var_set("s" + std::to_string(i), string_new("x"), 0);
    // The overflow is reported and block 0 handed out again.
    EXPECT_EQ(string_new("over"), string_handle_base);
    EXPECT_EQ(reports(), std::vector<std::string>{"文字列領域オーバー : 文字列の使用が多すぎます"});
}

TEST_F(StringArea, ArraysTakeOneBlockPer15ElementsWithTags)
{
    // 15 elements fit one block and 16 need two: `one` takes block 0, and `two` takes blocks 1 and
    // 2.
    const int32_t one = array_new(15);
    var_set("one", one, 0);
    const int32_t two = array_new(16);
    var_set("two", two, 0);
    EXPECT_EQ(one, string_handle_base);
    EXPECT_EQ(two, string_handle_base + 1);
    // Block 1, the first of `two`, is tagged "DIM" and block 2 "Ds0"; element 15, the first of the
    // second block, is stored at byte 4 of block 2.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(game_state.strings[1])), "DIM");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(game_state.strings[2])), "Ds0");
    array_set(two, 15, 42);
    int32_t stored;
    std::memcpy(&stored, game_state.strings[2] + 4, 4);
    EXPECT_EQ(stored, 42);
    EXPECT_EQ(array_get(two, 15), 42);
    EXPECT_TRUE(boxes->shown.empty());
    // Index 15 is past the 15 elements of `one` and is reported.
    EXPECT_EQ(array_get(one, 15), -1);
    EXPECT_EQ(reports(), std::vector<std::string>{"配列ＩＤの失格です！"});
}

TEST_F(StringArea, BadIndexesAndSizesAreReported)
{
    // 465 elements need 31 blocks, the last, block 30, tagged "DsT".
    const int32_t big = array_new(465);
    var_set("big", big, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(game_state.strings[30])), "DsT");
    array_set(big, 464, 9);
    EXPECT_EQ(array_get(big, 464), 9);
    struct Case {
        int32_t handle, index;
    } cases[] = {{big, -1}, {big + 1, -15}, {big, 465}, {big, 1000000}, {0, 0}, {7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(array_get(c.handle, c.index), -1) << c.handle << " " << c.index;
    EXPECT_EQ(boxes->shown.size(), std::size(cases));
    boxes->shown.clear();
    // 466 elements would need 32 blocks; the request fails with 0 and is reported.
    EXPECT_EQ(array_new(466), 0);
    EXPECT_EQ(reports(), std::vector<std::string>{"配列領域登録エラー : 32*15のまとまった配列が取れません"});
}

TEST_F(StringArea, ArraysSurviveCollectionThroughTheirFirstBlock)
{
    // 40 elements take 3 blocks, base to base+2, all kept through variable "a" on the first block.
    const int32_t a = array_new(40);
    var_set("a", a, 0);
    array_set(a, 39, 5);
    string_new("x");
    EXPECT_EQ(array_get(a, 39), 5);
    // "x" at base+3 was unheld, so "y" reuses base+3 while the array stays.
    EXPECT_EQ(string_new("y"), string_handle_base + 3);
}

TEST_F(StringArea, TemporaryTextsLiveInNumberedGlobals)
{
    // The temporary text is held by a global named "@@@tmp@@@" followed by its number in four
    // digits; freeing it sets that global to 0.
    const int number = temp_string_new("hello");
    char name[24];
    std::snprintf(name, sizeof name, "@@@tmp@@@%04d", number);
    EXPECT_EQ(var_get(name, 0), temp_string_get(number));
    EXPECT_EQ(string_text(temp_string_get(number)), "hello");
    temp_string_free(number);
    EXPECT_EQ(var_get(name, 0), 0);
}

}  // namespace
