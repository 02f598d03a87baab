// The configuration record's file check and the hero name checks.
#include <gtest/gtest.h>

#include <cstring>

#include "host/sjis.h"
#include "save/hero_names.h"
#include "save/system_config.h"
#include "tests/support/headless_host.h"

using namespace r72;

// config_bytes gives exactly 65664 bytes, and config_parse reads the values and name back. A
// shortened input, or one with a changed magic byte, is refused.
TEST(SystemConfig, TheFileCheckNeedsTheMagicAndTheWholeRecord)
{
    ConfigRecord record{};
    std::memcpy(record.magic, config_magic, sizeof config_magic);
    record.vars[0].value = 7;
    std::memcpy(record.family_name, "ABC", 4);
    const std::string bytes = config_bytes(record);
    ASSERT_EQ(bytes.size(), 65664u);
    ConfigRecord out{};
    EXPECT_TRUE(config_parse(bytes, out));
    EXPECT_EQ(out.vars[0].value, 7);
    EXPECT_STREQ(out.family_name, "ABC");
    EXPECT_FALSE(config_parse(bytes.substr(0, 65000), out));
    std::string foreign = bytes;
    foreign[1] = 'X';
    EXPECT_FALSE(config_parse(foreign, out));
}

TEST(HeroNames, NameCheckFollowsTheByteRules)
{
    test::HeadlessHost host;
    struct Case {
        const char* utf8;
        int refused;
    };
    // name_check returns 1 for a refused name. Five full-width characters (10 bytes), a half-width
    // space and a trailing backslash are refused. A full-width space, the empty name and a
    // character whose second byte is 0x5C pass. The three refusals match the three boxes the host
    // records.
    const Case cases[] = {
        {"もるべる", 0},     // four full-width characters, 8 bytes
        {"もるべるも", 1},   // five
        {"a b", 1},           // a half-width space
        {"あ　い", 0},        // a full-width space
        {"", 0},
        {"a\\", 1},
        {"ソ", 0},            // its second byte is 0x5C
    };
    for (const Case& c : cases)
        EXPECT_EQ(name_check(utf8_to_sjis(c.utf8)), c.refused) << c.utf8;
    EXPECT_EQ(host.boxes().size(), 3u);
}
