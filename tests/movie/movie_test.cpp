// The movie module on its own: the skip keys, the placement rule, the
// capture's numbering and sound lengths, the capture run on the virtual
// clock, decoding movies that the encoder made, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "host/timer.h"
#include "host/module_loader.h"
#include "movie/media_module.h"
#include "movie/movie_decoder.h"
#include "movie/movie_encoder.h"
#include "movie/movie_player.h"
#include "movie/video_capture.h"
#include "movie/wallpaper.h"
#include "tests/support/headless_host.h"
#include "tests/support/run_program.h"

using namespace r72;
using namespace r72::test;

namespace {

// Each pair holds a key code and whether movie_skip_key should report it as a skip key; keys in
// and out of the table lie side by side, so each edge of the table is checked. A failure prints
// the key.
TEST(MovieSkipKeys, TheTableListsItsKeys)
{
    const std::pair<int, bool> cases[] = {
        {4, false},  {5, true},   {8, false},  {9, true},   {12, true},  {13, true},  {14, false},
        {26, false}, {27, true},  {31, false}, {32, true},  {40, true},  {41, false}, {44, false},
        {45, true},  {56, true},  {57, false}, {63, false}, {64, true},  {90, true},  {91, false},
        {95, false}, {96, true},  {111, true}, {112, false}, {127, false},
    };
    for (const auto& [key, skips] : cases)
        EXPECT_EQ(movie_skip_key(static_cast<uint64_t>(key)), skips) << key;
}

// Every case is placed over a movie whose own size is 160 by 120.
TEST(MoviePlace, SizesAndPositions)
{
    struct Case {
        int x, y, width, height;
        bool ok;
        PixelRect expected;
    };
    // A width of -1 takes the movie's own 160 by 120 and drops the given height of 99. Negative
    // positions are allowed, but a zero or other negative size, or a width of 5000, makes
    // movie_place return false.
    const Case cases[] = {
        {10, 20, 320, 240, true, {10, 20, 320, 240}},
        {10, 20, -1, 99, true, {10, 20, 160, 120}},  // the movie's own size
        {-30, -5, 100, 50, true, {-30, -5, 100, 50}},
        {0, 0, 0, 240, false, {}},
        {0, 0, 320, 0, false, {}},
        {0, 0, -2, 240, false, {}},
        {0, 0, 5000, 240, false, {}},
    };
    for (const Case& c : cases) {
        PixelRect out;
        // ASSERT stops the loop at the first wrong result; the rectangle is checked only when
        // placement succeeded, since on failure out is left unchecked.
        ASSERT_EQ(movie_place(c.x, c.y, c.width, c.height, 160, 120, out), c.ok) << c.width << "x" << c.height;
        if (c.ok) {
            EXPECT_EQ(out.x, c.expected.x);
            EXPECT_EQ(out.y, c.expected.y);
            EXPECT_EQ(out.w, c.expected.w);
            EXPECT_EQ(out.h, c.expected.h);
        }
    }
}

// Frame names are six-digit, zero-padded numbers; each picture's sound is 44100 / 29.97, about
// 1471.47 frames, rounded down or up.
TEST(VideoCapture, FramesAreNumberedAndTheirSoundIs1471Or1472Frames)
{
    EXPECT_EQ(capture_frame_name(30), "capture000030.bmp");
    EXPECT_EQ(capture_frame_name(1), "capture000001.bmp");
    size_t total = 0;
    // Summing 2997 pictures, which is 100 seconds at 29.97, must give exactly 100 × 44100 =
    // 4,410,000 frames, so rounding errors may not build up over time.
    for (uint32_t n = 1; n <= 2997; ++n) {
        const size_t frames = capture_sound_frames(n);
        EXPECT_TRUE(frames == 1471 || frames == 1472) << n;
        total += frames;
    }
    // 100 seconds of 29.97 frames hold exactly 100 seconds of sound.
    EXPECT_EQ(total, 4'410'000u);
}

TEST(VideoCapture, KnowsMovieFileNames)
{
    // Recognising a movie file is case-blind and depends on the extension; a folder name or a path
    // inside one is not a movie file.
    EXPECT_TRUE(capture_is_movie_file("run.mkv"));
    EXPECT_TRUE(capture_is_movie_file("RUN.MPG"));
    EXPECT_FALSE(capture_is_movie_file("frames"));
    EXPECT_FALSE(capture_is_movie_file("frames.d/x"));
}

// Sound source for the capture: it raises every sample of the block by 100. The block holds frames
// × 2 samples, so each frame has two 16-bit samples.
void constant_sound(int16_t* block, size_t frames)
{
    for (size_t i = 0; i < frames * 2; ++i)
        block[i] = static_cast<int16_t>(block[i] + 100);
}

// Captures 120 host ticks into a folder and then stops; the captured pictures run on the virtual
// clock, not on the host's.
TEST(VideoCapture, EachClockStepWritesAPictureAndItsSound)
{
    HeadlessHost host({}, 64, 48);
    // Fills the screen with one grey level so that a picture is there to write from the first step
    // on.
    std::vector<uint8_t> pixels(static_cast<size_t>(frame_stride(64)) * 48, 0x40);
    host.window().present({pixels.data(), 64, 48, frame_stride(64)}, {});
    TempFolder out("capture");
    const uint32_t start = engine_clock();
    // capture_write_screen saves the current screen as a numbered bitmap and constant_sound fills
    // the sound; both are called once per captured picture.
    capture_start(out / "run", capture_write_screen, constant_sound);
    ASSERT_EQ(capture_running(), 1);
    // 120 ticks must give 30 captured pictures, that is one per four ticks, as the count below
    // checks.
    for (int i = 0; i < 4 * 30; ++i)
        clock_tick();
    EXPECT_EQ(capture_frame_count(), 30u);
    // 30 steps of 1000 / 29.97 ms, truncated.
    EXPECT_EQ(engine_clock() - start, 1001u);
    capture_stop();
    EXPECT_EQ(capture_running(), 0);
    // Numbering starts at 1, so the thirtieth picture is the last one written.
    EXPECT_TRUE(std::filesystem::exists(out / "run" / "capture000030.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out / "run" / "capture000031.bmp"));
    const std::string sound = read_file(out / "run" / "sound.raw");
    // 30 × 44100 / 29.97 = 44144.1, truncated to 44144 frames of 4 bytes each, two 16-bit samples.
    ASSERT_EQ(sound.size(), 44144u * 4);  // trunc(30 * 44100 / 29.97) frames
    // The low byte of the first sample is 100, which only holds if the block reached
    // constant_sound filled with zeros.
    EXPECT_EQ(static_cast<uint8_t>(sound[0]), 100);
    // After the stop the clock is the host's again.
    for (int i = 0; i < 8; ++i)
        clock_tick();
    // Ticks after capture_stop must add no pictures.
    EXPECT_EQ(capture_frame_count(), 30u);
}

TEST(Wallpaper, CopiesAreNamedWithFourDigits)
{
    // The number is padded to four digits and the extension is kept with its case.
    EXPECT_EQ(wallpaper_copy_name("base", 42, ".bmp"), "base0042.bmp");
    EXPECT_EQ(wallpaper_copy_name("base", 9999, ".JPG"), "base9999.JPG");
    // A copy needs the same base, exactly four digits and a .bmp or .jpg extension in either case;
    // .png, three digits or another base do not count.
    EXPECT_TRUE(wallpaper_is_copy("base0042.bmp", "base"));
    EXPECT_TRUE(wallpaper_is_copy("base1234.JPG", "base"));
    EXPECT_FALSE(wallpaper_is_copy("base0042.png", "base"));
    EXPECT_FALSE(wallpaper_is_copy("base042.bmp", "base"));
    EXPECT_FALSE(wallpaper_is_copy("other0042.bmp", "base"));
}

// ---- decoding ------------------------------------------------------------

// A movie of `count` pictures at 29.97 a second: picture n is filled with
// the grey level n * 16; the sound is a constant level per picture.
void make_movie_as(const std::filesystem::path& path, int count, const MovieFormat& format);

// Wrapper that fixes the size at 64 by 48 and leaves the other MovieFormat fields at their
// defaults.
void make_movie(const std::filesystem::path& path, int count, bool audio = true)
{
    MovieFormat format;
    format.width = 64;
    format.height = 48;
    format.audio = audio;
    make_movie_as(path, count, format);
}

// Encodes count pictures, each followed by its sound when audio is on. An ASSERT failure here only
// returns from this helper, so the calling test goes on with a partial or missing file.
void make_movie_as(const std::filesystem::path& path, int count, const MovieFormat& format)
{
    const bool audio = format.audio;
    const int width = format.width, height = format.height;
    MovieEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.open(path.string(), format, error)) << error;
    // Rows are frame_stride(width) bytes apart, the same stride passed with each picture.
    std::vector<uint8_t> pixels(static_cast<size_t>(frame_stride(width)) * height);
    for (int n = 0; n < count; ++n) {
        // The cast keeps the low byte, so from the sixteenth picture on the level wraps modulo
        // 256.
        std::fill(pixels.begin(), pixels.end(), static_cast<uint8_t>(n * 16));
        ASSERT_TRUE(encoder.add_picture({pixels.data(), width, height, frame_stride(width)}));
        if (audio) {
            // Picture n + 1 gets capture_sound_frames(n + 1) frames at level 1000, so the sound
            // keeps pace with 29.97 pictures a second.
            std::vector<int16_t> sound(capture_sound_frames(n + 1) * 2, 1000);
            ASSERT_TRUE(encoder.add_sound(sound.data(), sound.size() / 2));
        }
    }
    // finish must succeed for the file to be complete; the encoder's error is printed if it does
    // not.
    ASSERT_TRUE(encoder.finish()) << encoder.error();
}

// What decode_all saw: the number of picture changes, the sound frames taken, the first step at
// which the decoder said it had ended, and each new picture's first byte.
struct Decoded {
    int pictures = 0;
    size_t sound_frames = 0;
    // Stays -1 when the movie never ends within the 60 seconds walked.
    int64_t ended_ms = -1;
    std::vector<uint8_t> first_pixel_levels;
};

// Walks a virtual clock from 0 in steps of step_ms for up to 60 seconds; at each step it counts a
// picture when advance_to reports a new one, adds the frames audio_take returns, and stops at the
// first ended_at.
Decoded decode_all(MovieDecoder& decoder, int64_t step_ms = 10)
{
    Decoded out;
    std::vector<int16_t> sound;
    for (int64_t ms = 0; ms < 60'000; ms += step_ms) {
        if (decoder.advance_to(ms)) {
            ++out.pictures;
            out.first_pixel_levels.push_back(decoder.picture()[0]);
        }
        // The buffer is reused each step; only the returned frame count is kept.
        out.sound_frames += decoder.audio_take(sound);
        if (decoder.ended_at(ms)) {
            out.ended_ms = ms;
            break;
        }
    }
    return out;
}

// A decoder or encoder made but never opened costs no media libraries; the
// first open loads them through the media module.
TEST(MediaModule, TheMediaLibrariesLoadWithTheFirstOpen)
{
    // Whether a library is mapped is a property of the whole process, so the test only means
    // something if no earlier test has opened a movie.
    if (library_mapped("libavcodec"))
        GTEST_SKIP() << "an earlier test of this process loaded them";
    MovieDecoder decoder;
    MovieEncoder encoder;
    // An unopened decoder has no picture and counts as ended, and none of these calls maps the
    // library.
    EXPECT_FALSE(decoder.advance_to(100));
    EXPECT_TRUE(decoder.ended_at(0));
    EXPECT_FALSE(library_mapped("libavcodec"));
    std::string error;
    // Even an open that fails on a missing file loads the libraries first and leaves an error
    // text.
    EXPECT_FALSE(decoder.open_file("/nonexistent/movie.mpg", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(library_mapped("libavcodec"));
}

TEST(MediaModule, AnEntryTheModuleLacksIsAnError)
{
    std::string error;
    EXPECT_NE(media_module(error), nullptr) << error;
    // Looking up an entry the module lacks returns null with an error that names the entry.
    EXPECT_EQ(module_entry(media_module_name, "r72_no_such_entry", error), nullptr);
    EXPECT_NE(error.find("has no entry r72_no_such_entry"), std::string::npos) << error;
}

TEST(MovieDecoder, DecodesEveryPictureAndTheSound)
{
    TempFolder out("decode");
    // The same checks run for both containers that the encoder writes.
    for (const char* name : {"clip.mpg", "clip.mkv"}) {
        make_movie(out / name, 12);
        MovieDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.open_file((out / name).string(), error)) << name << ": " << error;
        EXPECT_EQ(decoder.info().width, 64);
        EXPECT_EQ(decoder.info().height, 48);
        EXPECT_TRUE(decoder.info().has_audio);
        const Decoded d = decode_all(decoder);
        EXPECT_EQ(d.pictures, 12) << name;
        // The grey levels rise picture by picture (lossy, so roughly).
        ASSERT_FALSE(d.first_pixel_levels.empty());
        // The last picture was filled with 11 × 16 = 176; the encoding is lossy, so a margin of 12
        // is allowed.
        EXPECT_NEAR(d.first_pixel_levels.back(), 11 * 16, 12) << name;
        // 12 pictures × about 1471.5 frames ≈ 17658, with room for encoder padding.
        EXPECT_NEAR(static_cast<double>(d.sound_frames), 12 * 1471.5, 2400) << name;
        // The end must come no earlier than 12 pictures at 30 a second, 400 ms, and no later than
        // 800 ms.
        EXPECT_GE(d.ended_ms, 12 * 1000 / 30) << name;
        EXPECT_LE(d.ended_ms, 800) << name;
    }
}

// A decoder whose pictures nobody sees gives its pictures at the same
// moments, the same sound and the same end as one that makes them.
TEST(MovieDecoder, UnseenPicturesKeepTheirMomentsTheSoundAndTheEnd)
{
    TempFolder out("unseen");
    make_movie(out / "clip.mpg", 40);
    // The same with its tenth picture marked bidirectional midway: the
    // unseen decoder cannot merely count that one.
    std::string odd = read_file(out / "clip.mpg");
    // Each search starts one byte past the previous find, so ten finds land on the tenth picture
    // start code after offset 0.
    size_t at = 0;
    for (int n = 0; n < 10; ++n)
        at = odd.find(std::string("\0\0\1\0", 4), at + 1);
    ASSERT_NE(at, std::string::npos);
    // Clears bits 3 to 5 of the byte five past the code and sets them to 3.
    odd[at + 5] = static_cast<char>((odd[at + 5] & ~0x38) | 3 << 3);
    write_file(out / "odd.mpg", odd);
    for (const char* name : {"clip.mpg", "clip.mkv", "odd.mpg"}) {
        // The MPEG-1 file was made before the copy; the mkv one is made here, just before its
        // turn.
        if (std::string(name) == "clip.mkv") make_movie(out / name, 40);
        // Records one timeline per decoder, three values per 7 ms step, so any difference in
        // picture moments, sound lengths or the end shows up as unequal vectors.
        auto timeline = [&](bool unseen) {
            MovieDecoder decoder;
            std::string error;
            EXPECT_TRUE(decoder.open_file((out / name).string(), error)) << error;
            if (unseen) decoder.set_pictures_unseen();
            std::vector<int64_t> events;  // each step: picture changed, sound frames taken, ended
            std::vector<int16_t> sound;
            for (int64_t ms = 0; ms < 10'000; ms += 7) {
                events.push_back(decoder.advance_to(ms) ? 1 : 0);
                events.push_back(static_cast<int64_t>(decoder.audio_take(sound)));
                events.push_back(decoder.ended_at(ms) ? 1 : 0);
                if (decoder.ended_at(ms)) break;
            }
            return events;
        };
        EXPECT_EQ(timeline(true), timeline(false)) << name;
    }
}

// A decoder whose pictures start to be seen midway makes the same pictures
// from then on, the current one at once, as one that made them all along.
TEST(MovieDecoder, PicturesSeenMidwayEqualThoseMadeAllAlong)
{
    TempFolder out("seen_midway");
    for (const char* name : {"clip.mpg", "clip.mkv"}) {
        make_movie(out / name, 40);
        // Switching at 0 covers the start; the later times fall at different points in the movie.
        for (const int64_t switch_ms : {0, 300, 700, 1300}) {
            auto timeline = [&](bool unseen_first) {
                MovieDecoder decoder;
                std::string error;
                EXPECT_TRUE(decoder.open_file((out / name).string(), error)) << error;
                // Both decoders scale to 40 by 30, so the pictures compared have the same size.
                decoder.set_output_size(40, 30);
                if (unseen_first) decoder.set_pictures_unseen();
                std::vector<std::vector<uint8_t>> seen;  // from the switch on: each step's picture
                std::vector<int64_t> events;
                std::vector<int16_t> sound;
                bool switched = false;
                for (int64_t ms = 0; ms < 10'000; ms += 7) {
                    // The switch happens once, at the first step at or after switch_ms and before
                    // that step's advance_to.
                    if (ms >= switch_ms && !switched) {
                        if (unseen_first) EXPECT_TRUE(decoder.set_pictures_seen());
                        // The picture is read right after set_pictures_seen, so an unseen decoder
                        // must make the current picture then, not wait for the next change.
                        seen.push_back(decoder.picture());  // the current picture, made at once
                        switched = true;
                    }
                    events.push_back(decoder.advance_to(ms) ? 1 : 0);
                    events.push_back(static_cast<int64_t>(decoder.audio_take(sound)));
                    // From the switch on, each step's picture after advance_to is compared too.
                    if (ms >= switch_ms) seen.push_back(decoder.picture());
                    if (decoder.ended_at(ms)) break;
                }
                // A decoder that has to catch up must do so without warnings.
                EXPECT_TRUE(decoder.warning().empty()) << decoder.warning();
                return std::pair(events, seen);
            };
            EXPECT_EQ(timeline(true), timeline(false)) << name << " from " << switch_ms;
        }
    }
}

TEST(MovieDecoder, ScalesToTheRequestedSize)
{
    TempFolder out("scale");
    make_movie(out / "clip.mpg", 3, false);
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open_file((out / "clip.mpg").string(), error)) << error;
    // 30 by 20 is smaller than and not proportional to 64 by 48, so scaling has to change both
    // sides.
    decoder.set_output_size(30, 20);
    ASSERT_TRUE(decoder.advance_to(0));
    // Three bytes a pixel give 90 bytes, padded up to the next multiple of 4.
    EXPECT_EQ(decoder.output_stride(), 92);  // 30 * 3 rounded up to 4
    // The picture holds exactly stride × height bytes.
    EXPECT_EQ(decoder.picture().size(), 92u * 20);
    EXPECT_FALSE(decoder.info().has_audio);
}

TEST(MovieDecoder, BadInputFailsOrEndsWithoutHanging)
{
    TempFolder out("bad");
    make_movie(out / "clip.mpg", 30);
    const std::string whole = read_file(out / "clip.mpg");

    MovieDecoder missing;
    std::string error;
    // error is reused for all opens; only this first one checks that it is filled in.
    EXPECT_FALSE(missing.open_file((out / "none.mpg").string(), error));
    EXPECT_FALSE(error.empty());

    const std::string garbage(4096, 'x');
    MovieDecoder noise;
    // 4096 identical bytes that no reader should take for a movie.
    EXPECT_FALSE(noise.open_memory(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), error));

    MovieDecoder empty;
    // A null buffer of length 0 must fail rather than read anything.
    EXPECT_FALSE(empty.open_memory(nullptr, 0, error));

    // Cut short: it plays what is there and ends.
    const std::string half = whole.substr(0, whole.size() / 2);
    MovieDecoder truncated;
    // A cut file may fail to open; if it opens, it must end within the 60 s walk and show no more
    // than the 30 pictures encoded.
    if (truncated.open_memory(reinterpret_cast<const uint8_t*>(half.data()), half.size(), error)) {
        const Decoded d = decode_all(truncated);
        EXPECT_GE(d.ended_ms, 0);
        EXPECT_LE(d.pictures, 30);
    }

    // Damage in the middle: decoding goes on to the end.
    std::string damaged = whole;
    // Overwrites up to 2000 bytes from a third of the way in with the low byte of i × 7, stopping
    // at the end of the file.
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 2000 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(i * 7);
    MovieDecoder hurt;
    if (hurt.open_memory(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), error)) {
        EXPECT_GE(decode_all(hurt).ended_ms, 0);
    }
}

