/*
 * Tests decoding of PCM WAV, MS ADPCM WAV and Ogg Vorbis into DecodedSound, along with the
 * OggStream block reader. Test images come either from the tool synth helpers or from fixture
 * files, and the ADPCM fixtures are compared against their .raw reference decodes. Damaged inputs
 * must fail, and the error text must name the reason. The OggStream tests cover block sizes, the
 * end of a pass, looping, and the unheard mode, which returns zeros in the same block sizes and at
 * the same end points as a heard stream. sound_decode's silent mode is checked against a normal
 * decode of the same file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "audio/adpcm.h"
#include "audio/ogg_file.h"
#include "audio/sound_slots.h"
#include "audio/wav_file.h"
#include "tools/sound_synth.h"

namespace r72 {
namespace {

std::vector<uint8_t> read_fixture(const std::string& name)
{
    // A fixture that cannot be opened yields an empty vector, which is why callers check for empty
    // before decoding.
    std::ifstream file(std::string(R72_ADPCM_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> samples_of(const std::vector<uint8_t>& bytes)
{
    // Pairs of bytes are read little-endian; an odd trailing byte is dropped by the division.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

std::vector<int16_t> ramp(size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>(i * 2311 % 65536) - 32768);
    return samples;
}

TEST(WavFile, PcmVariantsDecodeToTheirOwnSamples)
{
    struct Case {
        int channels, rate, bits;
    } cases[] = {{1, 8000, 8}, {2, 11025, 8}, {1, 22050, 16}, {2, 44100, 16}, {2, 48000, 16}};
    const std::vector<int16_t> samples = ramp(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, " << c.bits << " bits");
        const auto image = tool::wav_pcm_image(samples, c.channels, c.rate, c.bits);
        DecodedSound sound;
        std::string error;
        ASSERT_TRUE(wav_decode(image, sound, error)) << error;
        EXPECT_EQ(sound.format.tag, wave_format_pcm);
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.rate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(sound.format.bits, c.bits);
        // 16-bit PCM must round-trip exactly; 8-bit keeps only each sample's high byte.
        if (c.bits == 16) {
            EXPECT_EQ(samples_of(sound.data), samples);
        } else {
            // The unsigned 8-bit form is the high byte plus 128: -32768 >> 8 is -128, plus 128
            // gives 0.
            ASSERT_EQ(sound.data.size(), samples.size());
            for (size_t i = 0; i < samples.size(); ++i)
                EXPECT_EQ(sound.data[i], static_cast<uint8_t>((samples[i] >> 8) + 128));
        }
    }
}

TEST(WavFile, MsAdpcmMatchesTheReferenceEncoding)
{
    // Both the mono and stereo fixtures must decode to 16-bit PCM equal to their .raw references.
    for (const char* name : {"adpcm_mono", "adpcm_stereo"}) {
        SCOPED_TRACE(name);
        const auto image = read_fixture(std::string(name) + ".wav");
        const auto expected = read_fixture(std::string(name) + ".raw");
        ASSERT_FALSE(image.empty());
        DecodedSound sound;
        std::string error;
        ASSERT_TRUE(wav_decode(image, sound, error)) << error;
        EXPECT_EQ(sound.format.tag, wave_format_pcm);
        EXPECT_EQ(sound.format.bits, 16);
        EXPECT_EQ(samples_of(sound.data), samples_of(expected));
    }
}

TEST(WavFile, OnlyWholeAdpcmBlocksAreDecoded)
{
    auto image = read_fixture("adpcm_mono.wav");
    WavLayout layout;
    std::string error;
    ASSERT_TRUE(wav_layout(image, layout, error));
    // Cut the data to two blocks and a half: the half block is left out.
    const size_t block = layout.format.block_align;
    std::vector<uint8_t> data(image.begin() + layout.data_offset, image.begin() + layout.data_offset + 2 * block + block / 2);
    std::vector<uint8_t> out;
    ASSERT_TRUE(adpcm_decode(layout.format, data, out, error));
    // Two whole blocks are decoded, at frames per block times 2 bytes each, since the fixture is
    // mono.
    EXPECT_EQ(out.size(), 2u * adpcm_frames_per_block(layout.format) * 2);
}

// Patches a little-endian 16- or 32-bit field of a file image.
std::vector<uint8_t> patched(std::vector<uint8_t> image, size_t at, uint32_t value, int bytes)
{
    // Bytes that would fall past the end of the image are skipped, so a patch beyond the image
    // changes nothing.
    for (int i = 0; i < bytes && at + i < image.size(); ++i)
        image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return image;
}

TEST(WavFile, BadFilesFailWithAReason)
{
    const auto good = tool::wav_pcm_image(ramp(32), 1, 22050, 16);  // fmt at 12..35, data header at 36
    const auto adpcm = read_fixture("adpcm_mono.wav");
    WavLayout layout;
    std::string error;
    ASSERT_TRUE(wav_layout(adpcm, layout, error));
    // Each reason is a substring the error message must contain. For the ADPCM file, 12 + 8 skips
    // the RIFF header and the fmt chunk header. The first byte at data_offset is the first block's
    // predictor index.
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        const char* reason;
    } cases[] = {
        {"empty", {}, "shorter than its header"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "ends before"},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 10), "runs past the end"},
        {"lying fmt length", patched(good, 16, 0x7FFFFFF0, 4), "runs past the end"},
        {"short fmt", patched(good, 16, 8, 4), "shorter than 16"},
        {"unknown tag", patched(good, 20, 0x55, 2), "unknown format tag 85"},
        {"three channels", patched(good, 22, 3, 2), "3 channels"},
        {"24 bits", patched(good, 34, 24, 2), "24 bits"},
        {"data before fmt", patched(good, 12, 0x61746164, 4), "comes before"},
        {"bad predictor", patched(adpcm, layout.data_offset, 9, 1), "predictor 9 of 7"},
        {"no coefficients", patched(adpcm, 12 + 8 + 18 + 2, 0, 2), "coefficient table"},
        {"ADPCM block too small", patched(adpcm, 12 + 8 + 12, 6, 2), "block size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedSound sound;
        // Clearing the error means each reason is looked for only in the message that case
        // produced.
        error.clear();
        EXPECT_FALSE(wav_decode(c.image, sound, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

std::vector<int16_t> tone(int channels, int rate, double seconds)
{
    std::vector<int16_t> samples;
    // The frame count truncates rate times seconds. Each channel uses its own step, so stereo
    // channels carry different signals.
    const int frames = static_cast<int>(rate * seconds);
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(12000 * std::sin(n * (0.03 + 0.02 * c)))));
    return samples;
}

std::vector<uint8_t> ogg_image(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> image;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void. On failure the returned image is empty.
    EXPECT_TRUE(tool::ogg_vorbis_image(samples, channels, rate, image, error)) << error;
    return image;
}

TEST(OggFile, DecodesWholeToTheEncodedToneWithinTheCodecsError)
{
    const auto samples = tone(2, 22050, 0.5);
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(ogg_decode(ogg_image(samples, 2, 22050), sound, error)) << error;
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.rate, 22050u);
    const auto decoded = samples_of(sound.data);
    ASSERT_EQ(decoded.size(), samples.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        signal += double(samples[i]) * samples[i];
        noise += double(samples[i] - decoded[i]) * (samples[i] - decoded[i]);
    }
    // A signal-to-error ratio above 20 dB means the error power stays under one hundredth of the
    // signal power.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
}

TEST(OggFile, FloatSamplesAreTruncatedAndClamped)
{
    // 0.5 becomes 16383 rather than 16384, so the fraction is cut toward zero, not rounded. Values
    // outside -1..1 and NaN end up at the 16-bit limits.
    EXPECT_EQ(vorbis_sample(0.5f), 16383);
    EXPECT_EQ(vorbis_sample(-0.5f), -16383);
    EXPECT_EQ(vorbis_sample(1.5f), 32767);
    EXPECT_EQ(vorbis_sample(-1.5f), -32768);
    EXPECT_EQ(vorbis_sample(std::nanf("")), -32768);
}

TEST(OggFile, AStreamThatLoopsStartsAgainAndOneThatDoesNotGivesSilence)
{
    const auto image = ogg_image(tone(1, 22050, 0.2), 1, 22050);
    // 0.2 s at 22050 Hz is 4410 mono frames of 2 bytes each.
    const size_t total = 4410 * 2;
    std::string error;
    auto once = OggStream::open_memory(image, false, error);
    ASSERT_TRUE(once) << error;
    size_t got = 0;
    while (!once->ended())
        got += once->next_block(4096).size();
    EXPECT_EQ(got, total);
    // Past its end, a non-looping stream still returns a block of the requested size, filled with
    // zeros.
    EXPECT_EQ(once->next_block(100), std::vector<uint8_t>(100, 0));

    auto looped = OggStream::open_memory(image, true, error);
    ASSERT_TRUE(looped);
    const auto first = looped->next_block(1000);
    std::vector<uint8_t> all;
    // Reading continues past one full pass so that the start of the second pass lands inside all.
    while (all.size() < total + first.size()) {
        const auto block = looped->next_block(4096);
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(looped->ended());
    // all begins where first ended, so the second pass starts at total minus the 1000 bytes
    // already taken.
    const size_t again = total - first.size();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin() + again));
}

// Unheard, a stream gives silence in blocks of the very sizes the heard
// stream gives, ending and starting again at the same blocks, over many
// passes of a loop: the first unheard stream counts its decode steps from
// the packets (or, for a chained file, while it decodes the first pass),
// the second over the same bytes repeats those counts. Blocks of a few
// bytes are single decode steps.
TEST(OggFile, AnUnheardStreamKeepsTheHeardBlockSizesAndEnds)
{
    // wanted is the byte count asked of next_block. The cases vary channels, rate, length, loop
    // and chaining, and request sizes range from a few bytes up to more than a whole pass.
    struct Case {
        int channels;
        int rate;
        double seconds;
        size_t wanted;
        bool loop;
        bool chained = false;  // the file twice, one stream after the other
    };
    for (const Case& c : {Case{2, 44100, 0.7, 17640, true}, Case{1, 22050, 0.23, 4096, true},
                          Case{2, 22050, 0.05, 100000, true}, Case{2, 44100, 0.4, 8820, false},
                          Case{1, 44100, 1.2, 2, true}, Case{2, 48000, 0.8, 4, false},
                          Case{2, 22050, 0.3, 4, true, true}}) {
        auto image = ogg_image(tone(c.channels, c.rate, c.seconds), c.channels, c.rate);
        if (c.chained) {
            const auto once = image;
            image.insert(image.end(), once.begin(), once.end());
        }
        // Step counts can be taken from the packets only for an unchained file.
        EXPECT_EQ(ogg_pass_steps(image, c.channels, c.rate).has_value(), !c.chained);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, " << c.seconds
                                            << " s, unheard stream " << run);
            std::string error;
            auto heard = OggStream::open_memory(image, c.loop, error);
            auto unheard = OggStream::open_memory(image, c.loop, error);
            ASSERT_TRUE(heard && unheard) << error;
            unheard->set_heard(false);
            // Eight times the clip's byte length covers several passes of a loop, or a long
            // stretch of silence after a single pass.
            const size_t total = static_cast<size_t>(8 * c.seconds * c.rate * c.channels * 2);
            size_t given = 0;
            for (int block = 0; given < total; ++block) {
                SCOPED_TRACE(block);
                const auto expected = heard->next_block(c.wanted);
                const auto got = unheard->next_block(c.wanted);
                ASSERT_EQ(got.size(), expected.size());
                EXPECT_EQ(got, std::vector<uint8_t>(got.size(), 0));
                ASSERT_EQ(unheard->ended(), heard->ended());
                // Counting at least one per block keeps the loop finite even when both streams
                // return empty blocks.
                given += std::max<size_t>(expected.size(), 1);
            }
        }
    }
}

// A sound nobody hears is only checked, as a decode would check it, and
// kept as silence of its decoded length; a file a decode refuses is
// refused all the same.
TEST(SoundFiles, ASilentDecodeGivesSilenceOfTheDecodedLength)
{
    const auto samples = tone(2, 22050, 0.3);
    auto bad_predictor = tool::wav_adpcm_image(samples, 2, 22050);
    bad_predictor[bad_predictor.size() - 1024] = 0x7F;  // a block's predictor index
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool ogg;
        bool refused;
        bool decoded;  // PCM is copied as it is, not left silent
    } cases[] = {
        {"16-bit WAV", tool::wav_pcm_image(samples, 2, 22050, 16), false, false, true},
        {"8-bit WAV", tool::wav_pcm_image(ramp(999), 1, 11025, 8), false, false, true},
        {"ADPCM WAV", tool::wav_adpcm_image(samples, 2, 22050), false, false, false},
        {"ADPCM WAV with a bad block", bad_predictor, false, true, false},
        {"Ogg Vorbis", ogg_image(samples, 2, 22050), true, false, false},
        {"mono Ogg Vorbis", ogg_image(tone(1, 44100, 0.2), 1, 44100), true, false, false},
        {"not Ogg Vorbis", tool::wav_pcm_image(ramp(100), 1, 22050, 16), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedSound decoded, silent;
        std::string error, silent_error;
        ASSERT_EQ(sound_decode(c.file, c.ogg, decoded, error), !c.refused) << error;
        // The extra arguments ask for the silent decode; its error text must match the normal
        // decode's, whether or not the file is refused.
        ASSERT_EQ(sound_decode(c.file, c.ogg, silent, silent_error, {}, true), !c.refused);
        EXPECT_EQ(silent_error, error);
        if (c.refused)
            continue;
        EXPECT_EQ(silent.format.channels, decoded.format.channels);
        EXPECT_EQ(silent.format.rate, decoded.format.rate);
        EXPECT_EQ(silent.format.bits, decoded.format.bits);
        EXPECT_EQ(silent.data.size(), decoded.data.size());
        // PCM data is kept byte for byte; ADPCM and Ogg data become zeros of the same length.
        EXPECT_TRUE(silent.data == (c.decoded ? decoded.data : std::vector<uint8_t>(decoded.data.size(), 0)));
    }
}

TEST(OggFile, DamagedOrForeignDataFails)
{
    auto image = ogg_image(tone(1, 22050, 0.2), 1, 22050);
    std::string error;
    DecodedSound sound;
    EXPECT_FALSE(ogg_decode(tool::wav_pcm_image(ramp(100), 1, 22050, 16), sound, error));
    EXPECT_NE(error.find("not Ogg Vorbis"), std::string::npos) << error;
    // Forty bytes cut the stream inside its headers, so the decode must fail.
    EXPECT_FALSE(ogg_decode(std::vector<uint8_t>(image.begin(), image.begin() + 40), sound, error));
    // Damaged audio pages: the decode ends without a crash, whatever it says.
    for (size_t i = image.size() / 2; i < image.size(); i += 7)
        image[i] ^= 0x5A;
    ogg_decode(image, sound, error);
}

}  // namespace
}  // namespace r72
