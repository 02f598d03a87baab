// The picture value functions answered by the engine binary for a script
// in a headless game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/ed8_encode.h"
#include "graphics/edt_encode.h"
#include "tests/support/run_program.h"

using namespace r72::test;

namespace {

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& data)
{
    // The bytes are copied into a string so the text-writing helper can store binary picture data.
    write_file(path, std::string(data.begin(), data.end()));
}

void compile(const TempFolder& game, const std::string& name, const std::string& source)
{
    // The source goes to name.r72, and the tool's compile command runs on it with stderr merged,
    // so a failed compile shows the tool's output in the assertion.
    write_file(game / (name + ".r72"), source);
    ProgramResult result =
        run_program(shell_quote(tool_path()) + " compile " + shell_quote((game / (name + ".r72")).string()) + " 2>&1");
    ASSERT_EQ(result.exit_code, 0) << result.output;
}

// The global variables of a state dump: name and value of each entry.
std::map<std::string, int32_t> globals_of(const std::string& state)
{
    std::map<std::string, int32_t> globals;
    // Slots of 32 bytes are read from byte 2394, for up to 2048 slots, and the loop stops early
    // when a whole slot no longer fits in the dump.
    for (size_t at = 2394; at < 2394 + 2048 * 32 && at + 32 <= state.size(); at += 32) {
        // The name is the NUL-terminated text at the start of the slot; an empty name marks an
        // unused slot.
        const std::string name(state.c_str() + at);
        if (name.empty()) continue;
        int32_t value;
        // The value is the four bytes at offset 28 of the slot, copied in host byte order.
        std::memcpy(&value, state.data() + at + 28, 4);
        globals[name] = value;
    }
    return globals;
}

TEST(PictureCodes, ScriptsReadPictureSizesKindsAndTransparency)
{
    TempFolder game("picture_codes");
    r72::PictureImage keyed;
    // A 7 x 3 8-bit picture whose palette index 0 is transparent, so pic_has_transparency with the
    // .ed8 extension answers 1.
    keyed.reset(7, 3, 8);
    keyed.palette_count = 2;
    keyed.transparent_index = 0;
    keyed.row(1)[2] = 1;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(r72::ed8_encode(keyed, false, file, error)) << error;
    write_bytes(game / "chara.ED8", file);
    r72::PictureImage photo;
    photo.reset(12, 5, 24);
    ASSERT_TRUE(r72::edt_encode(photo, file, error)) << error;
    write_bytes(game / "bg.EDT", file);
    // The content is not a JPEG; the expected je = 1 rests only on the file being found.
    write_file(game / "photo.JPG", "any bytes: only the name is looked up");
    write_file(game / "R72SYS.ENV", "");
    // The init script's $main and $cb_init return at once, so the engine goes straight on to
    // start.
    compile(game, "init", "function $main() { return; }\nfunction $cb_init() { return; }\n");
    compile(game, "start",
            "function $main() {\n"
            "    cw = pic_len_x(\"chara\"); ch = pic_len_y(\"chara.ed8\");\n"
            "    bw = pic_len_x(\"bg\"); bh = pic_len_y(\"bg\");\n"
            "    ct = pic_has_transparency(\"chara.ed8\"); cn = pic_has_transparency(\"chara\");\n"
            "    bt = pic_has_transparency(\"bg\");\n"
            "    c8 = pic_is_truecolor(\"chara\"); b24 = pic_is_truecolor(\"bg\");\n"
            "    ce = picture_exists(\"chara\"); be = picture_exists(\"bg.bmp\"); je = picture_exists(\"photo\");\n"
            "    ne = picture_exists(\"none\");\n"
            "    exit;\n"
            "}\n");
    const auto dump = game / "state.bin";
    // The engine runs headless with a 2000 ms cap, and the script's exit ends the run, after which
    // the state is dumped to state.bin for globals_of.
    ProgramResult result = run_program(shell_quote(engine_path()) + " --headless --max-ms 2000 --dump-state " +
                                       shell_quote(dump.string()) + " " + shell_quote(game.path().string()) + " 2>&1");
    ASSERT_EQ(result.exit_code, 0) << result.output;
    // cn is 0 because without an extension the transparent index is not looked at. be is 1
    // although only bg.EDT exists, and ne is 0 for a name with no file.
    const std::map<std::string, int32_t> expected = {{"cw", 7}, {"ch", 3}, {"bw", 12}, {"bh", 5}, {"ct", 1},
                                                     {"cn", 0}, {"bt", 0}, {"c8", 0},  {"b24", 1},
                                                     {"ce", 1}, {"be", 1}, {"je", 1}, {"ne", 0}};
    const std::map<std::string, int32_t> globals = globals_of(read_file(dump));
    // A variable set to 0 takes no entry.
    for (const auto& [name, value] : expected) EXPECT_EQ(globals.count(name) ? globals.at(name) : 0, value) << name;
}

}  // namespace
