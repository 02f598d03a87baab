#include "host/engine_exit.h"

#include <gtest/gtest.h>

#include <vector>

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
    RemoveSystemEnd(second);
    EXPECT_THROW(engine_exit(0), EngineExit);
    EXPECT_EQ(order, (std::vector<int>{1}));
}
