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
