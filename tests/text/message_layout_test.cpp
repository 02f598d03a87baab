/*
 * Table-driven tests of message window layout on the fixture's console. They cover where lines
 * break given the room left and line-start-forbidden or bracket characters, and how the auto
 * settings change the text: line ends after quotes, the space after ！, removed quotes, name pop
 * and indenting. Further cases cover macros, text overflowing the console, where pixels land, and
 * malformed entries. Each case is judged by revealed(), the (y, x, bytes) of each $cb_moji_out
 * call.
 */
#include <gtest/gtest.h>

#include "tests/text/message_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

using Lines = std::vector<std::vector<int32_t>>;

struct LayoutCase {
    const char* what;
    int32_t width;  // console width in pixels (advance 8)
    std::vector<std::string> entries;
    Lines lines;    // (y, x, bytes) of each revealed line
};

class MessageLayoutTest : public MessageTest {
protected:
    // The console width is set per case, and the calls and the last character are cleared, so
    // nothing from the previous case carries into this one.
    void run(const LayoutCase& c)
    {
        console_rect_set(0, 0, c.width, 200);
        calls.clear();
        message_state().last_char.clear();
        for (const std::string& entry : c.entries)
            message_entry(entry.empty() || entry[0] == '\x5C' ? entry : utf8_to_sjis(entry));
        moji_out_flush(true);
        EXPECT_EQ(revealed(), c.lines) << c.what;
    }
};

TEST_F(MessageLayoutTest, LinesBreakByTheRoomLeftAndTheForbiddenCharacters)
{
    const std::string line_end = control(message_code::line_end);
    const LayoutCase cases[] = {
        {"48 pixels of room: appended", 80, {"aaaaあ"}, {{0, 0, 6}}},
        {"40 pixels of room: still appended", 80, {"aaaaaあ"}, {{0, 0, 7}}},
        {"an opening bracket with 40 pixels moves down", 80, {"aaaaa「い"}, {{0, 0, 5}, {16, 0, 4}}},
        {"under 4 advances a plain character moves down", 79, {"aaaaaaあい"}, {{0, 0, 6}, {16, 0, 4}}},
        {"under 4 advances a line-start-forbidden character hangs", 79, {"aaaaaa。い"}, {{0, 0, 8}, {16, 0, 2}}},
        {"a closing bracket hangs too", 79, {"aaaaaa」い"}, {{0, 0, 8}, {16, 0, 2}}},
        {"a long line breaks again and again", 64, {"あいうえおかきくけこ"}, {{0, 0, 6}, {16, 0, 6}, {32, 0, 6}, {48, 0, 2}}},
        {"a tilde is dropped and its double-byte character kept", 80, {"a~あb"}, {{0, 0, 4}}},
        {"a message ends its line", 160, {"abc", line_end, "def"}, {{0, 0, 3}, {16, 0, 3}}},
        {"a backslash at the end continues the line", 160, {"abc\\", line_end, "def"}, {{0, 0, 6}}},
        {"a closing quote ends the line even after a backslash", 160, {"「abc」\\", line_end, "def"},
         {{0, 0, 7}, {16, 0, 3}}},
        {"less than 4 advances left end the line", 80, {"aaaaaaa\\", line_end, "b"}, {{0, 0, 7}, {16, 0, 1}}},
        {"a new line right after a page clear stays at the top", 160,
         {control(message_code::page_clear), control(message_code::new_line), "abc"}, {{0, 0, 3}}},
    };
    for (const LayoutCase& c : cases)
        run(c);
}

TEST_F(MessageLayoutTest, AutoCrlfStillEndsALineAfterAClosingQuote)
{
    message_state().settings.auto_crlf = true;
    const std::string line_end = control(message_code::line_end);
    // With auto_crlf on, "abc" and "def" share one line of 6 bytes, but a closing 」 still ends the
    // line.
    run({"no quote: the next message continues", 160, {"abc", line_end, "def"}, {{0, 0, 6}}});
    run({"a quote ends the line", 160, {"「a」", line_end, "def"}, {{0, 0, 5}, {16, 0, 3}}});
}

TEST_F(MessageLayoutTest, AutoEnterSpaceSeparatesAnExclamationFromWhatFollows)
{
    // ！ is 2 bytes. "！あ" reveals 6 because a 2-byte space is inserted, "！a" reveals 3 because none
    // is, and with the setting off "！あ" gives 4.
    const LayoutCase cases[] = {
        {"a kana after ！ gets a space", 160, {"！あ"}, {{0, 0, 6}}},
        {"」 follows directly", 160, {"！」"}, {{0, 0, 4}}},
        {"？ follows directly", 160, {"！？"}, {{0, 0, 4}}},
        {"ASCII gets none", 160, {"！a"}, {{0, 0, 3}}},
    };
    for (const LayoutCase& c : cases)
        run(c);
    message_state().settings.auto_enter_space = false;
    run({"switched off", 160, {"！あ"}, {{0, 0, 4}}});
}

TEST_F(MessageLayoutTest, AutoDelKakkoDropsTheOuterQuotes)
{
    message_state().settings.auto_del_kakko = true;
    // "「（abc）」" is 11 bytes; 7 are revealed because the outer 「 and 」 are removed and （abc） stays.
    run({"「（ and ）」", 160, {"「（abc）」"}, {{0, 0, 7}}});
    message_state().settings.auto_del_kakko = false;
    message_state().settings.auto_del_kakko2 = true;
    run({"「『 and 』」", 160, {"「『abc』」"}, {{0, 0, 7}}});
}

