// The worker queues, the MIDI file check, the note-list writer and the
// synthesiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "audio/cd_device.h"
#include "audio/command_queue.h"
#include "audio/midi_file_check.h"
#include "audio/midi_synth.h"
#include "audio/mixer.h"
#include "audio/sound_font.h"
#include "tests/support/run_program.h"
#include "tools/midi_writer.h"

namespace r72 {
namespace {

std::vector<int> commands_of(const CommandQueue<int>& queue)
{
    std::vector<int> commands;
    for (const auto& entry : queue.snapshot())
        if (entry.command != 0)
            commands.push_back(entry.command * 10 + entry.argument);
    return commands;
}

struct QueueCase {
    const char* what;
    std::vector<std::array<int, 3>> pushes;  // command, priority, argument
    std::vector<int> queued;                 // command * 10 + argument
};

TEST(CommandQueue, NewerCommandsReplaceByPriority)
{
    const QueueCase cases[] = {
        {"play, play, stop leaves the stop", {{1, 0, 1}, {1, 0, 2}, {2, 0, 0}}, {20}},
        {"close replaces queued plays", {{1, 0, 1}, {3, 1, 0}}, {30}},
        {"a play stays behind a close", {{3, 1, 0}, {1, 0, 5}}, {30, 15}},
        {"quit replaces everything", {{3, 1, 0}, {1, 0, 5}, {4, 999, 0}}, {40}},
    };
    for (const QueueCase& c : cases) {
        CommandQueue<int> queue;
        for (const auto& push : c.pushes)
            queue.push(push[0], push[1], push[2]);
        EXPECT_EQ(commands_of(queue), c.queued) << c.what;
    }
}

TEST(CommandQueue, EightEntriesAtMost)
{
    CommandQueue<int> queue;
    for (int i = 0; i < 10; ++i)
        queue.push(1, 100 - i, i);  // each above the next: none replaced
    EXPECT_EQ(commands_of(queue).size(), 8u);
}

TEST(Worker, RunsEveryQueuedCommandThenQuits)
{
    std::atomic<int> sum = 0;
    std::atomic<bool> quit = false;
    Worker<int> worker;
    worker.start([&](int command, int argument) {
        if (command == worker_command_quit)
            quit = true;
        else
            sum += argument;
    });
    worker.push(3, 1, 100);  // kept: above the play's priority
    worker.push(1, 0, 5);
    worker.wait_idle();
    EXPECT_EQ(sum, 105);
    worker.stop();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(worker.push(1, 0, 1));
}

std::vector<uint8_t> notes(const char* text)
{
    std::string error;
    std::vector<uint8_t> midi = tool::midi_from_notes(text, error);
    EXPECT_TRUE(error.empty()) << error;
    return midi;
}

TEST(MidiWriter, NotesBecomeAFileThatPassesTheCheck)
{
    auto midi = notes("tempo 90\npart 0 0 100\nC4:4 E4 G4:8. R:16 C4+E4+G4:1\npart 9 0\nC2:2 R:2");
    MidiFileInfo info;
    EXPECT_EQ(midi_file_check(midi, &info), "");
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.tracks, 3);
    EXPECT_EQ(info.division, 480);
}

TEST(MidiWriter, APartMaySetItsChannelVolume)
{
    // Program change, then controller 7 at the part's start; without the
    // volume the part starts with its program change and its first note.
    const std::vector<uint8_t> with = notes("part 3 48 100 120\nC4:4");
    const std::vector<uint8_t> controller = {0x00, 0xC3, 48, 0x00, 0xB3, 7, 120, 0x00, 0x93, 60, 100};
    EXPECT_NE(std::search(with.begin(), with.end(), controller.begin(), controller.end()), with.end());
    const std::vector<uint8_t> without = notes("part 3 48 100\nC4:4");
    const std::vector<uint8_t> plain = {0x00, 0xC3, 48, 0x00, 0x93, 60, 100};
    EXPECT_NE(std::search(without.begin(), without.end(), plain.begin(), plain.end()), without.end());
    std::string error;
    EXPECT_TRUE(tool::midi_from_notes("part 0 0 90 128\nC4", error).empty());
    EXPECT_EQ(error, "line 1: bad note '128'");
}

TEST(MidiWriter, ErrorsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C4", "line 1: notes before the first part"},
        {"part 0 0\nH4", "line 2: bad note 'H4'"},
        {"part 0 0\nC4:3", "line 2: bad length in 'C4:3'"},
        {"part 16 0", "line 1: part wants a channel (0-15) and a program (0-127)"},
        {"tempo 5", "line 1: tempo wants 20 to 400 quarter notes per minute"},
        {"# nothing", "no part"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_TRUE(tool::midi_from_notes(text, error).empty()) << text;
        EXPECT_EQ(error, message) << text;
    }
}

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(MidiFileCheck, BadFilesAreRefused)
{
    auto header = [](int tracks, int division = 0x01E0) {
        return bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, tracks, division >> 8, division & 0xFF});
    };
    auto with_track = [&](std::vector<uint8_t> body, int declared_length = -1, std::vector<uint8_t> head = {}) {
        auto file = head.empty() ? header(1) : head;
        int length = declared_length < 0 ? static_cast<int>(body.size()) : declared_length;
        auto chunk = bytes({'M', 'T', 'r', 'k', 0, 0, length >> 8, length & 0xFF});
        file.insert(file.end(), chunk.begin(), chunk.end());
        file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {with_track(bytes({0, 0x90, 60, 100, 0x60, 60, 0, 0, 0xFF, 0x2F, 0})), ""},
        {bytes({'R', 'I', 'F', 'F'}), "not a standard MIDI file (no MThd header)"},
        {with_track(bytes({0, 0xFF, 0x2F, 0}), 200), "chunk 1: its length runs past the end of the file"},
        {with_track(bytes({0, 60, 100, 0xFF, 0x2F, 0})), "track 1: running status before any status byte"},
        {with_track(bytes({0, 0x90, 60})), "track 1: a channel message runs past the end of the track"},
        {with_track(bytes({0, 0xFF, 0x01, 0x7F, 'a'})), "track 1: a meta event runs past the end of the track"},
        {with_track(bytes({0x80, 0x80, 0x80, 0x80, 0x00})), "track 1: a delta time runs past the end of the track"},
        {with_track(bytes({0, 0xF5})), "track 1: a system message that a file cannot hold"},
        {header(0), "no track"},
        // Files the synthesiser cannot load, which a looping player would
        // retry for ever.
        {with_track(bytes({0, 0xFF, 0x2F, 0}), -1, header(2)), "the header promises 2 tracks, the file holds 1"},
        {with_track(bytes({0, 0xFF, 0x2F, 0}), -1, header(1, 0xE728)), "SMPTE time division (not supported)"},
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ(midi_file_check(file), message);
}

