#include "host/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "tests/support/test_host.h"

// Sanitizer builds: a failed allocation must come back as null, as it does
// without them.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

using namespace r72;

TEST(Memory, CountsLiveBlocksAndKeepsContentsOnResize)
{
    const long before = mem_live_blocks();
    char* block = static_cast<char*>(mem_alloc(4));
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(mem_realloc(block, 1 << 20));
    EXPECT_STREQ(block, "abc");
    void* empty = mem_alloc(0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(mem_live_blocks(), before + 2);
    mem_free(block);
    mem_free(empty);
    mem_free(nullptr);
    EXPECT_EQ(mem_live_blocks(), before);
}

TEST(Memory, ExhaustionTellsThePlayerAndEndsWithCode1)
{
    r72::test::TestHost host;
    boxes_set_caption("r72");  // an earlier test in this process may have set the game's caption
    const long before = mem_live_blocks();
    try {
        mem_alloc(SIZE_MAX / 2);
        FAIL() << "the allocation succeeded";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_NE(host.boxes()[0].find("message box: error \"r72\" \"メモリーまたはハードディスク容量が不足しています　実行を中止します\""),
              std::string::npos);
    EXPECT_EQ(mem_live_blocks(), before);
}
