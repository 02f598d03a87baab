// The entries decoded expressions keep for their variables, one by one and
// as a statement run's set: after any change to the tables, an entry still
// held is the one that holds the variable's name in the table its level
// picks now.
#include <cstring>
#include <functional>
#include <string>

#include "engine/expression_steps.h"
#include "engine/variables.h"
#include "engine_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

class CachedEntries : public EngineTest {};

decoded::ProgramVar program_var(const char* raw)
{
    const VarName name = var_name(raw);
    decoded::ProgramVar var;
    std::memcpy(var.text.data(), name.text.data(), name.text.size());
    var.length = uint8_t(name.text.size());
    var.hash = name.hash;
    var.level_mask = var.text[0] == '_' ? ~0u : 0u;
    var_get(var.name(), 1, var.hint);  // where it is found first
    return var;
}

// The entry is null (the tables decide) or holds the variable now, with
// the value the tables give.
void expect_own(const VarEntry* entry, const decoded::ProgramVar& var, int level, const std::string& what)
{
    if (entry == nullptr)
        return;
    const std::string name(var.name().text);
    EXPECT_STREQ(entry->name, name.c_str()) << what;
    const int32_t value = entry->value;  // packed: read into an aligned copy
    EXPECT_EQ(value, var_get(name, level)) << what;
}

TEST_F(CachedEntries, FollowEveryChangeOfTheTables)
{
    const struct {
        const char* what;
        std::function<void()> change;
        int level_after;
    } cases[] = {
        {"another global deleted, the last moved into its place", [] { var_set("a", 0, 1); }, 1},
        {"the local table of the level emptied and filled again",
         [] {
             locals_clear(1);
             var_set("_y", 9, 1);
             var_set("_x", 8, 1);
         },
         1},
        {"a local table of another level changed", [] { locals_clear(2);  var_set("_x", 4, 2); }, 1},
        {"the level changed", [] { var_set("_x", 6, 2); }, 2},
        {"the global table emptied", [] { vars_clear();  var_set("x", 5, 0); }, 1},
        // The restored block holds the same names at other positions.
        {"the state block replaced",
         [] {
             state_snapshot_take();
             std::swap(state_snapshot.globals[0], state_snapshot.globals[2]);
             std::swap(state_snapshot.locals[1][0], state_snapshot.locals[1][1]);
             state_snapshot_restore();
         },
         1},
        {"the state block cleared and written", [] { game_state_clear();  var_set("_y", 3, 1);  var_set("_x", 2, 1); }, 1},
    };
    for (const auto& c : cases) {
        game_state_clear();
        for (const char* name : {"x", "a", "b"})
            var_set(name, int32_t(std::strlen(name)) + 10, 0);
        var_set("_x", 21, 1);
        var_set("_y", 22, 1);
        decoded::ProgramVar global = program_var("x");
        decoded::ProgramVar local = program_var("_x");
        decoded::VarSet set;
        set.vars = {program_var("x"), program_var("_x"), program_var("b")};
        ASSERT_NE(global.find(1), nullptr) << c.what;
        ASSERT_NE(local.find(1), nullptr) << c.what;
        set.validate(1);
        for (const decoded::ProgramVar& member : set.vars)
            ASSERT_NE(member.entry, nullptr) << c.what;

        c.change();
        const int level = c.level_after;
        expect_own(global.find(level), global, level, std::string(c.what) + ": a global");
        expect_own(local.find(level), local, level, std::string(c.what) + ": a local");
        set.validate(level);
        for (const decoded::ProgramVar& member : set.vars)
            expect_own(member.entry, member, level, std::string(c.what) + ": a member of a set");
    }
}

}  // namespace