// Only a file the built-in reader understands in full is counted; a cut or
// damaged one, or one with pictures it does not know, goes to the module.
TEST(MovieDecoder, OnlyWholePlainMoviesAreCounted)
{
    TempFolder out("counted_or_not");
    make_movie(out / "clip.mpg", 30);
    const std::string whole = read_file(out / "clip.mpg");
    // Returns the position of the n-th match of code, each search starting one byte past the last;
    // a code at offset 0 is never found.
    const auto nth = [&](const std::string& code, int n) {
        size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = whole.find(code, at + 1);
        return at;
    };
    const std::string picture_code("\0\0\1\0", 4), sound_packet("\0\0\1\xC0", 4);
    std::string bidirectional = whole;
    // The fifth picture gets the same bit change as in the unseen test above.
    bidirectional[nth(picture_code, 5) + 5] = static_cast<char>((whole[nth(picture_code, 5) + 5] & ~0x38) | 3 << 3);
    std::string bad_sound = whole;
    const size_t sound_at = nth(sound_packet, 1);
    // Overwrites 32 bytes starting 8 bytes past the first sound packet code with a constant byte.
    for (size_t i = sound_at + 8; i < sound_at + 40; ++i)
        bad_sound[i] = '\x55';
    const std::pair<const char*, std::string> cases[] = {
        {"whole", whole},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"cut by one byte", whole.substr(0, whole.size() - 1)},
        {"a bidirectional picture", bidirectional},
        {"damaged sound", bad_sound},
        {"bytes after the end", whole + "tail"},
    };
    for (const auto& [name, bytes] : cases) {
        MovieDecoder decoder;
        std::string error;
        const bool opened = decoder.open_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
        // A case that fails to open also counts as not counted; only the untouched file may open
        // and be counted_only.
        EXPECT_EQ(opened && decoder.counted_only(), std::string(name) == "whole") << name;
    }
}

