// The music state against recording devices: which device plays what.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "audio/music.h"

namespace r72 {
namespace {

// A fixture that resets the music state and swaps every music service for a lambda that writes one
// line per device call into `log` and returns one of the result fields below. A test sets those
// fields, makes its music calls, and then compares `log` and `boxes` with what it expects.
class MusicStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so each test starts from fresh music state. PriorityListOutcomes
        // calls SetUp again for each case for the same reason.
        music_state_reset();
        MusicServices& s = music_services();
        // Only the MIDI stub writes " loop" when looping is asked, so the expected logs show which
        // MIDI calls loop. The synth, stream and CD stubs ignore their flag.
        s.midi_play_file = [this](const std::string& file, bool loop) {
            log.push_back("midi " + file + (loop ? " loop" : ""));
            return midi_result;
        };
        s.midi_close = [this] { log.push_back("midi close"); };
        s.synth_play_file = [this](const std::string& file, bool) {
            log.push_back("synth " + file);
            return synth_result;
        };
        s.synth_stop = [this] { log.push_back("synth stop"); };
        s.stream_start = [this](const std::string& file, bool) {
            log.push_back("stream " + file);
            return stream_result;
        };
        s.stream_stop = [this] { log.push_back("stream stop"); };
        s.effect_play = [this](const std::string& file, int) {
            log.push_back("effect " + file);
            return effect_plays;
        };
        s.effect_stop = [this] { log.push_back("effect stop"); };
        s.cd_play_track = [this](int track, bool) {
            log.push_back("cd " + std::to_string(track));
            return cd_result;
        };
        s.cd_stop = [this] { log.push_back("cd stop"); };
        s.cd_disc_present = [] { return true; };
        // A track with no entry in `lengths` reports -1. CdIdentityCheck erases track 2 to reach
        // this unmeasurable case.
        s.cd_track_length_ms = [this](int track) { return lengths.count(track) ? lengths[track] : int64_t{-1}; };
        s.error_box = [this](const std::string& text) { boxes.push_back(text); };
        // A file exists only if a test inserted its name into `files`.
        s.file_exists = [this](const std::string& name) { return files.count(name) != 0; };
        // A key missing from `env` yields the caller's fallback, so an empty map leaves every
        // setting at its default.
        s.env_int = [this](const char* key, int fallback) { return env.count(key) ? env[key] : fallback; };
        s.stream_usable = [this] { return stream_usable; };
        s.synth_available = [this] { return synth_usable; };
        s.midi_output_present = [this] { return midi_present; };
        // MIDI is the device for any test that does not set a type itself.
        music_state().type = music_type_midi;
    }

    std::vector<std::string> log;
    std::vector<std::string> boxes;
    std::set<std::string> files;
    std::map<std::string, int> env;
    std::map<int, int64_t> lengths;
    // The tests treat 0 as the device taking the file and set other values to make it refuse.
    int midi_result = 0;
    int synth_result = 0;
    int stream_result = 0;
    int cd_result = 0;
    bool effect_plays = true;
    bool stream_usable = true;
    bool synth_usable = true;
    bool midi_present = true;
};

// Names match without regard to case, so "BGM01" after "bgm01" makes no call. "-" closes the music
// and "*" plays the stopped name again, which gives one close between two looping plays.
TEST_F(MusicStateTest, PlaySameNameStopAndReplay)
{
    music_play("bgm01");
    music_play("BGM01");  // already playing: nothing
    music_play("-");      // stops
    music_play("*");      // the music that was stopped
    EXPECT_EQ(log, (std::vector<std::string>{"midi bgm01.mid loop", "midi close", "midi bgm01.mid loop"}));
    EXPECT_EQ(music_state().current, "bgm01");
}

TEST_F(MusicStateTest, StarWithoutPreviousDoesNothing)
{
    music_play("*");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(music_state().current.empty());
}

// "title" has table value 0, followed by an end entry. As a stream it plays title.ogg, the file
// inserted here. With the synth device and DMCHG set to 1, it asks for titled.mid.
TEST_F(MusicStateTest, FilePerTypeAndLoopFromTable)
{
    music_state().table.add("title", 0);
    music_state().table.add("", music_table_end_value);
    files.insert("title.ogg");
    music_state().type = music_type_stream;
    music_play("title");
    music_stop();
    music_state().type = music_type_synth;
    env["DMCHG"] = 1;
    music_play("title");
    EXPECT_EQ(log, (std::vector<std::string>{"stream title.ogg", "stream stop", "synth titled.mid"}));
}