double rms(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(MidiSynth, RendersNotesAndSilenceAfterStop)
{
    std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    MidiSynth synth(44100);
    ASSERT_TRUE(synth.load_font(font));
    ASSERT_TRUE(synth.play(notes("part 0 0 110\nC4+E4+G4:1"), false));
    std::vector<int16_t> block(44100 * 2);
    synth.render(block.data(), 44100);
    EXPECT_GT(rms(block), 300.0);
    synth.stop();
    synth.render(block.data(), 44100);  // the notes die away
    synth.render(block.data(), 44100);
    EXPECT_LT(rms(block), 5.0);
    std::string error;
    EXPECT_FALSE(synth.play(bytes({'M', 'T', 'h', 'd'}), true, &error));
    EXPECT_EQ(error, "not a standard MIDI file (no MThd header)");
}

// Unheard, the synthesiser renders more coarsely, but a file ends at the
// same render as a heard one (once its last notes have died away), and a
// looping file keeps playing.
TEST(MidiSynth, UnheardFilesEndAtTheSameRenderAsHeardOnes)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    const char* music = "tempo 200\npart 0 0\nC4:8 E4 G4 R:4 C5:2\npart 1 48 70\nR:2 E4:4\npart 9 0\nC2:4 C2 C2";
    for (bool loop : {false, true}) {
        MidiSynth heard(44100), unheard(44100, false);
        ASSERT_TRUE(heard.load_font(font) && unheard.load_font(font));
        ASSERT_TRUE(heard.play(notes(music), loop) && unheard.play(notes(music), loop));
        std::vector<int16_t> block(1500 * 2), unheard_block(1500 * 2);
        double loudest = 0;
        int ended_at = -1;
        for (int piece = 0; piece < 240; ++piece) {
            heard.render(block.data(), 1500);
            unheard.render(unheard_block.data(), 1500);
            loudest = std::max(loudest, rms(block));
            ASSERT_EQ(unheard.playing(), heard.playing()) << (loop ? "looping, " : "") << "piece " << piece;
            if (!heard.playing() && ended_at < 0) ended_at = piece;
        }
        EXPECT_GT(loudest, 300.0);
        if (loop)
            EXPECT_EQ(ended_at, -1);
        else
            EXPECT_GT(ended_at, 40) << "the notes last 1.4 s, then die away (within 6 s with the small font)";
    }
}

