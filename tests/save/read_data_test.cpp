// The already-read block in memory: entries, marks, a changed length, the
// removal that closes up the bit area, and the file check.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "save/read_data.h"
#include "save/save_folder.h"
#include "save/skip_modes.h"
#include "tests/support/headless_host.h"

using namespace r72;

namespace {

// Every test starts with default save settings, a clear game state, no callback depth, and no read
// data, registered files or skip modes.
struct ReadData : ::testing::Test {
    test::HeadlessHost host;
    ReadData()
    {
        save_settings() = SaveSettings{};
        game_state_clear();
        interp.callback_depth = 0;
        read_data_forget();
        ar_reset();
        skip_modes_reset();
    }
    // Puts the current frame in file and at pc, which mark_read and read_skip_hit look at.
    void at(const char* file, int32_t pc)
    {
        std::strcpy(current_frame().file, file);
        current_frame().pc = pc;
    }
};

int32_t total_bits(const std::vector<uint8_t>& block)
{
    int32_t total = 0;
    // The total sits in the last 4 bytes of the header.
    std::memcpy(&total, block.data() + read_data_header_size - 4, 4);
    return total;
}

}  // namespace

TEST_F(ReadData, MarksStayWithTheirFileWhileItsLengthStays)
{
    at("start", 0);
    ar_register("start", 100);
    ar_register("other", 17);
    // The bit area takes one byte for each 8 positions, rounded up: 100 positions take 13 and 17
    // take 3.
    EXPECT_EQ(total_bits(read_data_block()), 13 + 3);
    at("start", 42);
    mark_read();
    EXPECT_TRUE(read_data_marked("start", 42));
    EXPECT_FALSE(read_data_marked("start", 43));
    // Registering again with the same length keeps the mark at 42.
    ar_register("start", 100);
    EXPECT_TRUE(read_data_marked("start", 42));
}

TEST_F(ReadData, AnotherLengthDropsTheMarksAndClosesUpTheBits)
{
    at("a", 0);
    ar_register("a", 80);
    ar_register("b", 80);
    at("b", 9);
    mark_read();
    at("a", 0);
    // a grows to 160 positions, 20 bytes; its marks go, b keeps its own, and the bit area comes to
    // 10 + 20 = 30 bytes.
    ar_register("a", 160);
    EXPECT_TRUE(read_data_marked("b", 9));
    EXPECT_EQ(total_bits(read_data_block()), 10 + 20);
    EXPECT_EQ(read_data_block().size(), read_data_header_size + 30);
}

TEST_F(ReadData, NothingIsMarkedInsideTheGalleryCallbackOrInResidentFiles)
{
    at("start", 5);
    ar_register("start", 64);
    // A callback depth above zero stops mark_read.
    interp.callback_depth = 1;
    mark_read();
    interp.callback_depth = 0;
    EXPECT_FALSE(read_data_marked("start", 5));
    current_frame().resident = 1;
    mark_read();
    EXPECT_FALSE(read_data_marked("start", 5));
    // Once a name is excluded, the list decides: resident files are tracked.
    read_data_exclude("other");
    mark_read();
    EXPECT_TRUE(read_data_marked("start", 5));
}

TEST_F(ReadData, ReadingAMarkedPositionAgainLatchesTheRequestedReadSkipMode)
{
    at("start", 3);
    ar_register("start", 64);
    mark_read();
    read_skip_on();
    // The hit comes only at a marked position, and modes_end turns it off even there.
    EXPECT_EQ(read_skip_hit(), 1);
    at("start", 4);
    EXPECT_EQ(read_skip_hit(), 0);
    modes_end();
    EXPECT_EQ(read_skip_hit(), 0);
}

TEST_F(ReadData, TheFileCheckRefusesForeignOrInconsistentBlocks)
{
    at("start", 0);
    ar_register("start", 64);
    const std::vector<uint8_t>& good = read_data_block();
    std::string bytes(good.begin(), good.end());
    std::vector<uint8_t> out;
    EXPECT_TRUE(read_data_parse(bytes, out));
    // A block one byte short is refused.
    EXPECT_FALSE(read_data_parse(bytes.substr(0, bytes.size() - 1), out));
    std::string foreign = bytes;
    // A block whose first byte is changed is refused.
    foreign[0] = 'X';
    EXPECT_FALSE(read_data_parse(foreign, out));
    std::string outside = bytes;
    outside[16 + 40] = 100;  // the entry's bits start past the bit area
    EXPECT_FALSE(read_data_parse(outside, out));
}

TEST_F(ReadData, AutoEndsSkipAndForbiddenModesStayOff)
{
    skip_on();
    EXPECT_EQ(skip_mode_on(), 1);
    auto_on();
    // Turning auto on ends skip.
    EXPECT_EQ(skip_mode_on(), 0);
    EXPECT_EQ(auto_mode_on(), 1);
    modes_end();
    // With disable_f9 set, skip_on leaves skip mode off.
    save_settings().disable_f9 = 1;
    skip_on();
    EXPECT_EQ(skip_mode_on(), 0);
}
