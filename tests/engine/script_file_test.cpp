/*
 * Tests the compiled script file layout. The layout is a little-endian 32-bit function count, then
 * one 36-byte entry per function (a 32-byte NUL-terminated name field followed by a little-endian
 * 32-bit entry offset), then the code area. script_file_write and script_file_read are checked for
 * a round trip and for an empty table. Malformed input must raise ScriptFileError with a message
 * naming the reason, and the writer must refuse names that fill the whole field.
 */
#include "engine/script_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace r72 {
namespace {

// Least significant byte first, matching the count and offset fields of the file.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(ScriptFile, LayoutOfTableAndCodeArea)
{
    ScriptFile file;
    file.functions = {{"$main", 0}, {"sub", 2}};
    file.code = {0x04, 0x20, 0x04, 0x20};
    const auto bytes = script_file_write(file);
    // 4 count bytes + 2 entries of 36 bytes + 4 code bytes = 80 bytes.
    ASSERT_EQ(bytes.size(), 4 + 2 * 36 + 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), le32(2));
    EXPECT_EQ(std::memcmp(&bytes[4], "$main\0", 6), 0);
    // The second entry starts at 4 + 36 = 40, and its offset field sits after the 32-byte name, at
    // bytes 72 to 75.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 + 36 + 32, bytes.begin() + 4 + 72), le32(2));
    EXPECT_EQ(bytes[4 + 72], 0x04);

    const ScriptFile back = script_file_read(bytes);
    ASSERT_EQ(back.functions.size(), 2u);
    EXPECT_EQ(back.functions[1].name, "sub");
    EXPECT_EQ(back.functions[1].entry, 2u);
    EXPECT_EQ(back.code, file.code);
}

TEST(ScriptFile, EmptyFileHasCodeRightAfterTheCount)
{
    // With a count of 0 there is no table, so the code starts at byte 4.
    const std::vector<uint8_t> bytes = {0, 0, 0, 0, 0x04, 0x20};
    const ScriptFile file = script_file_read(bytes);
    EXPECT_TRUE(file.functions.empty());
    EXPECT_EQ(file.code.size(), 2u);
}

TEST(ScriptFile, MalformedFilesAreRefusedWithAReason)
{
    auto with_entry = [](const char* name, size_t name_length, uint32_t entry) {
        std::vector<uint8_t> bytes = le32(1);
        bytes.insert(bytes.end(), name, name + name_length);
        // Zero bytes fill the name field up to 36 bytes in total. When name_length is 32, no NUL
        // is left inside the field.
        bytes.resize(4 + 32, 0);
        const auto offset = le32(entry);
        bytes.insert(bytes.end(), offset.begin(), offset.end());
        bytes.push_back(0x04), bytes.push_back(0x20);
        return bytes;
    };
    const std::string long_name(32, 'x');
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The cases are: two bytes, too few for the count; 0xFFFFFFFF, read as a signed count of -1; a
    // count of 3 with no table bytes; a 32-character name; and entry offset 2 in a 2-byte code
    // area, which shows that an offset equal to the code size is refused.
    const Case cases[] = {
        {{1, 0}, "shorter than the function count"},
        {le32(0xFFFFFFFF), "negative function count"},
        {le32(3), "do not fit"},
        {with_entry(long_name.data(), 32, 0), "without its terminating NUL"},
        {with_entry("f", 1, 2), "outside the code area"},
    };
    for (const auto& c : cases) {
        try {
            script_file_read(c.bytes);
            // ADD_FAILURE records the failure and lets the loop try the remaining cases.
            ADD_FAILURE() << c.reason;
        } catch (const ScriptFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(ScriptFile, WriterRefusesNamesThatDoNotFit)
{
    ScriptFile file;
    // 32 characters leave no room for the terminating NUL in the 32-byte field.
    file.functions = {{std::string(32, 'n'), 0}};
    file.code = {0x04, 0x20};
    EXPECT_THROW(script_file_write(file), ScriptFileError);
}

}  // namespace
}  // namespace r72