// A one-track standard MIDI file (96 ticks a quarter note) of the given
// track events, each a delta time then its bytes.
std::vector<uint8_t> one_track(const std::vector<int>& events)
{
    std::vector<uint8_t> track(events.begin(), events.end());
    for (int b : {0, 0xFF, 0x2F, 0}) track.push_back(static_cast<uint8_t>(b));
    std::vector<uint8_t> file = bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'});
    for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// The programs a looping file chooses stay chosen for a file played once
// after it that chooses none; unheard, they are chosen only then (the font
// read only then, or at a system exclusive message), and the file still
// ends at the same render as a heard one.
TEST(MidiSynth, ProgramsChosenByAnUnheardLoopCarryOverToTheNextFile)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    // Strings on channel 0 (bank 0, then bank 8 chosen after the program:
    // some fonts have variations there), a drum kit program on 9, a rest;
    // the same after the General MIDI reset message.
    const std::vector<int> programs = {0, 0xC0, 48, 0, 0xB0, 0, 8, 0, 0xC9, 25, 96, 0xB0, 7, 100};
    std::vector<int> after_reset = {0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    after_reset.insert(after_reset.end(), programs.begin(), programs.end());
    for (const std::vector<uint8_t>& loop : {one_track(programs), one_track(after_reset)}) {
        const std::vector<uint8_t> once = one_track({0, 0x90, 60, 100, 0, 0x99, 38, 100, 96, 0x80, 60, 0, 0, 0x89, 38, 0});
        auto ended_at = [&](bool heard, bool loop_first) {
            MidiSynth synth(44100, heard);
            EXPECT_TRUE(synth.load_font(font));
            std::vector<int16_t> block(1500 * 2);
            if (loop_first) {
                EXPECT_TRUE(synth.play(loop, true));
                for (int piece = 0; piece < 20; ++piece) synth.render(block.data(), 1500);
            }
            EXPECT_TRUE(synth.play(once, false));
            for (int piece = 0; piece < 400; ++piece) {
                synth.render(block.data(), 1500);
                if (!synth.playing()) return piece;
            }
            return -1;
        };
        const int heard = ended_at(true, true);
        EXPECT_GT(heard, 0);
        EXPECT_EQ(ended_at(false, true), heard);
        EXPECT_NE(ended_at(true, false), heard) << "the loop's programs change how long the notes sound";
        EXPECT_EQ(ended_at(false, false), ended_at(true, false));
    }
}

// Unheard, looping files leave the synthesiser idle until a file played
// once comes; what was asked of it meanwhile (loops, stops, resets, a
// refused file) is done then, so that the file still ends at the same
// render as a heard one, and playing() answers the same all along.
TEST(MidiSynth, WhatUnheardLoopsAskIsDoneBeforeAFilePlayedOnce)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    const auto strings = one_track({0, 0xC0, 48, 96, 0xB0, 7, 100});
    const auto drums_bank = one_track({0, 0xB0, 0, 8, 0, 0xC9, 25, 48, 0xB0, 64, 127, 96, 0xB0, 7, 90});
    const auto once = one_track({0, 0x90, 60, 100, 0, 0x99, 38, 100, 96, 0x80, 60, 0, 0, 0x89, 38, 0});
    enum Step { loop_strings, loop_drums, stop, reset, refused, run };
    const std::vector<std::vector<Step>> orders = {
        {loop_strings, run, loop_drums, run},
        {loop_drums, run, reset, run, loop_strings, run},
        {loop_strings, run, stop, run, refused, run},
        {loop_drums, run, refused, loop_strings, run, reset},
    };
    for (const auto& order : orders) {
        auto ended_at = [&](bool heard) {
            MidiSynth synth(44100, heard);
            EXPECT_TRUE(synth.load_font(font));
            std::vector<int16_t> block(1500 * 2);
            std::vector<bool> playing;
            for (Step step : order) {
                switch (step) {
                case loop_strings: EXPECT_TRUE(synth.play(strings, true)); break;
                case loop_drums: EXPECT_TRUE(synth.play(drums_bank, true)); break;
                case stop: synth.stop(); break;
                case reset: synth.reset(); break;
                case refused: EXPECT_FALSE(synth.play(bytes({'M', 'T'}), true)); break;
                case run:
                    for (int piece = 0; piece < 8; ++piece) synth.render(block.data(), 1500);
                    break;
                }
                playing.push_back(synth.playing());
            }
            EXPECT_TRUE(synth.play(once, false));
            for (int piece = 0; piece < 400; ++piece) {
                synth.render(block.data(), 1500);
                if (!synth.playing()) return std::make_pair(piece, playing);
            }
            return std::make_pair(-1, playing);
        };
        const auto heard = ended_at(true);
        EXPECT_GT(heard.first, 0);
        EXPECT_EQ(ended_at(false), heard);
    }
}

