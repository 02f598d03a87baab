// Gallery groups, seen marks and the page text.
#include <gtest/gtest.h>

#include "engine/game_state.h"
#include "engine/variables.h"
#include "save/gallery.h"

using namespace r72;

// Every name of a group gives the group's count and names, with the head in lower case. A name
// outside any group counts as 1 and names itself. Seeing any picture marks only the head, and the
// persistent variable @end_cg_ head is set as well.
TEST(Gallery, SeeingAnyPictureOfAGroupMarksItsHead)
{
    gallery_forget();
    persistent_vars_clear();
    game_state_clear();
    cg_group_define({"EV01A", "ev01b", "ev01c", "ev01d"});
    cg_group_define({"EV01A", "zzz"});  // already defined: unchanged
    cg_group_define({"lonely"});         // no pictures: nothing added
    EXPECT_EQ(cg_count("ev01c"), 4);
    EXPECT_EQ(cg_count("lonely"), 1);
    EXPECT_EQ(cg_name("ev01d", 0), "ev01a");
    EXPECT_EQ(cg_name("ev01a", 2), "ev01c");
    EXPECT_EQ(cg_name("none", 1), "none");
    cg_mark_seen("EV01C.ED8");
    EXPECT_EQ(cg_seen("ev01a"), 1);
    EXPECT_EQ(var_get("@end_cg_ev01a", 0), 1);
    EXPECT_EQ(cg_seen("ev01c"), 0);
}

TEST(Gallery, PageTextUsesFullWidthDigits)
{
    // A page and a total of one digit give three 2-byte characters; with two digits each, five
    // characters.
    EXPECT_EQ(cg_page_text(1, 3), "\x82\x50\x81\x5E\x82\x52");
    EXPECT_EQ(cg_page_text(10, 12), "\x82\x50\x82\x4F\x81\x5E\x82\x50\x82\x51");
}
