/*
 * Tests the sound output layer: device start and stop, the one-voice fallback mixer, the sound
 * slots, sound effects and their history stack, the BGM stream ring, and the capture mix.
 * SoundTest runs each test in a temporary folder with use_ds set. Its TearDown resets the effects,
 * slots, stream service, output and file layer, then restores the working directory. Tests write
 * WAV or OGG files into the folder, load or play them by name, and pull stereo 16-bit frames from
 * the mixer through render. A test that wants no device installs NoDevice as the host's audio
 * before starting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/bgm_stream.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "audio/sound_slots.h"
#include "host/player_settings.h"
#include "host/timer.h"
#include "resource/file_layer.h"
#include "tests/support/headless_host.h"
#include "tests/support/run_program.h"
#include "tools/sound_synth.h"

namespace fs = std::filesystem;

namespace r72 {
namespace {

// Every channel of a frame gets the same value, so the output of a mono and a stereo tone compares
// sample by sample.
std::vector<int16_t> tone(int channels, int rate, int frames, int amplitude = 10000)
{
    std::vector<int16_t> samples;
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(n * 0.05))));
    return samples;
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    test::write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<int16_t> render(size_t frames)
{
    // Two int16 values per frame, because the mixer renders stereo.
    std::vector<int16_t> out(frames * 2);
    mixer().render(out.data(), frames);
    return out;
}

// A device that never opens.
class NoDevice : public AudioOutput {
public:
    bool available() override { return false; }
    bool open(int, AudioFill) override { return false; }
    void pause(bool) override {}
    void close() override {}
    void lock() override {}
    void unlock() override {}
};

class SoundTest : public testing::Test {
protected:
    // Changing into the temporary folder lets relative file names resolve to the files each test
    // writes there.
    void SetUp() override
    {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        file_layer_reset();
        player_settings().use_ds = true;
    }

    // The sound state is reset before the file layer and before the working directory is restored,
    // so no voice outlives the test's files.
    void TearDown() override
    {
        sound_effects_reset();
        sound_slots_reset();
        bgm_stream_service_stop();
        sound_output_reset();
        file_layer_reset();
        fs::current_path(previous_);
    }

    void start()
    {
        sound_start();
        // 0 means the slots are ready; with no device the same call returns 1.
        ASSERT_EQ(sound_slots_init(), 0);
    }

    void add_wav(const std::string& name, const std::vector<int16_t>& samples, int channels = 1, int rate = 22050)
    {
        write_bytes(folder_ / name, tool::wav_pcm_image(samples, channels, rate, 16));
    }

    test::HeadlessHost host_;
    test::TempFolder folder_{"sound_test"};
    fs::path previous_;
};

// The captureless lambda below records each volume it is handed into this file-scope vector.
std::vector<int32_t> music_applied;

TEST_F(SoundTest, MusicVolumeRequestsAndTheVoiceDucking)
{
    sound_volume_targets().music = [](int32_t volume) { music_applied.push_back(volume); };
    // With ducking off, the duck and restore requests apply nothing. With ducking on, ducking
    // applies the stored volume minus 800 (-500 gives -1300, -2500 gives -3300) and restoring
    // reapplies the stored value. A nudge applies one below the stored value. None of these
    // special requests change the stored volume.
    struct Case {
        int ducking;
        int32_t value;
        std::vector<int32_t> applied;
        int32_t stored;
    } cases[] = {
        {0, -500, {-500}, -500},
        {0, bgm_duck_for_voice, {}, -500},
        {0, bgm_restore_after_voice, {}, -500},
        {1, bgm_duck_for_voice, {-1300}, -500},
        {1, bgm_restore_after_voice, {-500}, -500},
        {0, bgm_nudge, {-501}, -500},
        {0, bgm_reapply, {-500}, -500},
        {1, -2500, {-2500}, -2500},
        {1, bgm_duck_for_voice, {-3300}, -2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ducking " << c.ducking << ", value " << c.value);
        player_settings().vol_ctrl_on_talk = c.ducking;
        music_applied.clear();
        bgm_volume_set(c.value);
        EXPECT_EQ(music_applied, c.applied);
        EXPECT_EQ(bgm_volume(), c.stored);
    }
}

TEST_F(SoundTest, TheFullOutputRunsOnTheDeviceAndSaysSoInValue0x1008)
{
    start();
    EXPECT_TRUE(ds_is_open());
    EXPECT_EQ(sound_output_full(), 1);
    EXPECT_TRUE(bgm_stream_service_on());
    sound_start();  // a second start changes nothing
    EXPECT_EQ(sound_output_full(), 1);
    sound_stop();
    EXPECT_FALSE(ds_is_open());
    EXPECT_FALSE(mixer().is_open());
}

TEST_F(SoundTest, WithoutADeviceTheGameRunsSilentSaysSoOnceAndKeepsTheSetting)
{
    // NoDevice refuses every open, so the output has to fall back to running silent.
    host().audio = std::make_unique<NoDevice>();
    testing::internal::CaptureStderr();
    sound_start();
    sound_stop();
    sound_start();
    const std::string said = testing::internal::GetCapturedStderr();
    // The notice appears exactly once, even across two starts.
    EXPECT_EQ(said, "r72: no sound device could be opened; the game runs without sound\n");
    EXPECT_EQ(sound_output_full(), 0);
    EXPECT_TRUE(player_settings().use_ds);
    EXPECT_EQ(sound_slots_init(), 1);
    add_wav("A.WAV", tone(1, 22050, 100));
    se_play("A.WAV", 0);
    EXPECT_EQ(se_is_playing(), 0);
    // No message box is shown either; only the single stderr line reports the missing device.
    EXPECT_TRUE(host().boxes == nullptr || dynamic_cast<HeadlessBoxes&>(*host().boxes).log().empty());
}

TEST_F(SoundTest, TheFallbackPlaysOneSoundAtATime)
{
    player_settings().use_ds = false;
    start();
    EXPECT_EQ(sound_output_full(), 0);
    EXPECT_FALSE(bgm_stream_service_on());
    add_wav("A.WAV", tone(1, 22050, 2000));
    add_wav("B.WAV", tone(1, 22050, 2000));
    SoundSlot* a = sound_slot_load("A");
    SoundSlot* b = sound_slot_load("B");
    ASSERT_TRUE(a && b);
    sound_slot_play(a, true);
    EXPECT_EQ(sound_slot_is_playing(a), 1);
    sound_slot_play(b, false);
    // Playing b replaced a, because the fallback holds a single voice.
    EXPECT_EQ(mixer().voice_count(), 1u);
    // 4000 frames outlast b's 2000 frames, so b has ended.
    render(4000);
    EXPECT_EQ(sound_slot_is_playing(b), 0);
}

TEST_F(SoundTest, ThirtySlotsAndNoMore)
{
    start();
    add_wav("A.WAV", tone(1, 22050, 10));
    std::vector<SoundSlot*> loaded;
    // Each load of the same file takes a new slot until all sound_slot_count slots are used.
    for (int i = 0; i < sound_slot_count; ++i)
        loaded.push_back(sound_slot_load("A.WAV"));
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), nullptr), 0);
    EXPECT_EQ(sound_slot_load("A.WAV"), nullptr);
    sound_slot_free(loaded[7]);
    EXPECT_EQ(sound_slot_load("A.WAV"), loaded[7]);  // the first free slot again
    // Freeing a pointer that is not a slot returns 1.
    EXPECT_EQ(sound_slot_free(reinterpret_cast<SoundSlot*>(&loaded)), 1);
}

TEST_F(SoundTest, AnOggFileGoesBeforeAWavFileOfTheSameName)
{
    start();
    add_wav("SE1.WAV", tone(1, 11025, 100), 1, 11025);
    // The lower-case name finds the upper-case file.
    SoundSlot* wav = sound_slot_load("se1.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format.rate, 11025u);
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(tool::ogg_vorbis_image(tone(2, 22050, 2000), 2, 22050, ogg, error));
    write_bytes(folder_ / "SE1.OGG", ogg);
    // Once an OGG of the same name exists, it is loaded in place of the WAV, with the OGG's own
    // rate and channel count.
    SoundSlot* preferred = sound_slot_load("se1.wav");
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->format.rate, 22050u);
    EXPECT_EQ(preferred->format.channels, 2);
}

TEST_F(SoundTest, MissingOrDamagedFilesLoadNothing)
{
    start();
    // The file starts like a RIFF WAVE file but carries no valid chunks, so the load fails and no
    // slot stays taken.
    test::write_file(folder_ / "BAD.WAV", "RIFF....WAVEjunk");
    EXPECT_EQ(sound_slot_load("NOWHERE"), nullptr);
    EXPECT_EQ(sound_slot_load("BAD"), nullptr);
    EXPECT_EQ(sound_slots_used(), 0);
}

TEST_F(SoundTest, TheSoundEffectPlaysAtTheSoundEffectVolume)
{
    start();
    add_wav("HIT.WAV", std::vector<int16_t>(100, 20000), 1, 44100);
    se_volume_set(-600);
    se_play("HIT", 0);
    EXPECT_EQ(se_is_playing(), 1);
    // The keep-alive voice is silent: the mix is the sound effect alone.
    const auto out = render(200);
    EXPECT_EQ(out[0], (20000 * 32846) >> 16);
    // The 100-frame effect has ended by frame 150, so that frame is zero and se_is_playing reports
    // 0.
    EXPECT_EQ(out[2 * 150], 0);
    EXPECT_EQ(se_is_playing(), 0);
    EXPECT_EQ(se_history_entry(se_history_index()).name, "HIT");
}

TEST_F(SoundTest, PushingTheHistoryNineTimesWrapsAround)
{
    start();
    se_play("FIRST", 1);  // missing: only the history remembers it
    for (int i = 0; i < 9; ++i)
        se_history_push();
    // Each push copies the current entry forward, so after wrapping every entry holds FIRST.
    EXPECT_EQ(se_history_index(), 1);
    for (int i = 0; i < se_history_size; ++i)
        EXPECT_EQ(se_history_entry(i).name, "FIRST") << i;
}

TEST_F(SoundTest, PoppingToTheSameLoopingSoundDoesNotRestartIt)
{
    start();
    add_wav("RAIN.WAV", tone(1, 44100, 1000), 1, 44100);
    add_wav("BELL.WAV", tone(1, 44100, 1000), 1, 44100);
    se_play("RAIN", 1);
    render(300);
    se_history_push();  // the same looping sound, still playing
    se_history_pop();
    EXPECT_EQ(se_is_playing(), 1);
    EXPECT_EQ(sound_slots_used(), 1);
    const auto out = render(1);
    EXPECT_EQ(out[0], tone(1, 44100, 301, 10000)[300]);  // went on from where it was

    se_history_push();
    se_play("BELL", 0);
    se_history_pop();  // back to the rain, started again
    EXPECT_EQ(se_history_entry(se_history_index()).name, "RAIN");
    EXPECT_EQ(se_is_playing(), 1);
    EXPECT_EQ(render(1)[0], 0);  // from its first frame

    se_history_push();
    se_stop();         // the entry pushed loses its loop flag
    se_history_pop();  // so the rain below it starts again
    EXPECT_EQ(se_is_playing(), 1);
    EXPECT_EQ(render(1)[0], 0);
}

TEST_F(SoundTest, TheStreamRefillsOnlyWhileFourBlocksAreFree)
{
    start();
    add_wav("BGM.WAV", tone(2, 44100, 200000), 2, 44100);
    ASSERT_EQ(bgm_stream_start("BGM.WAV", true), 0);
    const size_t block = 66148;  // 66,150 bytes cut to whole 4-byte frames
    // Starting the stream fills six blocks ahead.
    EXPECT_EQ(bgm_stream_write_position(), 6 * block);
    int written = 0;
    while (bgm_stream_refill(4, false))
        ++written;
    // Twelve blocks of the sixteen may lead the cursor, and one more while
    // exactly four are free.
    EXPECT_EQ(written, 7);
    EXPECT_EQ(bgm_stream_write_position(), 13 * block);
    // Four bytes per stereo frame, so 6 * block / 4 frames move the play cursor exactly six
    // blocks.
    render(6 * block / 4);  // the cursor moves six blocks on
    EXPECT_EQ(bgm_stream_refill(4, false), 1);
    // Moving the clock to 100 ms lets one timed refill through; a second timed refill in the same
    // instant is refused, while an untimed one is not.
    host_.clock().advance_to(100);
    EXPECT_EQ(bgm_stream_refill(4, true), 1);
    EXPECT_EQ(bgm_stream_refill(4, true), 0);  // less than 100 ms since the last
    EXPECT_EQ(bgm_stream_refill(4, false), 1);
}

TEST_F(SoundTest, AStreamPlaysItsFileOnceOrLoopsFromTheDataStart)
{
    start();
    const int frames = 22050;  // 88,200 bytes: one block and a third
    const auto samples = tone(2, 44100, frames, 8000);
    add_wav("SONG.WAV", samples, 2, 44100);
    // The second block holds the file's last third and then silence; a
    // loop starts again with the third block.
    const int third_block = 2 * 66148 / 4;
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        ASSERT_EQ(bgm_stream_start("SONG.WAV", loop), 0);
        const auto out = render(third_block + 100);
        EXPECT_EQ(out[2 * 10], samples[2 * 10]);
        EXPECT_EQ(out[2 * (frames - 1)], samples[2 * (frames - 1)]);
        EXPECT_EQ(out[2 * (frames + 50)], 0);
        // At the third block, a looping stream plays the file's first samples again, while a
        // single pass gives silence.
        EXPECT_EQ(out[2 * (third_block + 50)], loop ? samples[2 * 50] : 0);
        bgm_stream_stop();
    }
    EXPECT_EQ(bgm_stream_start("SONG.1.WAV", false), 0);  // the first dot decides: no stream
    EXPECT_EQ(mixer().voice_count(), 1u);                 // the keep-alive voice only
}

TEST_F(SoundTest, AnOggStreamPlaysThroughTheRing)
{
    start();
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(tool::ogg_vorbis_image(tone(2, 44100, 44100, 8000), 2, 44100, ogg, error));
    write_bytes(folder_ / "MUSIC.OGG", ogg);
    ASSERT_EQ(bgm_stream_start("music.ogg", true), 0);
    bgm_stream_set_volume(-600);
    int peak = 0;
    for (int16_t s : render(44100))
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The -600 volume scales the 8000 peak by about 0.501; the margin of 300 allows for Vorbis
    // error.
    EXPECT_NEAR(peak, 8000 * 0.501, 300);
}

}  // namespace
}  // namespace r72

namespace r72 {
namespace {

void no_frame() {}

TEST_F(SoundTest, TheCaptureMixAddsCapturedSoundsWithoutVolumeAndLeavesTheRingOut)
{
    start();
    // Capture starts at time 0 with a frame callback that does nothing.
    clock_capture_begin(0, no_frame);
    add_wav("ONCE.WAV", std::vector<int16_t>(3, 1000), 1, 44100);
    add_wav("LOOP.WAV", {100, 200}, 2, 44100);
    se_volume_set(-2000);  // the capture copy ignores it
    SoundSlot* once = sound_slot_load("ONCE");
    SoundSlot* loop = sound_slot_load("LOOP");
    ASSERT_TRUE(once && loop);
    EXPECT_EQ(once->format.channels, 2);  // loaded for the capture: 44,100 Hz stereo
    sound_slot_play(once, false);
    sound_slot_play(loop, true);
    // The next buffer created is left out of the capture mix.
    sndbuf_exclude_next();
    SoundBuffer* left_out = sndbuf_create(std::vector<uint8_t>(16, 0x7F).data(), 16, SoundFormat::pcm(2, 44100, 16));
    sndbuf_play(left_out, true);
    std::vector<int16_t> out(10, 1);
    capture_mix(out.data(), 5);
    // The mix adds onto the values already in out (1). ONCE adds 1000 to both channels for its 3
    // frames, LOOP's single stereo frame adds 100 and 200 on every frame, and the excluded buffer
    // adds nothing: 1 + 1000 + 100 gives 1101.
    EXPECT_EQ(out, (std::vector<int16_t>{1101, 1201, 1101, 1201, 1101, 1201, 101, 201, 101, 201}));
    EXPECT_EQ(sound_slot_is_playing(once), 0);
    // A looping slot reports 2, while the finished single-pass slot reports 0.
    EXPECT_EQ(sound_slot_is_playing(loop), 2);
    clock_capture_end();
}

}  // namespace
}  // namespace r72
