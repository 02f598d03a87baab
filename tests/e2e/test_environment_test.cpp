// CTest hands every test program the paths of the built programs and the
// leak checker's suppressions; each entry must arrive, not only the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TEST(TestEnvironment, EveryEntryReachesTheTestsRunByCTest)
{
    if (variable("R72_TOOL").empty())
        GTEST_SKIP() << "run outside CTest";
    EXPECT_TRUE(std::filesystem::is_regular_file(variable("R72_TOOL"))) << variable("R72_TOOL");
    EXPECT_TRUE(std::filesystem::is_regular_file(variable("R72_ENGINE"))) << "R72_ENGINE=" << variable("R72_ENGINE");
    EXPECT_NE(variable("LSAN_OPTIONS").find("tests/lsan.supp"), std::string::npos)
        << "LSAN_OPTIONS=" << variable("LSAN_OPTIONS");
}
