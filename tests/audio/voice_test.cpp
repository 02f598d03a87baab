/*
 * Checks the voice module at two levels. First it tests the pure pieces on their own: which
 * speaker categories each voice setting lets be heard, how a SpeakerTable maps a line's name
 * prefix to a category, how alternative file names are formed, and how PCM becomes per-window
 * swings and then lip-sync levels. Then VoiceTest drives the whole voice through a fake sound
 * layer, whose clock and file set the tests change. Every VoiceTest case starts from
 * voice_state_reset and fresh fakes. Each fake logs its calls, so a case can assert the exact
 * order of load, music volume, play and free calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "audio/speaker_table.h"
#include "audio/voice.h"
#include "audio/voice_levels.h"

namespace r72 {
namespace {

// Rows are settings 0 to 4 and columns are categories 0 to 2. For example, setting 3 hears only
// category 0.
TEST(VoiceSetting, HeardPerCategory)
{
    // Rows: settings 0..4; columns: women, others, hero.
    const bool expected[5][3] = {
        {true, true, true}, {false, false, false}, {true, true, false}, {true, false, false}, {true, false, true},
    };
    for (int setting = 0; setting < 5; ++setting)
        for (int category = 0; category < 3; ++category)
            EXPECT_EQ(voice_heard(setting, category), expected[setting][category]) << setting << "/" << category;
    // A setting or category past the table's range is never heard. It does not read outside the
    // table.
    EXPECT_FALSE(voice_heard(5, 0));
    EXPECT_FALSE(voice_heard(0, 3));
}

TEST(SpeakerTable, CategoryFromNamePrefix)
{
    SpeakerTable table;
    table.add("\x8d\xb2\x93\xa1", 0);  // 佐藤
    table.add("\x93\x63\x92\x86", 1);  // 田中
    // The empty name with speaker_table_end ends the search, so entries added after it are never
    // reached.
    table.add("", speaker_table_end);
    table.add("\x8e\x52", 2);          // after the end: never matched
    const std::string quote = "\x81\x75";
    // category_of returns the category of the entry whose name is followed directly by the quote
    // mark. When no entry matches, it returns the second argument unchanged.
    EXPECT_EQ(table.category_of("\x93\x63\x92\x86" + quote + "text", 0), 1);
    EXPECT_EQ(table.category_of("\x8d\xb2\x93\xa1" + quote, 2), 0);
    EXPECT_EQ(table.category_of("\x93\x63\x92\x86 no quote", 2), 2);  // no 「: unchanged
    // This name was added after the end entry, so the default 2 comes back.
    EXPECT_EQ(table.category_of("\x8e\x52" + quote, 2), 2);
}

TEST(SpeakerTable, FullTableRefusesMore)
{
    SpeakerTable table;
    for (size_t i = 0; i < SpeakerTable::capacity; ++i)
        EXPECT_TRUE(table.add("x", 1));
    EXPECT_FALSE(table.add("y", 1));  // no terminator stored: the search ends at the table's end
    // Every stored name is "x", so this text matches none of them and the default 0 is returned.
    EXPECT_EQ(table.category_of("z\x81\x75", 0), 0);
}

TEST(VoiceNames, Alternative)
{
    // The underscore goes just before the extension, and the extension's case is kept. A base that
    // already has eight characters gets its first character replaced instead, and a name without a
    // dot gains "_.".
    EXPECT_EQ(voice_alternative_name("kyo01.wav"), "kyo01_.wav");
    EXPECT_EQ(voice_alternative_name("abcdefgh.wav"), "_bcdefgh.wav");
    EXPECT_EQ(voice_alternative_name("abcdefg.WAV"), "abcdefg_.WAV");
    EXPECT_EQ(voice_alternative_name("noext"), "noext_.");
}

// Builds 16-bit little-endian mono PCM from a per-sample generator. For example, -2 (0xFFFE)
// becomes the bytes FE FF.
std::vector<uint8_t> wave(size_t samples, const std::function<int16_t(size_t)>& sample)
{
    std::vector<uint8_t> bytes(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        int16_t s = sample(i);
        bytes[i * 2] = static_cast<uint8_t>(s & 0xFF);
        bytes[i * 2 + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
    return bytes;
}

// One waveform, with the window count and the single level expected for all of its windows.
struct LevelCase {
    const char* what;
    int rate;
    size_t samples;
    int amplitude;  // of a square wave (0: silence)
    size_t windows;
    int32_t level;  // of every window (except random middles: -1)
};

TEST(VoiceLevels, KnownWaveforms)
{
    // A window is rate/8 samples: 2756 at 22050 Hz and 5512 at 44100 Hz. So 44100 samples give 16
    // windows, and 176400 give 32. A 20-second input stops at 128 windows, which is 16 seconds. A
    // swing of 198 (amplitude 99) gives level 0, and a swing of 40000 gives level 2.
    const LevelCase cases[] = {
        {"2 s at 22050 Hz of silence", 22050, 44100, 0, 16, 0},
        {"quiet: swing below 200", 22050, 44100, 99, 16, 0},
        {"loud: swing above 35000", 22050, 44100, 20000, 16, 2},
        {"2 s at 44100 Hz stereo: windows of 5512 samples", 44100, 44100 * 2 * 2, 20000, 32, 2},
        {"20 s: the first 16 s", 22050, 22050 * 20, 20000, 128, 2},
        {"shorter than a window", 22050, 1000, 20000, 0, 0},
    };
    for (const LevelCase& c : cases) {
        // The wave flips sign every 50 samples, so each window holds both +a and -a and has a
        // swing of 2a.
        auto pcm = wave(c.samples, [&](size_t i) { return static_cast<int16_t>((i / 50) % 2 ? c.amplitude : -c.amplitude); });
        auto swings = voice_window_swings(pcm, c.rate);
        auto levels = voice_levels_from_swings(swings, [] { return 0u; });
        ASSERT_EQ(levels.size(), c.windows) << c.what;
        for (int32_t level : levels)
            EXPECT_EQ(level, c.level) << c.what;
    }
}

// A window's swing is its highest sample less its lowest, 0 counting among
// them, wherever in the window (or in the part beyond whole blocks of
// samples) the extremes lie.
TEST(VoiceLevels, SwingsAreTheExtremesOfEachWindowWithZero)
{
    // 8000 / 8 = 1000 samples per window.
    constexpr size_t window = 1000;  // at 8000 Hz
    for (size_t at : {size_t{0}, size_t{15}, size_t{16}, size_t{517}, size_t{991}, window - 1}) {
        for (int16_t peak : {int16_t{30000}, int16_t{-32768}, int16_t{7}}) {
            SCOPED_TRACE(testing::Message() << "sample " << peak << " at " << at);
            // The first window holds 100 to 102. The second holds -40 everywhere except the single
            // peak sample.
            auto pcm = wave(2 * window, [&](size_t i) {
                if (i == window + at) return peak;
                return static_cast<int16_t>(i < window ? 100 + i % 3 : -40);
            });
            const auto swings = voice_window_swings(pcm, 8000);
            ASSERT_EQ(swings.size(), 2u);
            // Zero counts as an extreme, so the first window's swing is 102 - 0.
            EXPECT_EQ(swings[0], 102);
            // For peak 7, the swing is 7 - (-40) = 47. For peak -32768, it is 0 - (-32768) =
            // 32768, which needs int32.
            EXPECT_EQ(swings[1], std::max<int32_t>(peak, 0) - std::min<int32_t>(peak, -40));
        }
    }
}

TEST(VoiceLevels, MiddleSwingsDrawDifferentValues)
{
    auto pcm = wave(22050, [](size_t i) { return static_cast<int16_t>((i / 50) % 2 ? 5000 : -5000); });
    auto swings = voice_window_swings(pcm, 22050);
    // One second at 22050 Hz gives 8 windows. A swing of 10000 lies between the quiet and loud
    // bounds, so each window's level is drawn.
    ASSERT_EQ(swings.size(), 8u);
    EXPECT_EQ(swings[0], 10000);
    uint32_t draws[] = {1, 1, 1, 0, 2, 2, 0, 1, 0, 2};  // repeats are drawn again
    size_t next = 0;
    auto levels = voice_levels_from_swings(swings, [&] { return draws[next++ % 10]; });
    // Each middle window takes the next draw, and draws again while the value equals the previous
    // window's level. Traced: 1; then 1, 1 are repeats, so 0; 2; 2 is a repeat, so 0; 1; 0; 2;
    // then the list wraps to 1.
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 0, 2, 0, 1, 0, 2, 1}));
}

TEST(VoiceLevels, WriteKeepsTheEndMarkInsideTheArray)
{
    std::vector<int32_t> levels(128, 1);
    std::vector<int32_t> small(5, 7);
    // A destination of 5 gets four levels and the -1 mark in its last slot.
    voice_levels_write(levels, small);
    EXPECT_EQ(small, (std::vector<int32_t>{1, 1, 1, 1, -1}));
    std::vector<int32_t> big(130, 7);
    // A larger destination gets all 128 levels followed by -1. Slots past the mark are left as
    // they were.
    voice_levels_write(levels, big);
    EXPECT_EQ(big[127], 1);
    EXPECT_EQ(big[128], -1);
    EXPECT_EQ(big[129], 7);
}

// The voice against a fake sound layer with a clock the test moves.
class VoiceTest : public ::testing::Test {
protected:
    // The voice module keeps global state, so each test resets it and installs its own fakes.
    void SetUp() override
    {
        voice_state_reset();
        VoiceServices& s = voice_services();
        s.sound_ready = [] { return true; };
        s.slot_load = [this](const std::string& name, bool) {
            log.push_back("load " + name);
            // A known file loads into slot 3, and an unknown one fails with -1.
            return files.count(name) ? 3 : -1;
        };
        s.slot_play = [this](int, bool) { playing = true; log.push_back("play"); };
        s.slot_stop = [this](int) { playing = false; };
        s.slot_free = [this](int) { log.push_back("free"); };
        // The voice plays from the call to play until the clock reaches ends. With now at 1000,
        // that is 2000 ms.
        s.slot_is_playing = [this](int) { return playing && now < ends; };
        s.slot_pcm = [this](int) { return VoicePcm{pcm, 22050}; };
        s.bgm_volume_set = [this](int32_t v) { log.push_back("bgm " + std::to_string(v)); };
        s.file_exists = [this](const std::string& name) { return files.count(name) != 0; };
        s.clock_ms = [this] { return now; };
        s.voice_setting = [this] { return setting; };
        s.lipsync_start = [this](std::span<int32_t>) { log.push_back("lipsync"); };
        s.text_at_start = [this] { return at_start; };
        // One second of a square wave with a swing of 40000. That is 8 windows, each at level 2.
        pcm = wave(22050, [](size_t i) { return static_cast<int16_t>((i / 50) % 2 ? 20000 : -20000); });
    }

    std::vector<std::string> log;
    std::set<std::string> files = {"v001.WAV"};
    std::vector<uint8_t> pcm;
    bool playing = false;
    bool at_start = false;
    uint32_t now = 1000;
    uint32_t ends = 3000;
    int setting = 0;
};

TEST_F(VoiceTest, DuckingLastsUntil800MsAfterTheVoice)
{
    voice_play("v001.WAV");
    // The music volume is lowered between loading and playing.
    EXPECT_EQ(log, (std::vector<std::string>{"load v001.WAV", "bgm 99999997", "play"}));
    log.clear();
    now = 2000;
    EXPECT_EQ(voice_is_playing(), 1);
    now = 3000;  // the voice ended
    EXPECT_EQ(voice_is_playing(), 0);
    // end_time is set to the clock at the call that first finds the voice ended.
    EXPECT_EQ(voice_state().end_time, 3000u);
    now = 3800;  // not more than 800 ms yet
    voice_is_playing();
    // At exactly 800 ms after the end, the slot is freed but the music is not restored yet.
    EXPECT_EQ(log, (std::vector<std::string>{"free"}));
    now = 3801;
    voice_is_playing();
    // Once more than 800 ms have passed, the music volume is set back and end_time is cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"free", "bgm 99999996"}));
    EXPECT_EQ(voice_state().end_time, 0u);
    // With end_time at 0, later calls do not touch the music again.
    voice_is_playing();  // restored once only
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(VoiceTest, PendingVoiceStartsWithTheFirstText)
{
    // While the text is at its start, voice_play only records the name as pending.
    at_start = true;
    voice_play("other.WAV");
    voice_play("v001.WAV");  // two before any text: the second counts
    EXPECT_TRUE(log.empty());
    voice_start_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"load v001.WAV", "bgm 99999997", "play"}));
    log.clear();
    // voice_start_pending consumes the pending name, so a second call does nothing.
    voice_start_pending();  // nothing pending any more
    EXPECT_TRUE(log.empty());
}

TEST_F(VoiceTest, SilentCategoryStillMeasuresForLipSync)
{
    // Setting 3 hears category 0 only. The speaker check below picks category 1.
    setting = 3;  // women only
    voice_state().speakers.add("\x93\x63", 1);
    voice_speaker_check("\x93\x63\x81\x75...");
    std::vector<int32_t> target(125, 9);
    voice_set_lipsync_target(target);
    voice_play("v001.WAV");
    // The unheard voice is loaded only to measure it, then freed without a play or music change,
    // and its levels are handed to lip-sync.
    EXPECT_EQ(log, (std::vector<std::string>{"load v001.WAV", "free", "lipsync"}));
    // The swing of 40000 gives level 2.
    EXPECT_EQ(target[0], 2);
    EXPECT_EQ(target[8], -1);  // 1 s: 8 windows
    EXPECT_EQ(voice_state().slot, -1);
}

TEST_F(VoiceTest, SilentCategoryWithoutTargetLoadsNothing)
{
    // Setting 1 hears no category. With no lip-sync target there is nothing to measure, so the
    // file is never loaded.
    setting = 1;
    voice_play("v001.WAV");
    EXPECT_TRUE(log.empty());
}

TEST_F(VoiceTest, AlternativeVoiceWhenItExists)
{
    files.insert("v001_.WAV");
    voice_set_alternative(true);
    voice_play("v001.WAV");
    // The alternative file exists, so it is loaded in place of the named one.
    EXPECT_EQ(log.front(), "load v001_.WAV");
    voice_new_page();
    // A new page turns the alternative choice off.
    EXPECT_FALSE(voice_state().alternative);
}

TEST_F(VoiceTest, MissingVoiceShowsTheLineWithoutVoice)
{
    bool reported = false;
    voice_services().debug_mode = [] { return true; };
    voice_services().script_error = [&](const std::string&) { reported = true; };
    // The failed load is reported through script_error in debug mode. No music change or play
    // follows it.
    voice_play("none.WAV");
    EXPECT_TRUE(reported);
    EXPECT_EQ(log, (std::vector<std::string>{"load none.WAV"}));
    EXPECT_EQ(voice_is_playing(), 0);
}

TEST_F(VoiceTest, LevelNowFollowsThePlayTime)
{
    voice_play("v001.WAV");
    EXPECT_EQ(voice_level_now(), -1);  // no lip-sync target: nothing measured
    std::vector<int32_t> target(125);
    voice_set_lipsync_target(target);
    voice_play("v001.WAV");
    EXPECT_EQ(voice_level_now(), 2);
    // Each window covers 125 ms, so 1000 + 1125 is past the 8 measured windows.
    now = 1000 + 125 * 9;  // past the measured second
    EXPECT_EQ(voice_level_now(), 0);
    voice_stop();
    // Stopping the voice drops the measurement.
    EXPECT_EQ(voice_level_now(), -1);
}

TEST_F(VoiceTest, WaitRunsUntilTheVoiceEnds)
{
    int steps = 0;
    voice_services().wait_poll = [] { return false; };
    voice_services().idle_step = [&] {
        ++steps;
        now += 100;
    };
    voice_play("v001.WAV");
    // Each idle step moves the clock 100 ms, so it takes 20 steps from 1000 to reach the end at
    // 3000. The slot is freed before the call returns.
    EXPECT_EQ(voice_wait(), 1);
    EXPECT_EQ(now, 3000u);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(voice_state().slot, -1);
}

}  // namespace
}  // namespace r72
