/*
 * Checks the end-handler list behind engine_exit. Handlers run last registered first, a handler
 * registered again moves to the end, and removals close the gap. The list holds
 * end_handler_capacity entries, a pump set with engine_exit_set_pump runs around each handler, and
 * a call to end during the ending is absorbed. The order and events vectors are shared by all
 * tests, so tests clear them before use.
 */
#include "host/engine_exit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_host.h"

using namespace r72;

namespace {
std::vector<int> order;
void first() { order.push_back(1); }
void second() { order.push_back(2); }
}  // namespace

TEST(EngineExit, RunsHandlersLastFirstThenEndsWithTheCode)
{
    end_handlers_clear();
    order.clear();
    AddSystemEnd(first);
    AddSystemEnd(second);
    try {
        engine_exit(7);
        FAIL() << "engine_exit returned";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 7);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(EngineExit, ReRegisteringMovesAHandlerAndRemovedOnesDoNotRun)
{
    end_handlers_clear();
    order.clear();
    AddSystemEnd(first);
    AddSystemEnd(second);
    RemoveSystemEnd(first);
    AddSystemEnd(first);  // first empty entry: where `first` was
    // With second removed as well, only first is left to run.
    RemoveSystemEnd(second);
    EXPECT_THROW(engine_exit(0), EngineExit);
    EXPECT_EQ(order, (std::vector<int>{1}));
}

namespace {
std::vector<std::string> events;
void pump() { events.push_back("pump"); }
void handler_a() { events.push_back("a"); }
void handler_b() { events.push_back("b"); }
void handler_c() { events.push_back("c"); }
}  // namespace

TEST(EngineExit, RemovingMovesTheLaterHandlersForward)
{
    end_handlers_clear();
    events.clear();
    AddSystemEnd(handler_a);
    AddSystemEnd(handler_b);
    AddSystemEnd(handler_c);
    RemoveSystemEnd(handler_a);
    AddSystemEnd(handler_a);  // now after c: b, c, a
    engine_exit_set_pump(pump);
    EXPECT_THROW(engine_exit(0), EngineExit);
    // The list is b, c, a, run backwards, and the pump runs before each handler and once more
    // after the last.
    EXPECT_EQ(events, (std::vector<std::string>{"pump", "a", "pump", "c", "pump", "b", "pump"}));
}

TEST(EngineExit, TheEightyFirstHandlerOverflows)
{
    r72::test::TestHost host;
    // 80 distinct handlers: the lambdas of a template instantiated 80 times.
    []<size_t... I>(std::index_sequence<I...>) {
        (AddSystemEnd([] { events.push_back(std::to_string(I)); }), ...);
    }(std::make_index_sequence<end_handler_capacity>());
    // Exactly end_handler_capacity handlers fill the list without any box.
    EXPECT_TRUE(host.boxes().empty());
    // The next handler is refused with an info box and is not kept.
    AddSystemEnd(handler_a);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0], "message box: info \"r72\" \"AddSystemEnd OverFlow!!\" -> ok");

    // The refused handler does not run; the others run last first.
    events.clear();
    EXPECT_THROW(engine_exit(0), EngineExit);
    ASSERT_EQ(events.size(), static_cast<size_t>(end_handler_capacity));
    // Run last first, the handler from I = 79 comes first and the one from I = 0 comes last.
    EXPECT_EQ(events.front(), "79");
    EXPECT_EQ(events.back(), "0");
}

namespace {
void ending_again() { engine_exit(9); }
}  // namespace

TEST(EngineExit, AskingToEndWhileEndingLeavesTheEndingToFinish)
{
    end_handlers_clear();
    events.clear();
    AddSystemEnd(handler_a);
    // ending_again, both as a handler and as the pump, calls engine_exit(9) during the ending.
    // Neither call adds an event or changes the code from 3, and handler a, which runs after it,
    // still runs.
    AddSystemEnd(ending_again);
    AddSystemEnd(handler_b);
    engine_exit_set_pump(ending_again);  // a quit message still queued
    try {
        engine_exit(3);
        FAIL() << "engine_exit returned";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 3);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"b", "a"}));
}

TEST(EngineExit, RegisteringAHandlerAgainMovesItBehindTheOthers)
{
    end_handlers_clear();
    events.clear();
    AddSystemEnd(handler_a);
    AddSystemEnd(handler_b);
    // Adding a again moves it behind b instead of adding a copy, so a runs first and only once.
    AddSystemEnd(handler_a);
    EXPECT_THROW(engine_exit(0), EngineExit);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
}