TEST_F(MessageLayoutTest, NamePopShowsTheNameAndIndentsTheSpeech)
{
    message_state().settings.name_pop = true;
    message_state().settings.space_indent = true;
    // The name goes to $cb_name_disp and leaves the text. 「あいうえおか」 is 16 bytes: 8 fit in the 10
    // advances, and the rest starts at x 16 because of the indent.
    run({"name", 80, {"美咲「あいうえおか」"}, {{0, 0, 8}, {16, 16, 8}}});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "$cb_name_disp");
    EXPECT_EQ(calls.front().text, "美咲");
}

TEST_F(MessageLayoutTest, WithoutNamePopTheNameStaysAndSetsTheIndent)
{
    message_state().settings.space_indent = true;
    // At width 96 (12 advances) the name stays inline, and continuation lines start at x 48, the
    // width of the 6 bytes of "美咲「".
    run({"name inline", 96, {"美咲「あいうえおか」"}, {{0, 0, 10}, {16, 48, 4}, {32, 48, 6}}});
    for (const CallbackCall& call : calls)
        EXPECT_NE(call.name, "$cb_name_disp");
}

TEST_F(MessageLayoutTest, NamesLoseTrailingSpacesUnlessTheyBeginWithABlank)
{
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"美咲　　", "美咲"}, {"美咲  ", "美咲"}, {" 美咲　", " 美咲　"}, {"　美咲 ", "　美咲 "}};
    for (const auto& c : cases) {
        calls.clear();
        message_name_display(utf8_to_sjis(c.name));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.shown) << c.name;
    }
}

TEST_F(MessageLayoutTest, TwoPiecesOnOneLineAreRevealedByOneCall)
{
    say({"abc\\", control(message_code::line_end), "de"});
    EXPECT_EQ(revealed(), (Lines{{0, 0, 5}}));
    // The reveal time follows the text speed and the screen width.
    const CallbackCall& call = calls.back();
    // Five bytes give a width of 42 pixels, so the time is 50 * 42 * 20 / 640 = 65 in integer
    // division, and the next argument is the speed itself.
    EXPECT_EQ(call.arguments[4], 50 * 42 * 20 / 640);
    EXPECT_EQ(call.arguments[5], 50);
}

TEST_F(MessageLayoutTest, MessageMacrosReplaceTheirWordUnlessATildeStandsBefore)
{
    // Every text callback returns "NAME", so "a@hb" reveals a, NAME and b, 6 bytes in all.
    message_script_links().callback_text = [](std::string_view name, std::initializer_list<int32_t> arguments) {
        return std::string("NAME");
    };
    message_macros_set("$tag_text", "$tag_after", {"@h"});
    run({"expanded", 160, {"a@hb"}, {{0, 0, 6}}});
    bool after_called = false;
    for (const CallbackCall& call : calls)
        after_called |= call.name == "$tag_after" && call.arguments[0] == 0;
    EXPECT_TRUE(after_called);
    // With the tilde before it, @h is kept as text and the tilde is dropped: a@hb is 4 bytes.
    run({"not after a tilde", 160, {"a~@hb"}, {{0, 0, 4}}});
}

TEST_F(MessageLayoutTest, TextRunningOffTheConsolePausesReportsAndStartsAtTheTop)
{
    // A height of 32 holds two 16-pixel lines, far too few for 15 kana at width 80, so the text
    // must overflow, pause, clear and continue from the top, leaving the pen at y 16.
    console_rect_set(0, 0, 80, 32);
    calls.clear();
    message_entry(utf8_to_sjis("あいうえおかきくけこさしすせそ"));
    moji_out_flush(true);
    const std::vector<std::string> names = callback_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "$cb_pause"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "$cb_console_cls"), names.end());
    EXPECT_EQ(reports, std::vector<std::string>{"メッセージが画面をはみ出しました!"});
    EXPECT_EQ(record->pen_y, 16);
}

TEST_F(MessageLayoutTest, TheTextIsDrawnOnTheMessagePageInsideTheConsole)
{
    console_rect_set(100, 200, 200, 100);
    // White text with a background of -1; afterwards any lit pixel must lie within the console
    // rectangle (100, 200, 200, 100).
    message_colours_control(0xFFFFFF, -1);
    say({"文字を書く"});
    const VideoBuffer* page = page_find(10);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = page->row(y) + x * 3;
            if (p[0] | p[1] | p[2])
                (x >= 100 && x < 300 && y >= 200 && y < 300 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
}

TEST_F(MessageLayoutTest, BrokenEntriesAreHandledSafely)
{
    // Each entry is cut short or unknown in a different way; the test passes if the flush
    // completes and the font height is still 16, so the truncated font control changed nothing.
    const std::string entries[] = {
        std::string("\x82", 1),            // ends inside a double-byte character
        std::string("ab\x82", 3),
        std::string("\x5C", 1),            // a control without its code
        std::string("\x5C\x1B\x02\x02", 4),  // a font control without its arguments
        std::string("\x5C\x14\x02", 3),    // a sound control cut short
        std::string("\x5C\x63zz", 4),      // an unknown code
        std::string(300, 'a'),             // longer than a pending line
    };
    for (const std::string& entry : entries)
        message_entry(entry);
    moji_out_flush(true);
    EXPECT_EQ(message_font().height, 16);
}

}  // namespace