// The synthesiser's output is scaled by the music's volume before it is
// rounded to 16 bits: a chord that clips at full volume plays softly with
// no clipped sample, louder than a full-scale signal lowered by the same
// volume could be, and its level follows the volume.
TEST(MidiSynth, LoudMusicPlayedSoftlyIsScaledBeforeItIsRounded)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    const char* loud = "part 0 0 127 127\nC3+G3+C4+E4+G4+C5+E5:1\npart 1 0 127 127\nC3+G3+C4+E4+G4+C5+E5:1\n"
                       "part 2 61 127 127\nC3+G3+C4+E4+G4+C5+E5:1\npart 3 19 127 127\nC3+G3+C4+E4+G4+C5+E5:1\n"
                       "part 4 48 127 127\nC3+G3+C4+E4+G4+C5+E5:1";
    auto play_at = [&](int32_t volume) {
        Mixer mixer;
        MidiSynth synth(44100);
        EXPECT_TRUE(synth.load_font(font));
        EXPECT_TRUE(synth.play(notes(loud), false));
        const MixerVoice voice = mixer.stream_create_scaled_pull(
            {2, 44100, 16}, MixerChannel::music, [&](int16_t* out, size_t frames, int32_t gain) {
                synth.render(out, frames, gain);
                return frames;
            });
        mixer.set_volume(voice, volume);
        mixer.play(voice, false);
        std::vector<int16_t> out(44100 * 2);
        for (size_t done = 0; done < 44100; done += 1000)
            mixer.render(out.data() + done * 2, std::min<size_t>(1000, 44100 - done));
        return out;
    };
    auto clipped = [](const std::vector<int16_t>& samples) {
        return std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s == 32767 || s == -32768; });
    };
    auto peak = [](const std::vector<int16_t>& samples) {
        int most = 0;
        for (int16_t s : samples)
            most = std::max(most, std::abs(static_cast<int>(s)));
        return most;
    };
    // The chord's true peak (how loud depends on the font), from a render
    // far below clipping; the soft volume then puts it at 80% of full scale.
    auto gain = [](int32_t volume) { return std::pow(10.0, volume / 2000.0); };
    const double true_peak = peak(play_at(-3000)) / gain(-3000);
    EXPECT_GT(true_peak, 32767 * 1.5) << "the chord is loud enough to clip at full volume";
    EXPECT_GT(clipped(play_at(0)), 0);
    const auto volume = static_cast<int32_t>(std::lround(2000 * std::log10(0.8 * 32767 / true_peak)));
    const auto soft = play_at(volume), softer = play_at(volume - 600);
    EXPECT_EQ(clipped(soft), 0);
    EXPECT_GT(peak(soft), 32767 * gain(volume) * 1.2) << "louder than a full-scale signal lowered as much";
    EXPECT_NEAR(rms(softer) / rms(soft), gain(-600), 0.01);
}

TEST(MidiSynth, WithoutFontNothingPlays)
{
    MidiSynth synth(44100);
    EXPECT_FALSE(synth.load_font("/nonexistent.sf2"));
    std::string error;
    EXPECT_FALSE(synth.play(notes("part 0 0\nC4"), true, &error));
    EXPECT_EQ(error, "no sound font");
    std::vector<int16_t> block(256 * 2, 7);
    synth.render(block.data(), 256);
    EXPECT_EQ(rms(block), 0.0);
}

// FluidSynth comes with the sound font, through the synthesis module: a
// synthesiser made and rendering silence costs none of its libraries.
TEST(MidiSynth, FluidSynthLoadsWithTheFont)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    if (test::library_mapped("libfluidsynth"))
        GTEST_SKIP() << "an earlier test of this process loaded it";
    MidiSynth synth(44100);
    std::vector<int16_t> block(256 * 2, 7);
    synth.render(block.data(), 256);
    EXPECT_EQ(rms(block), 0.0);
    EXPECT_FALSE(synth.playing());
    EXPECT_FALSE(test::library_mapped("libfluidsynth"));
    EXPECT_TRUE(synth.load_font(font));
    EXPECT_TRUE(test::library_mapped("libfluidsynth"));
}

