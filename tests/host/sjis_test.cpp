#include "host/sjis.h"

#include <gtest/gtest.h>

using namespace r72;

TEST(Sjis, RoundTripsJapaneseText)
{
    // "ファイル" in Shift-JIS.
    const std::string sjis = "\x83\x74\x83\x40\x83\x43\x83\x8B";
    EXPECT_EQ(sjis_to_utf8(sjis), "ファイル");
    EXPECT_EQ(utf8_to_sjis("ファイル"), sjis);
    EXPECT_EQ(utf8_to_sjis("！"), "\x81\x49");
    EXPECT_EQ(sjis_to_utf8("abc"), "abc");
}

TEST(Sjis, BrokenBytesBecomeQuestionMarks)
{
    EXPECT_EQ(sjis_to_utf8("a\x83"), "a?");
    EXPECT_EQ(sjis_to_utf8(std::string("\xFF" "b")), "?b");
}

// Code points of single bytes, half-width katakana, kana, kanji, the
// vendor rows, and codes that name nothing (a lead byte alone, a trail out
// of range, an unused lead), asked twice: the first answer converts, the
// second comes from the table.
TEST(Sjis, CodePointsOfEveryKindOfCode)
{
    const std::pair<uint16_t, char32_t> cases[] = {
        {0x41, U'A'},     {0xB1, U'\uFF71'}, {0x82A0, U'\u3042'}, {0x889F, U'\u4E9C'}, {0x8140, U'\u3000'},
        {0x8740, U'\u2460'}, {0xFA40, U'\u2170'}, {0x81, 0},     {0x817F, 0},        {0x8200 | 0x3F, 0},
        {0xA040, 0},      {0x00, 0},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& [code, expected] : cases)
            EXPECT_EQ(sjis_code_point(code), expected) << std::hex << code << " round " << round;
}
