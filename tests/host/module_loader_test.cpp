// The module loader: a missing module is a plain error that says where it
// was looked for, and asking again gives the same answer.
#include "host/module_loader.h"

#include <gtest/gtest.h>

using namespace r72;

TEST(ModuleLoader, AMissingModuleSaysWhichAndWhere)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        EXPECT_EQ(module_entry("no-such-part", "r72_no_such_entry", error), nullptr);
        EXPECT_NE(error.find("the module r72-no-such-part.so is missing"), std::string::npos) << error;
        EXPECT_NE(error.find("looked in"), std::string::npos) << error;
    }
}