// Unheard, looping music needs no synthesiser: neither the module nor
// FluidSynth is loaded until a file played once comes, and playing()
// answers from what was asked meanwhile.
TEST(MidiSynth, UnheardLoopsLoadNoSynthesiserUntilAFilePlayedOnce)
{
    const std::string font = sound_font_find("");
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    if (test::library_mapped("libfluidsynth"))
        GTEST_SKIP() << "an earlier test of this process loaded it";
    MidiSynth synth(44100, false);
    ASSERT_TRUE(synth.load_font(font));
    const auto loop = one_track({0, 0xC0, 48, 96, 0xB0, 7, 100});
    std::vector<int16_t> block(1500 * 2, 7);
    auto run = [&] {
        for (int piece = 0; piece < 8; ++piece) synth.render(block.data(), 1500);
    };
    const std::vector<std::pair<std::function<void()>, bool>> steps = {
        {[&] { EXPECT_TRUE(synth.play(loop, true)); }, true},
        {run, true},
        {[&] { synth.reset(); }, true},
        {[&] { synth.stop(); }, false},
        {[&] { EXPECT_TRUE(synth.play(loop, true)); }, true},
        {[&] { EXPECT_FALSE(synth.play(bytes({'M', 'T'}), true)); }, false},
        {run, false},
    };
    for (size_t step = 0; step < steps.size(); ++step) {
        steps[step].first();
        EXPECT_EQ(synth.playing(), steps[step].second) << "step " << step;
    }
    EXPECT_EQ(rms(block), 0.0);
    for (const char* library : {"libfluidsynth", "r72-fluidsynth.so"})
        EXPECT_FALSE(test::library_mapped(library)) << library;
    EXPECT_TRUE(synth.play(one_track({0, 0x90, 60, 100, 96, 0x80, 60, 0}), false));
    EXPECT_TRUE(test::library_mapped("libfluidsynth"));
    EXPECT_TRUE(synth.playing());
}

// Unheard, only the font's header is read; a file that is no font, or
// cannot be read that far, is refused as FluidSynth would refuse it.
TEST(SoundFont, HeaderCheckTakesWhatFluidSynthTakes)
{
    test::TempFolder folder("sound_font_header");
    struct Case {
        const char* what;
        std::string contents;
        bool ok;
        const char* complaint;
    };
    const std::string size("\x10\0\0\0", 4);
    const Case cases[] = {
        {"a SoundFont", "RIFF" + size + "sfbk" + "LIST", true, ""},
        {"downloadable sounds", "RIFF" + size + "DLS ", true, ""},
        {"another RIFF file", "RIFF" + size + "WAVE", false, ""},
        {"no RIFF", "MThd" + size, false,
         "fluid_is_soundfont(): expected RIFF chunk id '0x46464952' but got '0x6468544D'."},
        {"too short for the id", "RI", false, "fluid_is_soundfont(): failed to read RIFF chunk id."},
        {"too short for the form", "RIFF" + size + "sf", false, "fluid_is_soundfont(): failed to read SFBK chunk id."},
    };
    for (const Case& c : cases) {
        const auto path = folder / "font.sf2";
        test::write_file(path, c.contents);
        std::string complaint;
        EXPECT_EQ(sound_font_header_ok(path.string(), complaint), c.ok) << c.what;
        EXPECT_EQ(complaint, c.complaint) << c.what;
    }
    std::string complaint;
    EXPECT_FALSE(sound_font_header_ok((folder / "none.sf2").string(), complaint));
    EXPECT_EQ(complaint, "fluid_is_soundfont(): fopen() failed: 'File does not exist.'");
    complaint.clear();
    EXPECT_FALSE(sound_font_header_ok(folder.path().string(), complaint));
    EXPECT_EQ(complaint, "fluid_is_soundfont(): fopen() failed: 'File is not regular, refusing to open it.'");
}

TEST(CdPlayer, LoopsWithoutGapAndResamples)
{
    auto audio = std::make_shared<CdTrackAudio>();
    audio->rate = 44100;
    audio->samples = {1, -1, 2, -2, 3, -3};
    CdPlayer player(44100);
    player.start(audio, true);
    std::vector<int16_t> out(8 * 2);
    player.pull(out.data(), 8);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 1, -1, 2, -2, 3, -3, 1, -1, 2, -2}));
    player.start(audio, false);
    player.pull(out.data(), 8);
    EXPECT_EQ(out[6], 0);
    EXPECT_FALSE(player.playing());

    CdTrackAudio half;
    half.rate = 22050;
    half.samples = {0, 0, 100, -100};
    cd_track_resample(half, 44100);
    EXPECT_EQ(half.rate, 44100);
    EXPECT_EQ(half.samples, (std::vector<int16_t>{0, 0, 50, -50, 100, -100, 100, -100}));
}

}  // namespace
}  // namespace r72
