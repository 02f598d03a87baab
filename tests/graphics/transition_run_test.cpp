// A compiled game cross-fades between two pictures; the headless run's
// frames show the blend stepping from the old picture to the new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/edt_encode.h"
#include "host/bmp_file.h"
#include "tests/support/script_game.h"

using namespace r72::test;

namespace {

std::string solid_edt(int width, int height, uint8_t blue, uint8_t green, uint8_t red)
{
    r72::PictureImage picture;
    picture.reset(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.row(y) + x * 3;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    std::vector<uint8_t> edt;
    std::string error;
    EXPECT_TRUE(r72::edt_encode(picture, edt, error)) << error;
    return std::string(edt.begin(), edt.end());
}

struct Colour {
    int blue, red;
};

Colour centre_of(const std::filesystem::path& path)
{
    const std::string bytes = read_file(path);
    r72::BmpImage image;
    std::string error;
    if (!r72::bmp_read(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, error))
        return {-1, -1};
    const int stride = (image.width * 3 + 3) & ~3;
    const uint8_t* p = image.pixels.data() + (image.height / 2) * stride + (image.width / 2) * 3;
    return {p[0], p[2]};
}

std::string frame_name(int i)
{
    const std::string number = std::to_string(i);
    return "frame" + std::string(6 - number.size(), '0') + number + ".bmp";
}

TEST(TransitionRun, ACrossFadeBetweenTwoPicturesShowsTheBlendAndEndsOnTheNewPicture)
{
    ScriptGame game("transition_run", "SCREEN_WIDTH 160\n");
    game.file("CG/RED.EDT", solid_edt(160, 120, 0, 0, 255));
    game.file("CG/BLUE.EDT", solid_edt(160, 120, 255, 0, 0));
    game.script("init", "function $main() { }\nfunction $cb_init() { }\n");
    game.script("start", R"(
function $main() {
    grp_show_picture(0, "cg\\red", 0, 0);
    grp_show_picture(1, "cg\\blue", 0, 0);
    wait_ms(50);
    grp_transition(-25);    // rate 25 at speed 100: about 200 ms
    while (1) { wait_ms(100); }
}
)");
    const auto frames = game.path() / "frames";
    const GameRun run = game.run("--max-ms 600 --frames " + shell_quote(frames.string()));
    EXPECT_EQ(run.exit_code, 124) << run.output;

    std::vector<Colour> seen;
    for (int i = 1; std::filesystem::exists(frames / frame_name(i)); ++i)
        seen.push_back(centre_of(frames / frame_name(i)));
    ASSERT_FALSE(seen.empty());
    // Every frame is red, blue, or the table blend of the two for one
    // weight F; the weights never go back; the last frame is blue.
    int last_weight = -1;
    int blends = 0;
    for (const Colour& c : seen) {
        if (c.blue == 0 && c.red == 0 && last_weight < 0)
            continue;  // the black screen before the game draws
        int weight = -1;
        for (int f = 0; f < 256 && weight < 0; ++f)
            if (c.blue == ((127 + 255 * f) >> 8) + (127 >> 8) && c.red == (127 >> 8) + ((127 + 255 * (256 - f)) >> 8))
                weight = f;
        if (c.blue == 255 && c.red == 0)
            weight = 256;
        ASSERT_GE(weight, 0) << "blue " << c.blue << " red " << c.red;
        EXPECT_GE(weight, last_weight);
        if (weight > 0 && weight < 256)
            ++blends;
        last_weight = weight;
    }
    EXPECT_GE(blends, 20);  // 200 ms in 5 ms turns
    EXPECT_EQ(seen.back().blue, 255);
    EXPECT_EQ(seen.back().red, 0);
}

}  // namespace
