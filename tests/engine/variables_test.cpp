/*
 * Exercises var_set and var_get over the variable tables: a leading "_" selects the locals of the
 * given level, "@end_" and "@ext_" names go to the persistent table and other names to the
 * globals. Setting 0 deletes an entry by moving the table's last entry into the gap, and "@end_"
 * values can only grow. Names longer than 27 bytes are cut, a full table is reported and the
 * variable dropped, and vars_clear spares the persistent table.
 */
#include "engine/variables.h"

#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class Variables : public EngineTest {};

TEST_F(Variables, DeletingMovesTheLastEntryIntoTheGap)
{
    var_set("a", 1, 0);
    var_set("b", 2, 0);
    var_set("c", 3, 0);
    var_set("a", 5, 0);
    // Deleting "a" from slot 0 moves "c", the last entry, into the gap and empties slot 2.
    var_set("a", 0, 0);
    EXPECT_EQ(var_get("a", 0), 0);
    EXPECT_STREQ(game_state.globals[0].name, "c");
    EXPECT_EQ(game_state.globals[2].name[0], '\0');
    EXPECT_EQ(var_get("b", 0), 2);
    EXPECT_EQ(var_get("c", 0), 3);
}

TEST_F(Variables, NamesChooseTheirTable)
{
    var_set("_x", 1, 3);
    var_set("@end_seen", 2, 0);
    var_set("@ext_flag", 4, 0);
    var_set("g", 5, 0);
    EXPECT_STREQ(game_state.locals[3][0].name, "_x");
    // A local set at level 3 is invisible at level 2.
    EXPECT_EQ(var_get("_x", 2), 0);
    EXPECT_STREQ(persistent_vars()[0].name, "@end_seen");
    EXPECT_STREQ(persistent_vars()[1].name, "@ext_flag");
    EXPECT_STREQ(game_state.globals[0].name, "g");
}

TEST_F(Variables, EndFlagsNeverDecrease)
{
    var_set("@end_a", 3, 0);
    // Lowering an "@end_" value, or setting it to 0, is ignored; raising it works, while an
    // "@ext_" value can be deleted.
    var_set("@end_a", 1, 0);
    EXPECT_EQ(var_get("@end_a", 0), 3);
    var_set("@end_a", 0, 0);
    EXPECT_EQ(var_get("@end_a", 0), 3);
    var_set("@end_a", 9, 0);
    EXPECT_EQ(var_get("@end_a", 0), 9);
    var_set("@ext_b", 3, 0);
    var_set("@ext_b", 0, 0);
    EXPECT_EQ(var_get("@ext_b", 0), 0);
}

TEST_F(Variables, LongNamesAreCutTo27Bytes)
{
    const std::string name(40, 'n');
    // The 40-byte name is stored as its first 27 bytes, and those 27 bytes find it.
    var_set(name, 7, 0);
    EXPECT_EQ(var_get(name.substr(0, 27), 0), 7);
    EXPECT_EQ(std::string(game_state.globals[0].name).size(), 27u);
}

TEST_F(Variables, AFullTableIsReportedAndTheVariableNotStored)
{
    // Names starting with "_" go to the level-0 locals, which fill after local_var_count entries.
    for (int i = 0; i < local_var_count; ++i)
        var_set("_v" + std::to_string(i), 1, 0);
    var_set("_extra", 1, 0);
    EXPECT_EQ(var_get("_extra", 0), 0);
    EXPECT_EQ(reports(), std::vector<std::string>{"変数バッファが溢れました"});
}

TEST_F(Variables, ClearingKeepsThePersistentTable)
{
    var_set("g", 1, 0);
    var_set("_l", 1, 5);
    var_set("@end_e", 1, 0);
    // Globals and locals at every level are emptied, while "@end_e" keeps its value.
    vars_clear();
    EXPECT_EQ(var_get("g", 0), 0);
    EXPECT_EQ(var_get("_l", 5), 0);
    EXPECT_EQ(var_get("@end_e", 0), 1);
}

}  // namespace
