/*
 * Tests the backlog window, a backlog_size-byte buffer in which each entry is stored as its bytes,
 * a NUL and a two-byte little-endian length. The newest entry always ends at backlog_end, older
 * ones shift toward the front, and the oldest is cut when room runs out. The MessageTest fixture's
 * say helper drives the other tests: page navigation, dropping callback and redisplay output,
 * fitting a redisplayed page, the sixteen-slot console state ring, and the int4 text encoding.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/text/message_fixture.h"
#include "text/backlog.h"

using namespace r72;
using namespace r72::test;

namespace {

std::string entry_bytes(const uint8_t* window, int32_t start, size_t length)
{
    return std::string(reinterpret_cast<const char*>(window + start), length);
}

TEST(Backlog, EntriesLieBackToBackWithTheNewestAtTheEnd)
{
    std::vector<uint8_t> window(backlog_size, 0);
    // 400 entries of 60 to 99 bytes: the window wraps many times over.
    std::vector<std::string> entries;
    for (int i = 0; i < 400; ++i) {
        entries.push_back(std::string(size_t(60 + i % 40), char('A' + i % 26)));
        backlog_append(window.data(), entries.back());
    }
    EXPECT_EQ(window[backlog_end], 0);
    // Walking back through the lengths gives the entries newest first.
    int32_t end = backlog_end;
    for (int i = 399; i >= 0; --i) {
        // The low byte of the length sits at end - 2 and the high byte at end - 1. The entry's NUL
        // is at end - 3, so its text starts at end - 3 - length.
        const int32_t length = window[size_t(end - 2)] | window[size_t(end - 1)] << 8;
        const int32_t start = end - 3 - length;
        // The walk stops at the entry whose start would fall before 0, which is the cut one at the
        // front.
        if (start < 0)
            break;
        ASSERT_EQ(size_t(length), entries[size_t(i)].size());
        EXPECT_EQ(entry_bytes(window.data(), start, size_t(length)), entries[size_t(i)]);
        EXPECT_EQ(window[size_t(start + length)], 0);
        end = start;
    }
    EXPECT_LT(end, 200);  // only a cut entry is left at the front

    // The newest entry: its NUL at 19,996, its length at 19,997..19,998.
    backlog_append(window.data(), "xyz");
    // backlog_end is 19,999, so the 3-byte entry starts at 19,999 - 3 - 3 = 19,993.
    EXPECT_EQ(entry_bytes(window.data(), 19993, 3), "xyz");
    EXPECT_EQ(window[19996], 0);
    EXPECT_EQ(window[19997], 3);
    EXPECT_EQ(window[19998], 0);
}

TEST(Backlog, AnEntryLongerThanTheWindowKeepsWhatFits)
{
    std::vector<uint8_t> window(backlog_size, 0);
    backlog_append(window.data(), std::string(30000, 'a'));
    const int32_t length = window[19997] | window[19998] << 8;
    // A 30,000-byte entry is cut to 19,996 bytes, filling everything before its three trailing
    // bytes.
    EXPECT_EQ(length, backlog_end - 3);
    EXPECT_EQ(window[0], 'a');
    EXPECT_EQ(window[19996], 0);
}

class BacklogPages : public MessageTest {};

TEST_F(BacklogPages, NavigationOnAnEmptyAndAOnePageBacklog)
{
    // With nothing stored, both directions return backlog_end when given -1.
    EXPECT_EQ(backlog_previous_page(-1), backlog_end);
    EXPECT_EQ(backlog_next_page(-1), backlog_end);

    say({control(message_code::page_clear), "一ページ目", control(message_code::pause)});
    // The sum is 9 + 2 + 10 + 2 = 23 bytes, the same size as the second page below.
    const int32_t start = backlog_end - 3 * 3 - 2 - 10 - 2;
    EXPECT_EQ(backlog_previous_page(-1), start);
    EXPECT_EQ(backlog_next_page(-1), start);

    // A second page of the same size: the first moves 23 bytes down.
    say({control(message_code::page_clear), "二ページ目", control(message_code::pause)});
    const int32_t first = start - 23, second = start;
    EXPECT_EQ(backlog_previous_page(-1), first);
    EXPECT_EQ(backlog_previous_page(second), first);
    EXPECT_EQ(backlog_next_page(first), second);
    // Going back from the oldest page stays on it.
    EXPECT_EQ(backlog_previous_page(first), first);
}

TEST_F(BacklogPages, EntriesFromInsideCallbacksAndRedisplaysAreNotKept)
{
    say({"kept"});
    in_callback = true;
    say({"not kept"});
    in_callback = false;
    const uint8_t* window = record->backlog;
    // A 4-byte entry ending at backlog_end starts at backlog_end - 3 - 4, so the newest entry is
    // still "kept".
    EXPECT_EQ(backlog_entry_at(window, backlog_end - 3 - 4), "kept");

    say({control(message_code::page_clear), "page"});
    const std::vector<uint8_t> before(window, window + backlog_size);
    backlog_redisplay(-1, true);
    // The window is byte-identical after the redisplay, so nothing was appended.
    EXPECT_EQ(std::vector<uint8_t>(window, window + backlog_size), before);
}

TEST_F(BacklogPages, RedisplayingANewestPageWithoutAPauseDropsWhatDoesNotFit)
{
    console_rect_set(0, 0, 80, 32);
    say({control(message_code::page_clear), "ab", control(message_code::line_end), "cd",
         control(message_code::line_end), "ef"});
    // Reports and calls are cleared so only the redisplay's effects are checked.
    reports.clear();
    calls.clear();
    backlog_redisplay(-1, false);
    EXPECT_TRUE(reports.empty());
    // With three lines stored, only two revealed runs are expected, and no report.
    EXPECT_EQ(revealed(), (std::vector<std::vector<int32_t>>{{0, 0, 2}, {16, 0, 2}}));
    // Without the redisplay the same text would run off.
    say({"gh", control(message_code::line_end), "ij"});
    EXPECT_FALSE(reports.empty());
}

TEST_F(BacklogPages, TheStateRingRestoresInReverseAndWrapsAfterSixteen)
{
    for (int i = 0; i < 10; ++i) {
        message_colours_control(i, -1);
        // The colour set before each push is i, so the first saved state holds colour 0, and
        // popping all ten restores it.
        console_state_push();
    }
    for (int i = 0; i < 10; ++i)
        console_state_pop();
    EXPECT_EQ(record->colour, 0);

    for (int i = 0; i < 17; ++i) {
        message_colours_control(100 + i, -1);
        // Slot 0 first holds colour 100; the seventeenth push overwrites it with 116.
        console_state_push();
    }
    // The seventeenth save took the first slot; popping 17 times ends there.
    for (int i = 0; i < 17; ++i)
        console_state_pop();
    EXPECT_EQ(record->colour, 116);
}

// The format holds magnitudes below 127 * 16581375 (about 2.1e9).
TEST(MessageStream, TheInt4TextEncodingRoundTripsWithoutZeroBytes)
{
    // The values straddle 255, 255² = 65,025 and 255³ = 16,581,375 and their negatives, plus ±2e9,
    // just under the stated limit.
    for (int32_t value : {0, 1, -1, 254, 255, 256, 65024, 65025, -65025, 16581374, 16581375, -16581375, 123456789,
                          -123456789, 2000000000, -2000000000}) {
        char bytes[4];
        int4_text_encode(value, bytes);
        for (char byte : bytes)
            EXPECT_NE(byte, 0) << value;
        EXPECT_EQ(int4_text_decode(bytes), value);
    }
}

}  // namespace
