// The name index beside the variable tables: it follows every change the
// variable calls make and catches up with tables replaced or written
// wholesale, while the tables keep their plain layout.
#include <cstring>
#include <map>
#include <random>

#include "engine/variables.h"
#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class VariableIndex : public EngineTest {};

// The dense run of a table as a name -> value map; fails on a gap.
std::map<std::string, int32_t> table_contents(const VarEntry* entries, int count)
{
    std::map<std::string, int32_t> contents;
    int i = 0;
    for (; i < count && entries[i].name[0] != '\0'; ++i)
        contents[entries[i].name] = entries[i].value;
    for (; i < count; ++i) {
        const VarEntry empty{};
        EXPECT_EQ(std::memcmp(&entries[i], &empty, sizeof empty), 0) << "entry " << i << " after the run";
    }
    return contents;
}

void put_entry(VarEntry& entry, const char* name, int32_t value)
{
    entry = VarEntry{};
    std::strncpy(entry.name, name, sizeof entry.name - 1);
    entry.value = value;
}

TEST_F(VariableIndex, FollowsSetsAndDeletesByMovingTheLastEntry)
{
    struct Case {
        const char* prefix;
        int level;
        int count;
        const VarEntry* entries;
    };
    const Case cases[] = {
        {"g", 0, global_var_count, game_state.globals},
        {"_l", 4, local_var_count, game_state.locals[4]},
        {"@ext_p", 0, persistent_var_count, persistent_vars()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::mt19937 random(7);
        std::map<std::string, int32_t> model;
        for (int step = 0; step < 4000; ++step) {
            const std::string name = c.prefix + std::to_string(random() % 60);
            const int32_t value = random() % 3 == 0 ? 0 : int32_t(random() % 100);
            var_set(name, value, c.level);
            if (value == 0)
                model.erase(name);
            else
                model[name] = value;
            if (step % 97 == 0) {
                ASSERT_EQ(table_contents(c.entries, c.count), model);
            }
        }
        for (int i = 0; i < 60; ++i) {
            const std::string name = c.prefix + std::to_string(i);
            EXPECT_EQ(var_get(name, c.level), model.count(name) ? model[name] : 0) << name;
        }
    }
}

TEST_F(VariableIndex, CatchesUpWithTheSnapshotAndClears)
{
    var_set("kept", 1, 0);
    var_set("_kept", 2, 1);
    state_snapshot_take();
    var_set("kept", 0, 0);
    var_set("later", 3, 0);
    var_set("_later", 4, 1);
    state_snapshot_restore();
    EXPECT_EQ(var_get("kept", 0), 1);
    EXPECT_EQ(var_get("later", 0), 0);
    EXPECT_EQ(var_get("_kept", 1), 2);
    EXPECT_EQ(var_get("_later", 1), 0);
    var_set("after", 5, 0);
    EXPECT_STREQ(game_state.globals[1].name, "after");

    game_state_clear();
    EXPECT_EQ(var_get("kept", 0), 0);
    EXPECT_EQ(var_get("_kept", 1), 0);
    var_set("new", 6, 0);
    EXPECT_STREQ(game_state.globals[0].name, "new");

    vars_clear();
    EXPECT_EQ(var_get("new", 0), 0);
    var_set("_x", 7, 2);
    locals_clear(2);
    EXPECT_EQ(var_get("_x", 2), 0);
    EXPECT_EQ(table_contents(game_state.locals[2], local_var_count).size(), 0u);
}

TEST_F(VariableIndex, SeesTablesWrittenDirectly)
{
    put_entry(game_state.globals[0], "direct", 8);
    game_state_replaced();
    EXPECT_EQ(var_get("direct", 0), 8);

    // A change in the length of the run is noticed without being told.
    put_entry(game_state.globals[1], "more", 9);
    EXPECT_EQ(var_get("more", 0), 9);

    VarEntry* persistent = persistent_vars();
    put_entry(persistent[0], "@end_loaded", 10);
    EXPECT_EQ(var_get("@end_loaded", 0), 10);
}

TEST_F(VariableIndex, TheFirstLocalOfAClearedLevelIsFoundChangedAndDeleted)
{
    locals_clear(6);
    var_set("_p", 5, 6);
    var_set("_q", 6, 6);
    EXPECT_EQ(var_get("_p", 6), 5);
    var_set("_p", 0, 6);
    EXPECT_EQ(table_contents(game_state.locals[6], local_var_count), (std::map<std::string, int32_t>{{"_q", 6}}));
    var_set("_q", 0, 6);
    var_set("_r", 7, 6);
    EXPECT_EQ(table_contents(game_state.locals[6], local_var_count), (std::map<std::string, int32_t>{{"_r", 7}}));

    // An entry written into an emptied table behind the index's back stays.
    locals_clear(6);
    put_entry(game_state.locals[6][0], "_direct", 8);
    var_set("_s", 9, 6);
    EXPECT_EQ(var_get("_direct", 6), 8);
    EXPECT_EQ(table_contents(game_state.locals[6], local_var_count),
              (std::map<std::string, int32_t>{{"_direct", 8}, {"_s", 9}}));
}

TEST_F(VariableIndex, ClearingALevelAgainAndAgainLeavesNoSlotBehind)
{
    // Rounds of a few locals, then of a few or many, some deleted, each
    // round cleared: a slot left in use by a clear would pile up over the
    // rounds until lookups found wrong entries or the index filled.
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const bool many = round >= 300 && round % 5 == 0;
        const int count = many ? int(random() % local_var_count) + 1 : int(random() % 12);
        std::map<std::string, int32_t> model;
        for (int step = 0; step < count * 2; ++step) {
            const std::string name = "_r" + std::to_string(random() % (count + 1));
            const int32_t value = random() % 4 == 0 ? 0 : int32_t(random() % 50) + 1;
            var_set(name, value, 7);
            if (value == 0)
                model.erase(name);
            else
                model[name] = value;
        }
        ASSERT_EQ(table_contents(game_state.locals[7], local_var_count), model);
        for (const auto& [name, value] : model)
            ASSERT_EQ(var_get(name, 7), value) << name;
        locals_clear(7);
        for (const auto& [name, value] : model)
            ASSERT_EQ(var_get(name, 7), 0) << name;
    }
}