// Each case holds a device priority list ending at -9999, the value each stub returns, the device
// expected as `chosen`, and the expected call log.
struct ListCase {
    const char* what;
    std::vector<int32_t> list;
    int midi, synth, stream;
    bool effect_plays;
    int chosen;
    std::vector<std::string> log;
};

TEST_F(MusicStateTest, PriorityListOutcomes)
{
    // Trace of "stream off, WAV effect": the stream returns 1 and fails, the effect then plays
    // bgm.WAV, `chosen` becomes 99, and MIDI is never tried. If the effect also fails, MIDI is
    // tried next. Values 7 and -1 are skipped, so device 3 (synth) takes the file.
    const ListCase cases[] = {
        {"first device takes it", {0, 2, -9999}, 0, 0, 0, true, 0, {"midi bgm.mid loop"}},
        {"stream off, MIDI next", {2, 0, -9999}, 0, 0, 1, false, 0,
         {"stream bgm.wav", "effect bgm.WAV", "midi bgm.mid loop"}},
        {"stream off, WAV effect", {2, 0, -9999}, 0, 0, 1, true, 99, {"stream bgm.wav", "effect bgm.WAV"}},
        {"everything fails", {2, 0, -9999}, -1, 0, 1, false, -1,
         {"stream bgm.wav", "effect bgm.WAV", "midi bgm.mid loop"}},
        {"unknown values skipped", {7, 3, -1, 0}, 0, 0, 0, true, 3, {"synth bgm.mid"}},
        {"empty list", {-9999}, 0, 0, 0, true, -1, {}},
    };
    for (const ListCase& c : cases) {
        SetUp();
        // SetUp does not empty `log`, so the log is cleared here.
        log.clear();
        midi_result = c.midi;
        synth_result = c.synth;
        stream_result = c.stream;
        effect_plays = c.effect_plays;
        music_play_list("bgm", c.list);
        EXPECT_EQ(music_state().chosen, c.chosen) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        EXPECT_TRUE(music_state().list_mode) << c.what;
    }
}

// With the stream failing, the effect device is chosen. Stopping reaches only that device, sets
// `chosen` to -1, and keeps "bgm" as the name for a later "*".
TEST_F(MusicStateTest, StopInListModeStopsTheChosenDevice)
{
    stream_result = 1;
    music_play_list("bgm", {2, -9999});
    ASSERT_EQ(music_state().chosen, music_type_effect);
    log.clear();
    music_stop();
    EXPECT_EQ(log, (std::vector<std::string>{"effect stop"}));
    EXPECT_EQ(music_state().chosen, -1);
    EXPECT_EQ(music_state().previous, "bgm");
}

// No device is called, but `current` still follows the last requested name.
TEST_F(MusicStateTest, DisabledMusicPlaysNothing)
{
    music_off();
    music_play("bgm01");
    music_play_list("bgm02", {0, -9999});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(music_state().current, "bgm02");
}

// "song" is the fourth entry (index 3); 3 plus the offset of 2 gives track 5. An unlisted name
// gives track 2, the offset alone.
TEST_F(MusicStateTest, CdTrackIsTableIndexPlusOffset)
{
    for (const char* name : {"a", "b", "c", "song"})
        music_state().table.add(name, 1);
    music_state().cd_track_offset = 2;
    music_state().type = music_type_cd;
    music_play("song");
    music_play("unlisted");
    EXPECT_EQ(log, (std::vector<std::string>{"cd 5", "cd 2"}));
}

// cd_result 1 makes every track fail, yet the second failure adds no box.
TEST_F(MusicStateTest, MissingCdTrackIsReportedOnce)
{
    cd_result = 1;
    music_state().type = music_type_cd;
    music_play("a");
    music_play("b");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CD音声が再生できませんでした"), std::string::npos);
}

