#include "sprite/lipsync.h"

#include "sprite/sprite_commands.h"
#include "sprite_fixture.h"

using namespace r72;
using namespace r72::test;

namespace {

// The voice layer as the sprite layer sees it: the target it is handed,
// the voices queued, and a voice that starts at once (levels written into
// the target, then lipsync_start) or waits until the test starts it.
class Lipsync : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        lipsync_reset();
        // Four 4 x 4 cells in a row: cell k is blue k * 10 + 10.
        CreateVIDPAGE(1001, 16, 4, true);
        page_select(1001);
        for (int k = 0; k < 4; ++k) page_fill(k * 4, 0, 4, 4, (k * 10 + 10) << 16);
        sprite_create(3, 1001, 0, 0, 4, 4);
        sprite_sprite_move(3, 0, 0, 0);
        sprite_links().lipsync_target = [this](std::span<int32_t> levels) { target = levels; };
        sprite_links().voice_queue = [this](std::string_view file) {
            queued.emplace_back(file);
            pending = target;
            if (starts_at_once) start_voice();
        };
    }
    void TearDown() override
    {
        lipsync_reset();
        SpriteTest::TearDown();
    }

    void start_voice()
    {
        std::copy(voice_levels.begin(), voice_levels.end(), pending.begin());
        if (pending[0] != lipsync_end) lipsync_start(pending);
    }
    void update_at(int64_t ms)
    {
        set_time(ms);
        sprite_update(true, nullptr);
    }
    // The cell sprite 3 shows.
    int cell() const { return sprite_find(3)->source_x / 4; }

    std::span<int32_t> target, pending;
    std::vector<std::string> queued;
    std::vector<int32_t> voice_levels{2, 1, 0, 2, lipsync_end};
    bool starts_at_once = true;
};

std::vector<int> cells_of(const std::array<SpriteFrame, sprite_frame_capacity>& frames, int count)
{
    std::vector<int> cells;
    for (int i = 0; i < count; ++i) cells.push_back(frames[i].cell);
    return cells;
}

TEST(LipsyncFrames, LevelsBecomeMouthCells)
{
    struct Case {
        std::vector<int32_t> levels;
        std::vector<int> immediate;   // cells, closing frames included
        std::vector<int> registered;  // the same for the registered cells
    };
    const Case cases[] = {
        {{0, 1, 2, 1, -1}, {10, 11, 12, 11, 10, -9999}, {20, 21, 22, 21, 20, 23, -9999}},
        {{-1}, {10, -9999}, {20, 23, -9999}},
        {{2, -1, 1}, {12, 10, -9999}, {22, 20, 23, -9999}},
        {{7, -3, -1}, {12, 10, 10, -9999}, {22, 20, 20, 23, -9999}},  // out of range: the nearest level
    };
    for (const Case& c : cases) {
        std::array<SpriteFrame, sprite_frame_capacity> frames{};
        const int i = lipsync_immediate_frames(c.levels, {10, 11, 12}, frames);
        EXPECT_EQ(cells_of(frames, i + 2), c.immediate);
        EXPECT_EQ(frames[i].duration, lipsync_rest_ms);
        if (i > 0) {
            EXPECT_EQ(frames[0].duration, lipsync_frame_ms);
        }
        const int r = lipsync_registered_frames(c.levels, {20, 21, 22, 23}, frames);
        EXPECT_EQ(cells_of(frames, r + 2), c.registered);
        EXPECT_EQ(frames[r].duration, lipsync_rest_ms);
        EXPECT_EQ(frames[r - 1].duration, lipsync_frame_ms);
    }
}

TEST(LipsyncFrames, LevelListsWithoutAnEndMarkAreCut)
{
    std::array<SpriteFrame, sprite_frame_capacity> frames{};
    const std::vector<int32_t> levels(lipsync_immediate_capacity, 1);
    const int i = lipsync_immediate_frames(levels, {10, 11, 12}, frames);
    EXPECT_EQ(i, 126);
    EXPECT_EQ(frames[127].cell, cell_list_end);
    const int r = lipsync_registered_frames(std::span(levels).first(lipsync_registered_capacity), {0, 1, 2, 3}, frames);
    EXPECT_EQ(r, 126);
    EXPECT_EQ(frames[127].cell, cell_list_end);
}

TEST_F(Lipsync, KuchipakuMovesTheMouthWithTheVoiceAndRestsAfter)
{
    set_time(2000);
    voice_kuchipaku("voice\\v01.ogg", 3, {0, 1, 2});
    EXPECT_EQ(queued, std::vector<std::string>{"voice\\v01.WAV"});
    EXPECT_TRUE(target.empty());  // handed back after the queueing
    // (ms after the start, cell): levels 2, 1, 0, 2, one per 125 ms, then
    // the closed mouth for good.
    const std::pair<int, int> steps[] = {{0, 2},   {124, 2}, {125, 1}, {250, 0}, {380, 2},
                                         {499, 2}, {500, 0}, {2000, 0}, {60000, 0}};
    for (const auto& [after, expected] : steps) {
        if (after) update_at(2000 + after);
        EXPECT_EQ(cell(), expected) << after;
    }
    EXPECT_EQ(pixel(0, 1, 1), (Bgr{10, 0, 0}));
    EXPECT_TRUE(reports.empty());  // nothing registered: no registered mouth
}

TEST_F(Lipsync, RegisteredMouthFollowsEveryVoiceAndRestsOnItsOwnCell)
{
    set_time(3000);
    voice_lipsync_register("v02", 3, {0, 1, 2, 3});
    EXPECT_EQ(queued, std::vector<std::string>{"v02.WAV"});
    // Levels 2, 1, 0, 2, the closed mouth for one frame, then the rest.
    const std::pair<int, int> steps[] = {{0, 2}, {125, 1}, {250, 0}, {375, 2}, {500, 0}, {625, 3}, {9000, 3}};
    for (const auto& [after, expected] : steps) {
        if (after) update_at(3000 + after);
        EXPECT_EQ(cell(), expected) << after;
    }
}

TEST_F(Lipsync, AKuchipakuVoiceThatWaitsForItsTextMovesTheRegisteredMouth)
{
    voice_lipsync_register("v02", 3, {0, 1, 2, 3});
    starts_at_once = false;
    voice_levels = {1, lipsync_end};
    set_time(4000);
    voice_kuchipaku("v03", 3, {3, 3, 3});
    EXPECT_EQ(cell(), 2);  // still the registered voice's first frame: nothing changed
    start_voice();         // the text is drawn: the voice starts
    EXPECT_EQ(cell(), 1);
    update_at(4125);
    EXPECT_EQ(cell(), 0);
    update_at(4250);
    EXPECT_EQ(cell(), 3);
}

TEST_F(Lipsync, MissingSpritesAndVoicesChangeNothing)
{
    voice_kuchipaku("v01", 99, {0, 1, 2});
    EXPECT_EQ(reports, std::vector<std::string>{"voice_kuchipaku : データのページが有りません"});
    voice_lipsync_register("v02", 98, {0, 1, 2, 3});  // looked up when the voice starts
    EXPECT_EQ(reports.size(), 2u);
    sprite_release(3);
    voice_levels = {lipsync_end};  // a voice that failed to load measures nothing
    voice_kuchipaku("v04", 3, {0, 1, 2});
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(queued.size(), 3u);
}

}  // namespace
