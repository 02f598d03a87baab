// The waits on the virtual clock, with the subsystems they ask stubbed.
#include "engine/script_waits.h"

#include <gtest/gtest.h>

#include "engine/game_state.h"
#include "host/timer.h"
#include "tests/support/headless_host.h"

using namespace r72;

namespace {

// The stubbed service returns this value, so each case only has to set it before calling
// auto_wait.
int32_t characters = 0;

class ScriptWaits : public ::testing::Test {
protected:
    // State is cleared and the services are reset before any stubs are set. Auto mode is stubbed
    // as on, and the virtual clock is started for each test.
    void SetUp() override
    {
        game_state_clear();
        idle_services() = IdleServices{};
        idle_services().auto_mode_on = [] { return 1; };
        idle_services().characters_since_auto_wait = [] { return characters; };
        timer_start();
    }
    // The reset keeps the stubs and their captured state out of later tests.
    void TearDown() override { idle_services() = IdleServices{}; }
    test::HeadlessHost headless;
};

}  // namespace

TEST_F(ScriptWaits, TheAutoWaitFollowsTheLengthOfTheLine)
{
    const struct {
        int32_t characters;
        uint32_t ms;
    } cases[] = {{20, 1100}, {2, 200}, {300, 10000}};
    for (const auto& c : cases) {
        characters = c.characters;
        const uint32_t start = engine_clock();
        auto_wait();
        const uint32_t waited = engine_clock() - start;
        EXPECT_GE(waited, c.ms) << c.characters;
        EXPECT_LE(waited, c.ms + 5) << c.characters;
    }
}

TEST_F(ScriptWaits, AfterAVoiceTheAutoWaitLastsAtLeastTwoSeconds)
{
    idle_services().voice_wait = [] { return 1; };
    // A voice is reported as pending, and the auto speed is fixed at 50.
    idle_services().auto_speed = [] { return int32_t{50}; };
    const uint32_t start = engine_clock();
    auto_wait();
    const uint32_t waited = engine_clock() - start;
    // 400 ms after the voice, then 500 ms at a time until 2 s have passed.
    EXPECT_GE(waited, 2000u);
    EXPECT_LE(waited, 2410u);
}
