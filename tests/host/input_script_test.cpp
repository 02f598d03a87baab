#include "host/headless/input_script.h"

#include <gtest/gtest.h>

#include "host/virtual_keys.h"

using namespace r72;

TEST(InputScript, ParsesEventsInTimeOrder)
{
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(input_script_parse("# title screen\n"
                                   "100 click 320 240\n"
                                   "+50 key enter   # next page\n"
                                   "20 move 1 2\n"
                                   "300 text abc\n"
                                   "400 pad 0x3 -32768 100\n",
                                   events, error))
        << error;
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, InputEventKind::move);
    EXPECT_EQ(events[0].time, 20u);
    EXPECT_EQ(events[1].kind, InputEventKind::left_down);
    EXPECT_EQ(events[2].kind, InputEventKind::left_up);
    EXPECT_EQ(events[2].x, 320);
    EXPECT_EQ(events[3].kind, InputEventKind::key_down);
    EXPECT_EQ(events[3].time, 150u);
    EXPECT_EQ(events[3].value, vk::enter);
    EXPECT_EQ(events[5].text, "abc");
    EXPECT_EQ(events[6].value, 3);
    EXPECT_EQ(events[6].x, -32768);
}

TEST(InputScript, MalformedLinesNameTheLine)
{
    const char* cases[] = {
        "100\n", "abc click\n", "100 jump\n", "100 key nosuchkey\n", "1\n2 move 1\n", "100 wheel\n",
        "100 caps maybe\n", "100 click 1\n", "-5 close\n",
    };
    for (const char* source : cases) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(input_script_parse(source, events, error)) << source;
        EXPECT_NE(error.find("input line"), std::string::npos) << error;
    }
}

TEST(InputScript, KeyNames)
{
    EXPECT_EQ(virtual_key_from_name("F5"), 0x74);
    EXPECT_EQ(virtual_key_from_name("a"), 0x41);
    EXPECT_EQ(virtual_key_from_name("7"), 0x37);
    EXPECT_EQ(virtual_key_from_name("0x0D"), 0x0D);
    EXPECT_EQ(virtual_key_from_name("Escape"), 0x1B);
    EXPECT_EQ(virtual_key_from_name("f25"), -1);
    EXPECT_EQ(virtual_key_from_name("0x100"), -1);
}

TEST(InputScript, MenuChoosesACommand)
{
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(input_script_parse("100 menu 40101\n", events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEventKind::message);
    EXPECT_EQ(events[0].value, 0x0111);
    EXPECT_EQ(events[0].wparam, 40101);
    EXPECT_FALSE(input_script_parse("100 menu\n", events, error));
}
