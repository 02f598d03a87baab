#include <gtest/gtest.h>

#include "host/player_settings.h"
#include "text/text_font.h"

using namespace r72;

namespace {

class TextFontTest : public ::testing::Test {
protected:
    void TearDown() override { player_settings_reset(); }
};

TEST_F(TextFontTest, ApplyFollowsTheWidthIndexAndAntiAliasingRules)
{
    struct Case {
        TextFont asked;
        int player_font;
        bool antialias;
        TextFont stored;
    };
    const Case cases[] = {
        // |9 - 8| < 3: the face's own width.
        {{0, 16, 9, 16, 8}, 0, false, {0, 16, 0, 16, 8}},
        {{0, 16, 12, 16, 8}, 0, false, {0, 16, 12, 16, 8}},
        {{0, 16, 6, 16, 8}, 0, false, {0, 16, 0, 16, 8}},
        {{0, 16, 10, 16, 8}, 0, false, {0, 16, 0, 16, 8}},
        {{0, 16, 5, 16, 8}, 0, false, {0, 16, 5, 16, 8}},
        {{0, 16, 11, 16, 8}, 0, false, {0, 16, 11, 16, 8}},
        // Index 7 and -1 take the player's Font setting.
        {{7, 20, 10, 24, 10}, 3, false, {3, 20, 0, 24, 10}},
        {{-1, 20, 10, 24, 10}, 5, false, {5, 20, 0, 24, 10}},
        {{2, 20, 10, 24, 10}, 5, false, {2, 20, 0, 24, 10}},
        // Anti-aliasing draws at four times the size.
        {{1, 16, 12, 20, 8}, 0, true, {1, 64, 48, 80, 32}},
    };
    for (const Case& c : cases) {
        player_settings().font = c.player_font;
        player_settings().use_antialias = c.antialias ? 1 : 0;
        text_font_apply(c.asked);
        const TextFont& stored = text_font_current();
        EXPECT_EQ(stored, c.stored) << "height " << c.asked.height << " width " << c.asked.width << " index "
                                    << c.asked.index;
    }
}

TEST_F(TextFontTest, TheTwoUsersApplyOnlyAfterTheOtherDrew)
{
    text_fonts_mark_changed();
    text_font_use(TextUser::message, {0, 16, 12, 16, 8});
    EXPECT_EQ(text_font_current().height, 16);
    // The flag is clear: the message window's next font waits for a change.
    text_font_use(TextUser::message, {0, 24, 12, 24, 12});
    EXPECT_EQ(text_font_current().height, 16);
    // The direct text drawing applies its own, which marks the message
    // window's font changed again.
    text_font_use(TextUser::direct, {0, 20, 10, 20, 10});
    EXPECT_EQ(text_font_current().height, 20);
    text_font_use(TextUser::message, {0, 24, 12, 24, 12});
    EXPECT_EQ(text_font_current().height, 24);
}

}  // namespace
