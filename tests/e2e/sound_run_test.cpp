// A compiled game plays a sound at a known virtual time, headless, and the
// run's mix is recorded with --dump-audio.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/script_game.h"
#include "tools/sound_synth.h"

using namespace r72::test;

namespace {

constexpr int rate = 44100;
constexpr int beep_frames = 8820;  // 0.2 s
constexpr int16_t beep_level = 16000;

struct Mix {
    std::vector<int16_t> samples;  // interleaved stereo
    size_t frames() const { return samples.size() / 2; }
    int16_t left(size_t frame) const { return samples[2 * frame]; }
    int16_t right(size_t frame) const { return samples[2 * frame + 1]; }
};

Mix read_mix(const std::string& bytes)
{
    Mix mix;
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44)
        return mix;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        mix.samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)));
    return mix;
}

class SoundRun : public testing::Test {
protected:
    SoundRun()
    {
        // The beep: 0.2 s of a constant level, so that its scaling reads exactly.
        const auto image = r72::tool::wav_pcm_image(std::vector<int16_t>(beep_frames, beep_level), 1, rate, 16);
        game.file("BEEP.WAV", std::string(image.begin(), image.end()));
        game.script("init", "function $main() {}\n");
        game.script("start", R"(
            function $main() {
                wait_ms(500);
                se_play("beep", 0);
                wait_ms(500);
                exit;
            }
        )");
    }

    // One run with the player's sound-effect volume.
    std::string run(int volume)
    {
        TempFolder config("sound_run_config");
        write_file(config / "MORVELJP.INI", "[R72SYS_SEC]\nVolumeSE=\"" + std::to_string(volume) + "\"\n");
        const auto dump = game.path() / "mix.wav";
        GameRun result = game.run("--config-dir " + shell_quote(config.path().string()) + " --dump-audio " +
                                  shell_quote(dump.string()));
        EXPECT_EQ(result.exit_code, 0) << result.output;
        return read_file(dump);
    }

    ScriptGame game{"sound_run", "USE_DS 1\nUSEVOLUME 1\n"};
};

TEST_F(SoundRun, TheDumpHoldsTheSoundAtItsTimeScaledByTheVolumeAndSilenceElsewhere)
{
    struct Case {
        int volume;
        int16_t level;
    } cases[] = {{0, beep_level}, {-600, static_cast<int16_t>((beep_level * 32846) >> 16)}};
    size_t first_start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        const Mix mix = read_mix(run(c.volume));
        // The run lasts about one virtual second.
        ASSERT_GE(mix.frames(), static_cast<size_t>(rate));
        size_t start = 0;
        while (start < mix.frames() && mix.left(start) == 0)
            ++start;
        // wait_ms(500) ends on a timer tick at 500 ms or a little later.
        EXPECT_GE(start, static_cast<size_t>(rate / 2));
        EXPECT_LE(start, static_cast<size_t>(rate / 2 + rate / 50));
        for (size_t n = start; n < start + beep_frames; n += 441) {
            EXPECT_EQ(mix.left(n), c.level) << n;
            EXPECT_EQ(mix.right(n), c.level) << n;
        }
        for (size_t n = start + beep_frames; n < mix.frames(); ++n)
            ASSERT_EQ(mix.left(n), 0) << n;
        if (first_start) {
            EXPECT_EQ(start, first_start);
        }
        first_start = start;
    }
}

TEST_F(SoundRun, TheSameGameGivesTheSameBytes)
{
    const std::string first = run(-300);
    EXPECT_EQ(run(-300), first);
    EXPECT_GT(first.size(), 44u + 4u * rate);
}

}  // namespace

// With a window and SDL's dummy sound driver, a game plays with the full
// sound output in use and ends on its own: nothing waits on the device.
TEST(SoundWindowRun, TheDummyDriverPlaysWithoutStalling)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    ScriptGame game("sound_window", "USE_DS 1\n");
    const auto image = r72::tool::wav_pcm_image(std::vector<int16_t>(4410, 9000), 1, 22050, 16);
    game.file("BEEP.WAV", std::string(image.begin(), image.end()));
    game.script("init", "function $main() {}\n");
    game.script("start", R"(
        function $main() {
            se_play("beep", 0);
            wait_ms(300);
            se_play("beep", 1);
            wait_ms(300);
            full = sound_uses_directsound();
            exit;
        }
    )");
    TempFolder config("sound_window_config");
    const auto dump = game.path() / "state.dump";
    const ProgramResult result = run_program(
        "SDL_AUDIODRIVER=dummy timeout 60 " + shell_quote(engine_path()) +
        " --config-dir " + shell_quote(config.path().string()) + " --dump-state " + shell_quote(dump.string()) + " " +
        shell_quote(game.path().string()) + " 2>&1");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("no sound device"), std::string::npos) << result.output;
    GameRun run;
    run.state = read_file(dump);
    EXPECT_EQ(run.global("full"), 1);
}
