/*
 * Checks the input-script text format. input_script_parse turns lines of time, verb and arguments
 * into InputEvent records sorted by time, and input_event_format writes one event back as script
 * text. virtual_key_from_name and virtual_key_name map key names to codes and back. Round trips
 * over every event kind and every key code show that writer and parser agree, and text a script
 * line cannot hold is written as character messages instead.
 */
#include "host/headless/input_script.h"

#include <gtest/gtest.h>

#include "host/message_box.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"
#include "host/window_message.h"

using namespace r72;

TEST(InputScript, ParsesEventsInTimeOrder)
{
    std::vector<InputEvent> events;
    std::string error;
    // A # starts a comment even after a command, and +50 counts from the previous line's time of
    // 100, giving 150.
    ASSERT_TRUE(input_script_parse("# title screen\n"
                                   "100 click 320 240\n"
                                   "+50 key enter   # next page\n"
                                   "20 move 1 2\n"
                                   "300 text abc\n"
                                   "400 pad 0x3 -32768 100\n",
                                   events, error))
        << error;
    // There are seven events because click and key each give a down and an up; sorting puts the
    // move at 20 first.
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
    // pad takes the button bits, here 0x3 written in hex, then x and y.
    EXPECT_EQ(events[6].value, 3);
    EXPECT_EQ(events[6].x, -32768);
}

TEST(InputScript, MalformedLinesNameTheLine)
{
    // Each line lacks an argument, has a word the parser does not know, or has a negative time,
    // and every error must name the input line.
    const char* cases[] = {
        "100\n", "abc click\n", "100 jump\n", "100 key nosuchkey\n", "1\n2 move 1\n", "100 wheel\n",
        "100 caps maybe\n", "100 click 1\n", "-5 close\n", "100 answer maybe\n",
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
    // Function keys, letters taken as their capital, digits, hex codes and names all parse; f25
    // and 0x100 give -1.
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
    // menu gives a message event whose value is 0x0111 and whose wparam is the command number; a
    // menu line without a number is refused.
    EXPECT_EQ(events[0].value, 0x0111);
    EXPECT_EQ(events[0].wparam, 40101);
    EXPECT_FALSE(input_script_parse("100 menu\n", events, error));
}

namespace {

// Builds an event with only kind, time and value set, so the other fields keep their defaults.
InputEvent event_of(InputEventKind kind, uint32_t time, int64_t value = 0)
{
    InputEvent event;
    event.kind = kind;
    event.time = time;
    event.value = value;
    return event;
}

// Adds a point to an event and marks has_point.
InputEvent at_point(InputEvent event, int x, int y)
{
    event.has_point = true;
    event.x = x;
    event.y = y;
    return event;
}

// Compares every field and tags failures with the written line, so a broken round trip shows what
// the writer produced.
void expect_same(const InputEvent& got, const InputEvent& want, const std::string& line)
{
    EXPECT_EQ(got.time, want.time) << line;
    EXPECT_EQ(got.kind, want.kind) << line;
    EXPECT_EQ(got.has_point, want.has_point) << line;
    EXPECT_EQ(got.x, want.x) << line;
    EXPECT_EQ(got.y, want.y) << line;
    EXPECT_EQ(got.value, want.value) << line;
    EXPECT_EQ(got.wparam, want.wparam) << line;
    EXPECT_EQ(got.lparam, want.lparam) << line;
    EXPECT_EQ(got.text, want.text) << line;
}

}  // namespace

TEST(InputScriptWriter, EveryEventKindReadsBackAsWritten)
{
    InputEvent text = event_of(InputEventKind::text, 40);
    text.text = "Taro 日本語 x";
    InputEvent pad = event_of(InputEventKind::pad, 50, 0x83);
    pad.x = -32768;
    pad.y = 32767;
    InputEvent message = event_of(InputEventKind::message, 60, 0x1403);
    message.wparam = 7;
    message.lparam = -2;
    // There is one case per event kind and variant: negative points, a raw key code 0xC0, Japanese
    // text, extreme pad axes, both caps and focus states, a negative lparam, two box answers and a
    // large time of 0xFFFFFFF.
    const InputEvent cases[] = {
        at_point(event_of(InputEventKind::move, 0), 639, -3),
        at_point(event_of(InputEventKind::left_down, 1), 10, 20),
        at_point(event_of(InputEventKind::left_up, 2), 10, 20),
        at_point(event_of(InputEventKind::right_down, 3), 0, 0),
        event_of(InputEventKind::right_up, 4),
        at_point(event_of(InputEventKind::middle_down, 5), 1, 2),
        at_point(event_of(InputEventKind::middle_up, 6), 1, 2),
        event_of(InputEventKind::wheel, 7, -240),
        event_of(InputEventKind::key_down, 8, vk::enter),
        event_of(InputEventKind::key_up, 9, vk::f1 + 11),
        event_of(InputEventKind::key_down, 10, 0xC0),
        text,
        pad,
        event_of(InputEventKind::unplug, 51),
        event_of(InputEventKind::caps, 52, 1),
        event_of(InputEventKind::caps, 53, 0),
        event_of(InputEventKind::focus, 54, 0),
        event_of(InputEventKind::focus, 55, 1),
        event_of(InputEventKind::close, 56),
        message,
        event_of(InputEventKind::answer, 61, static_cast<int64_t>(BoxAnswer::cancel)),
        event_of(InputEventKind::answer, 62, static_cast<int64_t>(BoxAnswer::yes)),
        event_of(InputEventKind::move, 0xFFFFFFF),
    };
    for (InputEvent want : cases) {
        // The parser gives every move a point, so the expected event gets one even where the case
        // was built without it.
        if (want.kind == InputEventKind::move)
            want.has_point = true;
        const std::string line = input_event_format(want);
        std::vector<InputEvent> got;
        std::string error;
        ASSERT_TRUE(input_script_parse(line, got, error)) << line << error;
        ASSERT_EQ(got.size(), 1u) << line;
        expect_same(got[0], want, line);
    }
}

TEST(InputScriptWriter, EveryKeyCodeReadsBackAsWritten)
{
    // Every code from 1 to 255 must have a name that parses back to the same code.
    for (uint32_t code = 1; code < 256; ++code)
        EXPECT_EQ(virtual_key_from_name(virtual_key_name(code)), static_cast<int>(code)) << virtual_key_name(code);
}

TEST(InputScriptWriter, TextALineCannotHoldBecomesCharacterMessages)
{
    // Leading, doubled or trailing spaces, a #, and a tab cannot survive as a text argument, so
    // the writer emits one character message per Shift JIS byte instead.
    for (std::string typed : {" ", "a  b", "#1", " lead", "tab\there", "年 "}) {
        InputEvent text = event_of(InputEventKind::text, 30);
        text.text = typed;
        const std::string lines = input_event_format(text);
        std::vector<InputEvent> got;
        std::string error;
        ASSERT_TRUE(input_script_parse(lines, got, error)) << lines << error;
        const std::string sjis = utf8_to_sjis(typed);
        // A double-byte character such as 年 gives two messages, one per byte, all at the text's
        // time with lparam 1.
        ASSERT_EQ(got.size(), sjis.size()) << lines;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, InputEventKind::message);
            EXPECT_EQ(got[i].time, 30u);
            EXPECT_EQ(got[i].value, wm::character);
            EXPECT_EQ(got[i].wparam, static_cast<unsigned char>(sjis[i]));
            EXPECT_EQ(got[i].lparam, 1);
        }
    }
}