// Trace: track 0 skips the check. With track 2, a length of 200,500 ms passes against seconds_a,
// while 150,000 ms fails with 1. A length of 190,999 ms passes against seconds_b, switches to the
// alternative lengths, and hands {60, 70} to cd_set_track_lengths.
TEST_F(MusicStateTest, CdIdentityCheck)
{
    CdCheck& check = music_state().cd_check;
    EXPECT_EQ(cd_identity_check(), 0);  // track 0: no check
    check.track = 2;
    check.seconds_a = 200;
    check.seconds_b = 190;
    lengths[2] = 200'500;
    EXPECT_EQ(cd_identity_check(), 0);
    lengths[2] = 150'000;
    EXPECT_EQ(cd_identity_check(), 1);
    lengths[2] = 190'999;
    check.alternative_lengths = {60, 70};
    std::vector<int32_t> handed;
    music_services().cd_set_track_lengths = [&](const std::vector<int32_t>& list) { handed = list; };
    EXPECT_EQ(cd_identity_check(), 0);
    EXPECT_TRUE(check.use_alternative);
    EXPECT_EQ(handed, (std::vector<int32_t>{60, 70}));
    lengths.erase(2);  // unmeasurable: passes
    EXPECT_EQ(cd_identity_check(), 0);
}

TEST_F(MusicStateTest, WrongCdShowsItsBoxOnce)
{
    // The fields in order are track, seconds_a, seconds_b, use_alternative and
    // alternative_lengths. A length of 100 s matches neither, and two plays still show one box.
    music_state().cd_check = {2, 200, 190, false, {}};
    lengths[2] = 100'000;
    music_state().type = music_type_cd;
    music_play("a");
    music_play("b");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("間違った音楽CD"), std::string::npos);
}

// A setting number, the environment, the three device checks, and the value music_setting_check
// should return.
struct SettingCase {
    int setting;
    std::map<std::string, int> env;
    bool stream_usable, synth_usable, midi_present;
    int result;
};

TEST_F(MusicStateTest, SettingCheck)
{
    const std::map<std::string, int> all = {{"MIDI", 1}, {"SC88", 1}, {"USE_DM", 1}, {"CDDA", 1}};
    // Each case's trailing comment names what is missing. For example, setting 0 with only SC88
    // gives 9, and with neither MIDI nor SC88 it gives 2.
    const SettingCase cases[] = {
        {0, all, true, true, true, 0},
        {0, {{"SC88", 1}}, true, true, true, 9},        // MIDI 0
        {0, {}, true, true, true, 2},                    // MIDI 0 and SC88 0
        {0, all, true, true, false, 2},                  // no synthesiser
        {2, all, false, true, true, 7},                  // no stream: synthesised MIDI
        {2, {{"MIDI", 1}}, false, true, true, 0},        // nor DirectMusic-like synthesis
        {2, {}, false, false, true, 4},                  // nothing left: off
        {7, {{"MIDI", 1}}, true, false, true, 0},
        {5, all, true, true, true, 2},                   // no CD tracks
        {4, all, true, true, true, 4},
    };
    for (const SettingCase& c : cases) {
        env = c.env;
        stream_usable = c.stream_usable;
        synth_usable = c.synth_usable;
        midi_present = c.midi_present;
        EXPECT_EQ(music_setting_check(c.setting), c.result) << "setting " << c.setting;
    }
}

// Applying setting 3 switches to the stream at volume -1000 and restarts the current name as
// bgm01.wav. Setting 4 disables music and stops the stream. Setting 9 loops bgm01s.mid on MIDI.
TEST_F(MusicStateTest, SettingApplyChangesDeviceAndRestarts)
{
    std::vector<int32_t> volumes;
    music_services().bgm_volume_set = [&](int32_t v) { volumes.push_back(v); };
    music_setting_apply(0);
    music_play("bgm01");
    log.clear();
    music_setting_apply(3);  // the stream, volume -1000
    EXPECT_EQ(music_state().type, music_type_stream);
    EXPECT_EQ(volumes, (std::vector<int32_t>{-1000}));
    EXPECT_EQ(log, (std::vector<std::string>{"midi close", "stream bgm01.wav"}));
    log.clear();
    music_setting_apply(4);  // off
    EXPECT_TRUE(music_state().disabled);
    EXPECT_EQ(log, (std::vector<std::string>{"stream stop"}));
    music_setting_apply(9);  // SC-88 names
    EXPECT_EQ(log.back(), "midi bgm01s.mid loop");
}

}  // namespace
}  // namespace r72
