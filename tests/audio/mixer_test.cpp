/*
 * Tests the audio mixer through its public calls. It covers conversion from hundredths of a
 * decibel to linear gain, one-shot and looping buffers, 8- and 16-bit mono and stereo input, rate
 * conversion with interpolation, multiplied volumes, saturating sums, fed and pulled streams, and
 * a device opened through a fake output. Most tests render a few frames of interleaved 16-bit
 * stereo output and compare exact samples. One test checks that an unheard mixer advances every
 * voice exactly as a heard one does across randomly sized render pieces.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "host/audio_output.h"

namespace r72 {
namespace {

// Samples are written little-endian, low byte first, so -1000 (0xFC18) becomes 0x18, 0xFC.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return bytes;
}

// Output is interleaved stereo with two samples per frame, so the left channel is at the even
// indices.
std::vector<int16_t> render(Mixer& mixer, size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    mixer.render(out.data(), frames);
    return out;
}

// Gain is 16.16 fixed point, where 65536 means unity. Positive volumes are capped at unity. -600
// gives 65536 * 10^(-600/2000), about 32846, and -100 gives about 58409. Volumes of -10000 and
// below give 0.
TEST(VolumeScale, HundredthsOfADecibelToLinearGain)
{
    struct Case {
        int32_t volume;
        int32_t gain;
    } cases[] = {
        {0, 65536}, {500, 65536}, {-100, 58409}, {-600, 32846}, {-800, 26090},
        {-2000, 6554}, {-2500, 3685}, {-6000, 66}, {-10000, 0}, {-20000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume_to_gain(c.volume), c.gain) << c.volume;
}

// Six samples make three stereo frames, so the last two of the five rendered frames are silence.
// After a one-shot end the voice stops and its position returns to 0.
TEST(Mixer, AStereoBufferAtTheDeviceRatePlaysUnchangedOnceThenStops)
{
    Mixer mixer;
    const std::vector<int16_t> samples = {1000, -1000, 2000, -2000, 3000, -3000};
    const MixerVoice voice = mixer.buffer_create({2, 44100, 16}, pcm16(samples), MixerChannel::effect);
    mixer.play(voice, false);
    const auto out = render(mixer, 5);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 2000, -2000, 3000, -3000, 0, 0, 0, 0}));
    EXPECT_FALSE(mixer.playing(voice));
    EXPECT_EQ(mixer.buffer_position(voice), 0u);
}

TEST(Mixer, ALoopingBufferStartsAgainFromItsBeginning)
{
    Mixer mixer;
    // Mono input is copied to both sides, so only the left samples are compared. The seven frames
    // are the three-frame loop twice plus one more frame.
    const MixerVoice voice = mixer.buffer_create({1, 44100, 16}, pcm16({100, 200, 300}), MixerChannel::effect);
    mixer.play(voice, true);
    const auto out = render(mixer, 7);
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10], out[12]};
    EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
    EXPECT_TRUE(mixer.playing(voice));
    EXPECT_EQ(mixer.buffer_position(voice), 2u);  // frame 1 of 2-byte mono frames
}

TEST(Mixer, EightBitMonoIsCentredAndSpreadToBothSides)
{
    Mixer mixer;
    // 8-bit samples are unsigned, with 0x80 as zero, and the offset is scaled by 256: 0xC0 gives
    // 64 * 256 = 16384 and 0x40 gives -16384.
    const MixerVoice voice = mixer.buffer_create({1, 44100, 8}, {0x80, 0xC0, 0x40}, MixerChannel::effect);
    mixer.play(voice, false);
    EXPECT_EQ(render(mixer, 3), (std::vector<int16_t>{0, 0, 16384, 16384, -16384, -16384}));
}

TEST(Mixer, HalfTheRateTakesTwiceAsLongWithInterpolatedFramesBetween)
{
    Mixer mixer;
    // At 22050 Hz each source frame spans two output frames, so midpoints are interpolated: 500
    // between 0 and 1000, and 2000 between 1000 and 3000. The last frame holds for its second
    // output frame, and then silence follows once the voice ends.
    const MixerVoice voice = mixer.buffer_create({1, 22050, 16}, pcm16({0, 1000, 3000}), MixerChannel::effect);
    mixer.play(voice, false);
    const auto out = render(mixer, 7);
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10], out[12]};
    EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 2000, 3000, 3000, 0}));
}

TEST(Mixer, VoiceChannelAndMasterVolumesMultiply)
{
    Mixer mixer;
    // The voice and channel volumes of -600 each give about 0.501. The master setting of 500
    // contributes the factor 0.5 in the expected value. The reported level is read after the gains
    // are applied.
    const MixerVoice voice = mixer.buffer_create({1, 44100, 16}, pcm16({20000, 20000}), MixerChannel::music);
    mixer.set_volume(voice, -600);
    mixer.set_channel_volume(MixerChannel::music, -600);
    mixer.set_master(500);
    mixer.play(voice, false);
    const auto out = render(mixer, 1);
    // 20000 * 0.501 * 0.501 * 0.5
    EXPECT_NEAR(out[0], 2512, 2);
    EXPECT_GT(mixer.level(voice), 2500);
}

// A scaled pull is handed the voice's whole gain and its frames are added
// as they come.
TEST(Mixer, AScaledPullAppliesTheWholeGainItself)
{
    Mixer mixer;
    std::vector<int32_t> gains;
    // The callback receives the combined gain as one 16.16 value, and the mixer adds the frames it
    // returns without scaling them again. So the output and the reported level both equal the
    // filled 1234.
    const MixerVoice voice = mixer.stream_create_scaled_pull(
        {2, 44100, 16}, MixerChannel::music, [&](int16_t* out, size_t frames, int32_t gain) {
            gains.push_back(gain);
            std::fill(out, out + frames * 2, int16_t{1234});
            return frames;
        });
    mixer.set_volume(voice, -600);
    mixer.set_channel_volume(MixerChannel::music, -600);
    mixer.set_master(500);
    mixer.play(voice, false);
    const auto out = render(mixer, 4);
    EXPECT_EQ(out, std::vector<int16_t>(8, 1234));
    EXPECT_EQ(mixer.level(voice), 1234);
    ASSERT_FALSE(gains.empty());
    // 65536 * 0.501 * 0.501 * 0.5
    EXPECT_NEAR(gains.back(), 8230, 2);
}

TEST(Mixer, TheSumSaturatesInsteadOfWrappingAround)
{
    Mixer mixer;
    // Three voices at 30000 sum to 90000, which is clamped to 32767 rather than wrapping to a
    // negative value.
    for (int i = 0; i < 3; ++i)
        mixer.play(mixer.buffer_create({1, 44100, 16}, pcm16({30000}), MixerChannel::effect), false);
    EXPECT_EQ(render(mixer, 1)[0], 32767);
}

TEST(Mixer, AFedStreamPlaysWhatWasQueuedThenSilenceAndEndsWhenFinished)
{
    Mixer mixer;
    // The stream holds 4 frames, so the write of 5 accepts 4 and leaves no space. Rendering 2
    // frames leaves 1 queued. The next 3 output frames are the two remaining stored frames and
    // then silence. The voice keeps playing through the underrun until stream_finish, after which
    // one render ends it.
    const MixerVoice voice = mixer.stream_create({2, 44100, 16}, MixerChannel::movie, 4);
    const std::vector<int16_t> frames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(mixer.stream_write(voice, frames.data(), 5), 4u);
    EXPECT_EQ(mixer.stream_space(voice), 0u);
    mixer.play(voice, false);
    auto out = render(mixer, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(mixer.stream_queued(voice), 1u);  // one frame is held ahead
    out = render(mixer, 3);
    EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 7, 8, 0, 0}));
    EXPECT_TRUE(mixer.playing(voice));  // underrun: waits for more
    mixer.stream_finish(voice);
    render(mixer, 1);
    EXPECT_FALSE(mixer.playing(voice));
}

TEST(Mixer, APulledStreamIsConvertedFromItsOwnRate)
{
    Mixer mixer;
    int16_t next = 0;
    // The callback hands out 1000, 2000, 3000 and so on. At half rate each pulled frame covers two
    // output frames, with the midpoint interpolated between them.
    const MixerVoice voice = mixer.stream_create_pull({1, 22050, 16}, MixerChannel::music, [&](int16_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i)
            out[i] = next += 1000;
        return n;
    });
    mixer.play(voice, false);
    const auto out = render(mixer, 6);
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10]};
    // Follows the pulled frames at half speed.
    EXPECT_EQ(left, (std::vector<int16_t>{1000, 1500, 2000, 2500, 3000, 3500}));
}

TEST(Mixer, RenderingInPiecesGivesTheSameSamplesAsAtOnce)
{
    // A 32 kHz looping tone forces fractional resampling. Cutting the same 5000 frames into pieces
    // of 1, 999, 17 and 3983 must give identical samples, so the resampler's position and
    // interpolation state carry over between render calls.
    auto run = [](std::vector<size_t> pieces) {
        Mixer mixer;
        std::vector<int16_t> tone(1000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(std::lround(10000 * std::sin(i * 0.05)));
        mixer.play(mixer.buffer_create({1, 32000, 16}, pcm16(tone), MixerChannel::effect), true);
        std::vector<int16_t> all;
        for (size_t piece : pieces) {
            const auto out = render(mixer, piece);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    EXPECT_EQ(run({5000}), run({1, 999, 17, 3983}));
}

// A mix nobody hears moves every voice exactly as a heard one does: the
// same play cursors, ends and loops, the same frames taken from fed and
// pulled streams, after every piece of a run cut at random. Its buffers
// hold only their lengths.
TEST(Mixer, AnUnheardMixKeepsEveryVoiceWhereAHeardOneWouldBe)
{
    struct Voices {
        std::vector<MixerVoice> buffers, fed;
        MixerVoice pulled_slow = 0, pulled_fast = 0;
        size_t slow_frames = 0, fast_frames = 0;
    };
    // Both mixers get the same voices: six buffers of mixed formats, rates, loops and volumes (one
    // at volume_silent), two finished fed streams, and two pulled streams at different rates that
    // count the frames they hand out.
    auto make = [](Mixer& mixer, Voices& v) {
        const std::vector<uint8_t> bytes(2 * 3001, 7);
        const struct {
            PcmFormat format;
            bool loop;
            int32_t volume;
        } buffers[] = {
            {{2, 44100, 16}, false, 0}, {{1, 22050, 16}, true, -500}, {{1, 11025, 8}, false, 0},
            {{2, 48000, 8}, true, volume_silent}, {{1, 8000, 16}, true, 0}, {{2, 32000, 16}, false, -2000},
        };
        for (const auto& b : buffers) {
            // A heard mixer gets real buffers. An unheard mixer gets buffers that hold only the
            // same byte count.
            const MixerVoice voice = mixer.heard() ? mixer.buffer_create(b.format, bytes, MixerChannel::effect)
                                                   : mixer.buffer_create_silent(b.format, bytes.size(), MixerChannel::effect);
            mixer.set_volume(voice, b.volume);
            mixer.play(voice, b.loop);
            v.buffers.push_back(voice);
        }
        for (int rate : {44100, 30000}) {
            const MixerVoice voice = mixer.stream_create({2, rate, 16}, MixerChannel::movie, 5000);
            const std::vector<int16_t> frames(2 * 4000, 3);
            mixer.stream_write(voice, frames.data(), 4000);
            mixer.stream_finish(voice);
            mixer.play(voice, false);
            v.fed.push_back(voice);
        }
        auto pull = [](size_t& count) {
            return [&count](int16_t* out, size_t n) {
                std::fill(out, out + 2 * n, int16_t{5});
                count += n;
                return n;
            };
        };
        v.pulled_slow = mixer.stream_create_pull({2, 22050, 16}, MixerChannel::music, pull(v.slow_frames));
        v.pulled_fast = mixer.stream_create_pull({2, 44100, 16}, MixerChannel::music, pull(v.fast_frames));
        mixer.play(v.pulled_slow, false);
        mixer.play(v.pulled_fast, false);
    };
    Mixer heard, unheard;
    // Hearing is turned off before make runs, so this mixer takes the silent-buffer branch.
    unheard.set_heard(false);
    Voices h, u;
    make(heard, h);
    make(unheard, u);
    // The fixed seed gives the same 60 piece sizes, each from 1 to 9000 frames, on every run.
    std::mt19937 random(42);
    for (int piece = 0; piece < 60; ++piece) {
        const size_t frames = 1 + random() % 9000;
        render(heard, frames);
        // The unheard mixer must output only zeros while its voices still move.
        EXPECT_EQ(render(unheard, frames), std::vector<int16_t>(frames * 2, 0));
        for (size_t i = 0; i < h.buffers.size(); ++i) {
            ASSERT_EQ(unheard.buffer_length(u.buffers[i]), heard.buffer_length(h.buffers[i])) << "buffer " << i;
            ASSERT_EQ(unheard.playing(u.buffers[i]), heard.playing(h.buffers[i])) << "buffer " << i << " piece " << piece;
            ASSERT_EQ(unheard.buffer_position(u.buffers[i]), heard.buffer_position(h.buffers[i])) << "buffer " << i;
        }
        for (size_t i = 0; i < h.fed.size(); ++i) {
            ASSERT_EQ(unheard.playing(u.fed[i]), heard.playing(h.fed[i])) << "stream " << i << " piece " << piece;
            ASSERT_EQ(unheard.stream_queued(u.fed[i]), heard.stream_queued(h.fed[i])) << "stream " << i;
        }
        ASSERT_EQ(u.slow_frames, h.slow_frames) << piece;
        ASSERT_EQ(u.fast_frames, h.fast_frames) << piece;
        // The unheard mixer reports level 0 for a playing voice, because it produces no samples.
        EXPECT_EQ(unheard.level(u.buffers[0]), 0);
    }
}

// Heard after all, a buffer that holds only its length plays silence for
// that length, and writes to it are dropped.
TEST(Mixer, ASilentBufferPlaysSilenceForItsLength)
{
    Mixer mixer;
    // Twenty bytes of 16-bit mono are 10 source frames, which last 20 output frames at 22050 Hz.
    // After 19 output frames the position is at the last frame, byte 18, and the 20th output frame
    // ends the voice.
    const MixerVoice voice = mixer.buffer_create_silent({1, 22050, 16}, 20, MixerChannel::effect);
    const std::vector<uint8_t> loud(20, 0x40);
    mixer.buffer_write(voice, 0, loud.data(), loud.size());
    mixer.play(voice, false);
    EXPECT_EQ(render(mixer, 19), std::vector<int16_t>(38, 0));
    EXPECT_TRUE(mixer.playing(voice));
    EXPECT_EQ(mixer.buffer_position(voice), 18u);
    render(mixer, 1);
    EXPECT_FALSE(mixer.playing(voice));
    EXPECT_EQ(mixer.buffer_length(voice), 20u);
}

TEST(Mixer, StoppingRewindsAndFreeingForgetsTheVoice)
{
    Mixer mixer;
    const MixerVoice voice = mixer.buffer_create({1, 44100, 16}, pcm16({1, 2, 3, 4}), MixerChannel::effect);
    mixer.play(voice, false);
    render(mixer, 2);
    // Stopping rewinds the position to 0. After freeing, the voice count is 0 and the old handle
    // reports not playing. A three-channel format is refused and returns handle 0.
    mixer.stop(voice);
    EXPECT_EQ(mixer.buffer_position(voice), 0u);
    mixer.free(voice);
    EXPECT_EQ(mixer.voice_count(), 0u);
    EXPECT_FALSE(mixer.playing(voice));
    EXPECT_EQ(mixer.buffer_create({3, 44100, 16}, pcm16({1}), MixerChannel::effect), 0u);  // bad format
}

TEST(Mixer, WritingIntoABufferWrapsAtItsEnd)
{
    Mixer mixer;
    const MixerVoice voice = mixer.buffer_create({1, 44100, 8}, std::vector<uint8_t>(4, 0x80), MixerChannel::music);
    const uint8_t bytes[] = {0x90, 0xA0, 0xB0};
    // Three bytes written at offset 3 of a 4-byte buffer fill byte 3 and wrap to bytes 0 and 1,
    // giving A0 B0 80 90. The output is then 0x20, 0x30, 0 and 0x10, each times 256.
    mixer.buffer_write(voice, 3, bytes, 3);
    mixer.play(voice, false);
    const auto out = render(mixer, 4);
    EXPECT_EQ(out[0], 0x20 * 256);
    EXPECT_EQ(out[2], 0x30 * 256);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[6], 0x10 * 256);
}

// A device that records what it was asked and fails to open when told.
class FakeOutput : public AudioOutput {
public:
    // The fake starts paused, so the test can see open unpause it. Lock counts its calls, unlock
    // does nothing, and close drops the fill callback.
    explicit FakeOutput(bool works) : works_(works) {}
    bool available() override { return works_; }
    bool open(int rate, AudioFill fill) override
    {
        rate_ = rate;
        fill_ = std::move(fill);
        return works_;
    }
    void pause(bool paused) override { paused_ = paused; }
    void close() override { fill_ = nullptr; }
    void lock() override { ++locks_; }
    void unlock() override {}

    bool works_;
    int rate_ = 0;
    bool paused_ = true;
    int locks_ = 0;
    AudioFill fill_;
};

TEST(Mixer, OpensTheDeviceAtItsRateAndChangesUnderItsLock)
{
    // The device receives the mixer rate and a fill callback that renders just as render does,
    // here the single sample 7. Changing voices takes the device lock at least once. A device that
    // fails to open leaves the mixer closed.
    Mixer mixer;
    FakeOutput output(true);
    ASSERT_TRUE(mixer.open(output));
    EXPECT_EQ(output.rate_, mixer_rate);
    EXPECT_FALSE(output.paused_);
    const int before = output.locks_;
    mixer.play(mixer.buffer_create({1, 44100, 16}, pcm16({7}), MixerChannel::effect), false);
    EXPECT_GT(output.locks_, before);
    std::vector<int16_t> out(2);
    output.fill_(out.data(), 1);
    EXPECT_EQ(out[0], 7);
    mixer.close();
    FakeOutput broken(false);
    EXPECT_FALSE(mixer.open(broken));
    EXPECT_FALSE(mixer.is_open());
}

}  // namespace
}  // namespace r72