TEST_F(VariableIndex, ClearingALevelZeroesEveryByteOfARestoredTable)
{
    // A foreign state block may hold bytes past the dense run.
    put_entry(state_snapshot.locals[3][0], "_a", 1);
    std::memset(&state_snapshot.locals[3][40], 0x5A, sizeof(VarEntry));
    state_snapshot.locals[3][40].name[0] = '\0';
    state_snapshot_restore();
    EXPECT_EQ(var_get("_a", 3), 1);
    locals_clear(3);
    for (const VarEntry& entry : game_state.locals[3]) {
        const VarEntry empty{};
        ASSERT_EQ(std::memcmp(&entry, &empty, sizeof empty), 0);
    }
}

TEST_F(VariableIndex, ANameStoredTwiceFindsTheFirstAsAPlainSearchWould)
{
    put_entry(game_state.globals[0], "twice", 1);
    put_entry(game_state.globals[1], "other", 2);
    put_entry(game_state.globals[2], "twice", 3);
    game_state_replaced();
    EXPECT_EQ(var_get("twice", 0), 1);
    var_set("twice", 0, 0);
    EXPECT_STREQ(game_state.globals[0].name, "twice");
    EXPECT_EQ(var_get("twice", 0), 3);
    EXPECT_EQ(var_get("other", 0), 2);
}

}  // namespace

// A call's parameters bound at once equal emptying the level and setting
// each parameter, whatever the level held and whatever came between: the
// same bindings again (values only rewritten), other bindings, zero
// arguments, sets, deletes, clears and a replaced state block.
TEST(LocalsEnter, EqualsClearingAndSettingEachParameter)
{
    game_state_clear();
    const auto binding = [](const char* name, int argument) {
        LocalBinding b{var_name(name), argument};
        std::memcpy(b.padded, name, std::strlen(name));
        return b;
    };
    const std::vector<LocalBinding> sets[] = {
        {binding("_a", 0)},
        {binding("_a", 0), binding("_b", 1)},
        {binding("_b", 2), binding("_c", 0), binding("_name_of_twenty_seven_bytes", 1)},
    };
    const char* names[] = {"_a", "_b", "_c", "_d", "_name_of_twenty_seven_bytes"};
    constexpr int entered = 3, plain = 4;
    std::mt19937 random(24);
    for (int round = 0; round < 3000; ++round) {
        const int action = int(random() % 8);
        if (action < 4) {
            const size_t set = random() % std::size(sets);
            int32_t arguments[kArgumentSlots] = {};
            for (int i = 0; i < 3; ++i)
                arguments[i] = random() % 4 == 0 ? 0 : int32_t(random() % 100) - 50;
            locals_enter(entered, sets[set], arguments, random() % 8 == 0 ? 0 : set + 1);
            locals_clear(plain);
            for (const LocalBinding& b : sets[set])
                var_set(b.name.text, arguments[b.argument], plain);
        } else if (action < 7) {
            const char* name = names[random() % std::size(names)];
            const int32_t value = random() % 3 == 0 ? 0 : int32_t(random() % 9);
            var_set(name, value, entered);
            var_set(name, value, plain);
        } else if (random() % 2 == 0) {
            locals_clear(entered);
            locals_clear(plain);
        } else {
            game_state_replaced();
        }
        ASSERT_EQ(std::memcmp(game_state.locals[entered], game_state.locals[plain], sizeof game_state.locals[0]), 0)
            << "round " << round;
        for (const char* name : names)
            ASSERT_EQ(var_get(name, entered), var_get(name, plain)) << name << ", round " << round;
    }
}

// The same bindings entered again after the state block was replaced by
// one holding the level's names in another order: the table is entered
// afresh, not rewritten in place.
TEST(LocalsEnter, AfterAReplacedStateBlockTheNamesAreBoundAfresh)
{
    game_state_clear();
    std::vector<LocalBinding> bindings;
    for (const char* name : {"_a", "_b"}) {
        LocalBinding b{var_name(name), int(bindings.size())};
        std::memcpy(b.padded, name, std::strlen(name));
        bindings.push_back(b);
    }
    int32_t arguments[kArgumentSlots] = {1, 2};
    constexpr int level = 3;
    locals_enter(level, bindings, arguments, 7);
    std::swap(game_state.locals[level][0], game_state.locals[level][1]);
    game_state_replaced();
    arguments[0] = 5;
    arguments[1] = 6;
    locals_enter(level, bindings, arguments, 7);
    EXPECT_STREQ(game_state.locals[level][0].name, "_a");
    EXPECT_EQ(int32_t{game_state.locals[level][0].value}, 5);  // packed: copied first
    EXPECT_STREQ(game_state.locals[level][1].name, "_b");
    EXPECT_EQ(int32_t{game_state.locals[level][1].value}, 6);
}
