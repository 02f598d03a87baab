/*
 * Parses command lines through options_parse into Options, with the program name put in front as
 * argv[0]. The tests cover every option at once, the refused lines, each of which must leave a
 * reason in error, recording, and the defaults of an empty line.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace r72;

namespace {

bool parse(std::vector<const char*> args, Options& out, std::string& error)
{
    // options_parse expects a full argv, so the program name is inserted before the arguments.
    args.insert(args.begin(), "r72");
    return options_parse(static_cast<int>(args.size()), args.data(), out, error);
}

}  // namespace

TEST(Options, EveryOptionIsRead)
{
    Options o;
    std::string error;
    // Both --answer=value and a separate value are accepted; the one bare word is the game
    // directory.
    ASSERT_TRUE(parse({"--headless", "--input", "in.txt", "--answer=cancel", "--save-dir", "s", "--config-dir", "c",
                       "--debug", "--dump-screen", "a.bmp", "--dump-state", "st.bin", "--max-ms", "5000", "--trace",
                       "--frames", "f", "game"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.input_file, "in.txt");
    EXPECT_EQ(o.answer, BoxAnswer::cancel);
    EXPECT_EQ(o.save_dir, "s");
    EXPECT_EQ(o.config_dir, "c");
    EXPECT_TRUE(o.debug);
    EXPECT_EQ(o.dump_screen, "a.bmp");
    EXPECT_EQ(o.dump_state, "st.bin");
    EXPECT_EQ(o.max_ms, 5000);
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.frames_dir, "f");
    EXPECT_EQ(o.game_dir, "game");
}

TEST(Options, BadCommandLinesAreRefusedWithAReason)
{
    // Refused: an unknown flag, an unknown answer, a non-number or negative --max-ms, a flag
    // without its value, two bare words, --record without a file, and --record together with
    // --headless.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"--answer", "maybe"}, {"--max-ms", "soon"}, {"--input"}, {"one", "two"}, {"--max-ms", "-5"},
        {"--record"}, {"--record", "play.txt", "--headless"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, RecordTakesTheFileOfTheWindowedRun)
{
    Options o;
    std::string error;
    // --record with a file is accepted in a windowed run, and headless stays false.
    ASSERT_TRUE(parse({"--record", "play.txt", "game"}, o, error)) << error;
    EXPECT_EQ(o.record_file, "play.txt");
    EXPECT_FALSE(o.headless);
}

TEST(Options, DefaultsWhenNothingIsGiven)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.answer, BoxAnswer::ok);
    EXPECT_EQ(o.max_ms, -1);
    EXPECT_TRUE(o.game_dir.empty());
}
