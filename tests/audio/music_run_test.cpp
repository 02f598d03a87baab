// Music and a voice in a headless run, heard through --dump-audio: a game
// starts MIDI music, shows a voiced line, and the dump holds the music,
// the voice, and the music 8 dB lower while the voice speaks and back at
// its level after.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "audio/sound_font.h"
#include "tests/support/run_program.h"
#include "tests/support/script_game.h"

namespace r72::test {
namespace {

constexpr int dump_rate = 44100;
constexpr double voice_hz = 5512.5;  // a quarter of the voice's rate

std::string le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A "voice": 1.5 s of a quiet tone at 22,050 Hz mono 16-bit.
std::string voice_wav()
{
    std::string pcm;
    for (int i = 0; i < 22050 * 3 / 2; ++i) {
        auto sample = static_cast<int16_t>(std::lround(400.0 * std::sin(2 * std::numbers::pi * voice_hz * i / 22050)));
        pcm += le(static_cast<uint16_t>(sample), 2);
    }
    return "RIFF" + le(36 + static_cast<uint32_t>(pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
}

// The left channel of a 16-bit stereo WAV dump.
std::vector<double> dump_left(const std::string& wav)
{
    std::vector<double> left;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t length;
        std::memcpy(&length, wav.data() + at + 4, 4);
        if (wav.compare(at, 4, "data") == 0) {
            for (size_t i = at + 8; i + 4 <= at + 8 + length && i + 4 <= wav.size(); i += 4) {
                int16_t sample;
                std::memcpy(&sample, wav.data() + i, 2);
                left.push_back(sample);
            }
            break;
        }
        at += 8 + length;
    }
    return left;
}

// The amplitude of one frequency over a quarter second from `second`.
double magnitude(const std::vector<double>& samples, double second, double hz)
{
    size_t begin = static_cast<size_t>(second * dump_rate);
    size_t count = dump_rate / 4;
    if (begin + count > samples.size())
        return 0;
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / dump_rate;
        re += samples[begin + i] * std::cos(phase);
        im += samples[begin + i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(count);
}

const char* const init_source = R"(
function $main() {
}
function $cb_init() {
    console_font(20, 24, 10, 4);
}
)";

const char* const start_source = R"(
function $main() {
    music_table("organ", 1);
    music_play_list("organ", 3, 0);
    wait_ms(2000);
    page_create(10, 640, 480, 1);
    console_rect(48, 352, 544, 112);
    message_control(18);
    voice_play("v1");
    "声のある行。";
    voice_wait;
    wait_ms(3000);
    exit;
}
)";

// The music's level over [from, to): the power of the quarter seconds
// without the voice's tone (a pure tone: its power is half its amplitude
// squared).
double music_level(const std::vector<double>& samples, double from, double to)
{
    double power = 0;
    int windows = 0;
    for (double second = from; second + 0.25 <= to; second += 0.25, ++windows) {
        size_t begin = static_cast<size_t>(second * dump_rate);
        double sum = 0;
        for (size_t i = begin; i < begin + dump_rate / 4 && i < samples.size(); ++i)
            sum += samples[i] * samples[i];
        double voice = magnitude(samples, second, voice_hz);
        power += std::max(0.0, sum / (dump_rate / 4) - voice * voice / 2);
    }
    return windows ? std::sqrt(power / windows) : 0;
}

TEST(MusicRun, MidiMusicIsLoweredWhileTheVoiceSpeaks)
{
    if (sound_font_find("").empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    ScriptGame game("music_run", "USE_DS 1\nMIDI 1\nUSE_DM 1\nDS_STREAM 1\nVOICE 2\n");
    game.script("init", init_source).script("start", start_source);
    game.file("v1.wav", voice_wav());
    write_file(game.path() / "organ.txt", "tempo 60\npart 0 80 100\nC4+E4+A4:1 C4+E4+A4:1 C4+E4+A4:1 C4+E4+A4:1\n");
    ProgramResult made = run_program(shell_quote(tool_path()) + " midi " + shell_quote((game.path() / "organ.txt").string()) +
                                     " -o " + shell_quote((game.path() / "organ.mid").string()));
    ASSERT_EQ(made.exit_code, 0) << made.output;

    TempFolder config("music_run_config");
    // The player's volume control on talk; the small font, named as a
    // player would, loads fastest.
    std::string settings = "[R72SYS_SEC]\nVolCtrlOnTalk=\"1\"\n";
    const char* small_font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (std::filesystem::exists(small_font))
        settings += std::string("SoundFont=\"") + small_font + "\"\n";
    write_file(config / "MORVELJP.INI", settings);
    const std::string dump = std::getenv("R72_KEEP_DUMP") ? std::getenv("R72_KEEP_DUMP") : (config / "dump.wav").string();
    GameRun run = game.run("--max-ms 10000 --config-dir " + shell_quote(config.path().string()) + " --dump-audio " +
                           shell_quote(dump));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<double> left = dump_left(read_file(dump));
    ASSERT_GT(left.size(), static_cast<size_t>(dump_rate * 6)) << run.output;

    // Where the voice speaks, in quarter seconds.
    double voice_start = -1, voice_end = -1;
    for (double second = 0; second + 0.25 <= static_cast<double>(left.size()) / dump_rate; second += 0.25) {
        if (magnitude(left, second, voice_hz) > 100) {
            if (voice_start < 0)
                voice_start = second;
            voice_end = second + 0.25;
        }
    }
    ASSERT_GE(voice_start, 1.75) << "the voice starts after two seconds of music";
    EXPECT_NEAR(voice_end - voice_start, 1.5, 0.3);

    double before = music_level(left, 0.5, voice_start);
    double during = music_level(left, voice_start + 0.25, voice_end - 0.25);
    double after = music_level(left, voice_end + 1.0, voice_end + 2.0);  // ducking ends 0.8 s after the voice
    EXPECT_GT(before, 300) << "the music plays";
    // 8 dB lower: a factor of 0.40.
    EXPECT_NEAR(during / before, 0.40, 0.12) << before << " " << during << " " << after;
    EXPECT_NEAR(after / before, 1.0, 0.25) << before << " " << during << " " << after;
    EXPECT_LT(magnitude(left, 1.0, voice_hz), 20) << "no voice before its line";
}

}  // namespace
}  // namespace r72::test

namespace r72::test {
namespace {

// CD audio without a disc: the music table's index plus the track offset
// names a track file in the game's CD folder; a missing track is reported
// once.
TEST(MusicRun, CdAudioPlaysTrackFiles)
{
    ScriptGame game("music_cd", "USE_DS 1\nCDDA 1\n");
    game.script("init", init_source).script("start", R"(
function $main() {
    music_table("opening", 1, "song", 1);
    cd_track_offset(1);
    music_play("song");
    wait_ms(1000);
    music_play("opening");
    wait_ms(500);
    music_play("missing");
    wait_ms(500);
    music_play("opening");
    wait_ms(200);
    music_play("missing");
    wait_ms(200);
    exit;
}
)");
    // Track 2 (index 1 + offset 1) is a tone; track 1 is absent below.
    std::filesystem::create_directories(game.path() / "cd");
    write_file(game.path() / "cd" / "track02.WAV", voice_wav());
    TempFolder config("music_cd_config");
    write_file(config / "MORVELJP.INI", "[R72SYS_SEC]\nMusic=\"5\"\n");
    const std::string dump = (config / "dump.wav").string();
    GameRun run = game.run("--max-ms 5000 --config-dir " + shell_quote(config.path().string()) + " --dump-audio " +
                           shell_quote(dump));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<double> left = dump_left(read_file(dump));
    EXPECT_GT(magnitude(left, 0.5, voice_hz), 50) << "track 2 plays";
    EXPECT_LT(magnitude(left, 1.2, voice_hz), 5) << "track 1 has no file: silence";
    std::vector<std::string> boxes = run.boxes();
    int reports = 0;
    for (const std::string& box : boxes)
        reports += box.find("CD音声が再生できませんでした") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1) << run.output;
}

}  // namespace
}  // namespace r72::test