// Unseen and unheard, an MPEG-1 movie of the engine's encoder is only
// counted, without the media module, and its timeline is the module's to
// the step: each picture change, the sound's length, the end. Turned seen
// or heard midway, the module takes over where the count stood and goes on
// exactly as if it had decoded all along (its pictures, its sound).
TEST(MovieDecoder, CountedMoviesFollowTheModulesTimeline)
{
    struct Case {
        const char* name;
        int pictures, width, height, rate_num, rate_den;
        bool audio;
        int64_t step_ms;
    };
    // Cases vary length, sound, frame rate, size and step length; big_steps moves 250 ms a step,
    // so several pictures pass between steps.
    const Case cases[] = {
        {"short.mpg", 3, 64, 48, 30000, 1001, true, 7},
        {"silent.mpg", 40, 64, 48, 30000, 1001, false, 7},
        {"long.mpg", 150, 64, 48, 30000, 1001, true, 13},
        {"pal.mpg", 60, 96, 64, 25, 1, true, 10},
        {"film.mpg", 50, 48, 32, 24, 1, true, 33},
        {"big_steps.mpg", 90, 320, 240, 30000, 1001, true, 250},
    };
    TempFolder out("counted");
    for (const Case& c : cases) {
        MovieFormat format;
        format.width = c.width;
        format.height = c.height;
        format.rate_num = c.rate_num;
        format.rate_den = c.rate_den;
        format.audio = c.audio;
        make_movie_as(out / c.name, c.pictures, format);
        const std::string bytes = read_file(out / c.name);
        // -1 never switches; "seen" turns pictures on and "heard" turns sound on at the given
        // time.
        const std::pair<const char*, int64_t> turns[] = {{"never", -1}, {"seen", 0},    {"seen", 400},
                                                         {"seen", 1500}, {"heard", 0},  {"heard", 700}};
        for (const auto& [turn, turn_ms] : turns) {
            const bool turns_seen = std::string(turn) == "seen";
            const int64_t switch_ms = turn_ms;  // a plain local: clang 14 lambdas cannot capture bindings
            // counted: unseen and unheard (until switch_ms), else the module's unseen decoder
            auto timeline = [&](bool counted) {
                MovieDecoder decoder;
                std::string error;
                EXPECT_TRUE(decoder.open_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error))
                    << error;
                // Header values lead the events, so width, height, sound and duration must agree
                // before any step is compared.
                std::vector<int64_t> events{decoder.info().width, decoder.info().height, decoder.info().has_audio,
                                            decoder.info().duration_ms};
                decoder.set_output_size(40, 30);
                decoder.set_pictures_unseen();
                if (counted) decoder.set_sound_unheard();
                std::vector<std::vector<uint8_t>> seen;
                std::vector<int16_t> sound, heard;  // heard: the sound taken from the switch on
                bool switched = false;
                for (int64_t ms = 0; ms < 20'000; ms += c.step_ms) {
                    // The switch happens once, before that step's advance_to, as in the test
                    // above.
                    if (switch_ms >= 0 && ms >= switch_ms && !switched) {
                        if (turns_seen) {
                            EXPECT_TRUE(decoder.set_pictures_seen());
                        } else {
                            decoder.set_sound_heard();
                        }
                        switched = true;
                    }
                    events.push_back(decoder.advance_to(ms) ? 1 : 0);
                    // Sound taken before the switch goes into a buffer that is thrown away; from
                    // the switch on it goes into heard, which is compared byte for byte.
                    events.push_back(static_cast<int64_t>(decoder.audio_take(switched ? heard : sound)));
                    // Four values a step: picture change, sound frames taken, milliseconds of
                    // sound decoded and whether a picture is present.
                    events.push_back(decoder.audio_decoded_ms());
                    events.push_back(decoder.has_picture());
                    if (switched && turns_seen) seen.push_back(decoder.picture());
                    if (decoder.ended_at(ms)) break;
                }
                // Only a run that never switched must still be counted at the end.
                if (counted && switch_ms < 0) {
                    EXPECT_TRUE(decoder.counted_only()) << c.name;
                }
                EXPECT_EQ(decoder.warning(), "") << c.name;
                return std::tuple(events, seen, heard);
            };
            const auto counted = timeline(true), decoded = timeline(false);
            const auto& [events, seen, heard] = counted;
            const auto& [decoded_events, decoded_seen, decoded_heard] = decoded;
            // The first differing index is printed so a failure points to the step and value that
            // went wrong.
            const auto differ = std::mismatch(events.begin(), events.end(), decoded_events.begin(), decoded_events.end());
            EXPECT_EQ(events.size(), decoded_events.size()) << c.name << " " << turn << " from " << switch_ms;
            // Sizes are checked apart from the contents, so a timeline that ends early or late
            // also fails.
            EXPECT_TRUE(differ.first == events.end())
                << c.name << " " << turn << " from " << switch_ms << ": step value " << (differ.first - events.begin());
            EXPECT_TRUE(seen == decoded_seen) << c.name << " " << turn << " from " << switch_ms << ": pictures";
            EXPECT_TRUE(heard == decoded_heard) << c.name << " " << turn << " from " << switch_ms << ": sound";
        }
    }
}

}  // namespace
