/*
 * Exercises the picture file layer against real files in a temporary game folder. It covers name
 * resolution among JPG, EDT and ED8 under JPG_PRIORITY; size, truecolour and transparency queries;
 * drawing onto pages with clipping, palettes and anti pages; EDT difference images; the
 * decoded-picture cache and its budget; lookup inside an archive; and the retry or engine exit
 * when a file cannot be opened. The fixture makes the folder current and resets the file layer,
 * archives and picture caches before and after each test, so each test starts fresh. Tests create
 * pages with CreateVIDPAGE and select one before picture_draw, which draws onto the selected page.
 */
#include "graphics/picture_files.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "graphics/ed8_encode.h"
#include "graphics/edt_encode.h"
#include "graphics/page_commands.h"
#include "graphics/palette.h"
#include "graphics/picture_cache.h"
#include "graphics/screen_gate.h"
#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/file_layer.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_jpeg_maker.h"
#include "tests/graphics/picture_test_images.h"
#include "tests/support/run_program.h"

using namespace r72;
namespace fs = std::filesystem;

namespace {

// A 24-bit picture of one colour.
PictureImage flat(int32_t width, int32_t height, std::array<uint8_t, 3> bgr)
{
    PictureImage image;
    image.reset(width, height, 24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) std::memcpy(image.row(y) + x * 3, bgr.data(), 3);
    return image;
}

// A 2 x 2 ED8: index 0 (blue 10), 1 (red 200); index 0 transparent when asked.
PictureImage small_ed8(bool transparent)
{
    PictureImage image;
    image.reset(2, 2, 8);
    image.palette_count = 2;
    image.palette[0] = 10;
    image.palette[4 + 2] = 200;
    image.row(0)[1] = 1;
    image.row(1)[0] = 1;
    image.transparent_index = transparent ? 0 : -1;
    return image;
}

std::vector<uint8_t> ed8_file(const PictureImage& image)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(ed8_encode(image, false, out, error)) << error;
    return out;
}

std::vector<uint8_t> edt_file(const PictureImage& image)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(edt_encode(image, out, error)) << error;
    return out;
}

// Pictures in a temporary game folder that is the current folder, the
// file layer and the picture caches fresh, the picture files installed as
// the pages' picture loader, and JPG_PRIORITY taken from `environment`.
class PictureFiles : public r72::test::GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        previous_ = fs::current_path();
        // Pictures are looked up by relative names, so the temporary folder must be current;
        // TearDown restores the previous one.
        fs::current_path(folder_.path());
        file_layer_reset();
        pak_clear();
        picture_caches_clear();
        pictures_install();
        // Answers configuration lookups from the environment map and falls back to the caller's
        // default for keys that are not set, so a test chooses JPG_PRIORITY by assigning it.
        graphics_links().env_int = [this](const char* key, int fallback) {
            auto found = environment.find(key);
            return found == environment.end() ? fallback : found->second;
        };
    }

    void TearDown() override
    {
        pak_clear();
        file_layer_reset();
        picture_caches_clear();
        // The current folder is restored only after the layers are cleared, and before the base
        // fixture tears down.
        fs::current_path(previous_);
        GraphicsTest::TearDown();
    }

    void write(const std::string& name, const std::vector<uint8_t>& data)
    {
        // Creates subfolders such as pic/ for names that contain them.
        fs::create_directories((folder_ / name).parent_path());
        r72::test::write_file(folder_ / name, std::string(data.begin(), data.end()));
    }

    // Blue, green, red of a 24-bit page pixel.
    static std::array<uint8_t, 3> pixel(int32_t page, int32_t x, int32_t y)
    {
        // Assumes a 24-bit page: the pixel begins x * 3 bytes into row y.
        const uint8_t* p = page_find(page)->row(y) + x * 3;
        return {p[0], p[1], p[2]};
    }

    std::map<std::string, int> environment;
    // The folder name includes the test's name, so each test gets its own folder.
    r72::test::TempFolder folder_{"picture_files_" +
                                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    fs::path previous_;
};

TEST_F(PictureFiles, JpgPriorityChoosesBetweenJpgAndEdt)
{
    write("A.JPG", r72::test::make_jpeg(flat(4, 4, {0, 0, 255})));
    write("A.EDT", edt_file(flat(6, 2, {0, 255, 0})));
    write("B.ED8", ed8_file(small_ed8(false)));
    write("s.sal", ed8_file(small_ed8(true)));
    struct Case {
        int priority;
        const char* name;
        const char* path;
        int truecolor;
        int32_t width;
    };
    // Priority 0 picks A.EDT (width 6) and priority 1 picks A.JPG (width 4). A given .jpg or .edt
    // extension decides on its own, and the resolved path keeps the case as asked. The unknown
    // extension of b.x gives way to ED8, and S.SAL resolves as given.
    const Case cases[] = {
        {0, "A", "A.EDT", 1, 6}, {1, "A", "A.JPG", 1, 4},   {0, "a.jpg", "a.jpg", 1, 4}, {1, "a.edt", "a.edt", 1, 6},
        {0, "B", "B.ED8", 0, 2}, {1, "b.x", "b.ED8", 0, 2}, {0, "S.SAL", "S.SAL", 0, 2},
    };
    for (const Case& c : cases) {
        // Clearing between cases keeps the name resolved for the previous case from being reused.
        picture_caches_clear();
        environment["JPG_PRIORITY"] = c.priority;
        EXPECT_EQ(picture_resolve(c.name), c.path) << c.name << " priority " << c.priority;
        EXPECT_EQ(picture_is_truecolor(c.name), c.truecolor) << c.name;
        EXPECT_EQ(picture_width(c.name), c.width) << c.name;
    }
}

TEST_F(PictureFiles, TheResolvedNameIsCachedUntilAnotherNameIsAsked)
{
    write("C.EDT", edt_file(flat(2, 2, {1, 2, 3})));
    EXPECT_EQ(picture_resolve("C"), "C.EDT");
    write("C.JPG", r72::test::make_jpeg(flat(4, 4, {0, 0, 255})));
    environment["JPG_PRIORITY"] = 1;
    // Asking the same name again returns the cached C.EDT, although C.JPG now exists and the
    // priority favours it.
    EXPECT_EQ(picture_resolve("C"), "C.EDT");
    write("D.ED8", ed8_file(small_ed8(false)));
    EXPECT_EQ(picture_resolve("D"), "D.ED8");
    // Asking D in between replaces the cached name, so C is resolved afresh and now gives C.JPG.
    EXPECT_EQ(picture_resolve("C"), "C.JPG");
}

TEST_F(PictureFiles, SizesOfEachKindAndZeroForAnUnknownOne)
{
    write("p.ed8", ed8_file(r72::test::paletted(7, 3)));
    write("q.edt", edt_file(r72::test::photo_like(5, 9)));
    write("r.JPG", r72::test::make_jpeg(r72::test::photo_like(11, 13)));
    write("s.txt", {'h', 'i'});
    // A file named .ED8 whose content is not an ED8 must give size 0, like the .txt file.
    write("t.ED8", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'D', '8'});
    EXPECT_EQ(picture_width("p.ed8"), 7);
    EXPECT_EQ(picture_height("p.ed8"), 3);
    EXPECT_EQ(picture_width("q"), 5);
    EXPECT_EQ(picture_height("q"), 9);
    EXPECT_EQ(picture_width("r"), 11);
    EXPECT_EQ(picture_height("r"), 13);
    EXPECT_EQ(picture_width("s.txt"), 0);
    EXPECT_EQ(picture_width("t"), 0);
    // Unknown and unreadable pictures give 0 without raising a message box.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PictureFiles, HasTransparency)
{
    write("plain.ed8", ed8_file(small_ed8(false)));
    write("keyed.ed8", ed8_file(small_ed8(true)));
    write("photo.edt", edt_file(flat(2, 2, {1, 2, 3})));
    write("_hoto2.ED8", ed8_file(small_ed8(false)));  // companion by first letter
    write("photo2.edt", edt_file(flat(2, 2, {1, 2, 3})));
    write("photo3_.ED8", ed8_file(small_ed8(false)));  // companion by suffix
    write("photo3.edt", edt_file(flat(2, 2, {1, 2, 3})));
    struct Case {
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"plain.ed8", 0}, {"keyed.ed8", 1},  {"keyed", 0},  // no extension: the index is not looked at
        {"photo", 0},     {"photo2.edt", 1}, {"photo3", 1}, {"bg:photo3.edt", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_has_transparency(c.name), c.expected) << c.name;
    EXPECT_EQ(multiply_companion_find("photo2"), "_hoto2.ED8");
    EXPECT_EQ(multiply_companion_find("photo3.edt"), "photo3_.ED8");
    // Neither _hoto.ED8 nor photo_.ED8 exists.
    EXPECT_EQ(multiply_companion_find("photo"), std::nullopt);
}

TEST_F(PictureFiles, DrawingAtNegativeOffsetsCutsTheLeftAndTop)
{
    const PictureImage photo = r72::test::photo_like(10, 20);
    write("e.edt", edt_file(photo));
    write("j.JPG", r72::test::make_jpeg(photo));
    CreateVIDPAGE(30, 16, 16, 1);
    CreateVIDPAGE(31, 16, 16, 1);
    page_select(30);
    // Drawn at (-3, -5), page pixel (x, y) shows picture pixel (x + 3, y + 5). The 10 x 20 picture
    // therefore covers page columns 0 to 6 and rows 0 to 14, and column 7 and row 15 stay black.
    picture_draw("e", -3, -5);
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 14}, {6, 14}}) {
        const uint8_t* want = photo.row(y + 5) + (x + 3) * 3;
        EXPECT_EQ(pixel(30, x, y), (std::array<uint8_t, 3>{want[0], want[1], want[2]})) << x << "," << y;
    }
    EXPECT_EQ(pixel(30, 7, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(30, 0, 15), (std::array<uint8_t, 3>{0, 0, 0}));

    // A JPEG drawn at y = -10: its line 10 lands on row 0 (within the
    // loss of the compression).
    page_select(31);
    picture_draw("j", 0, -10);
    for (int x = 0; x < 10; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel(31, x, 0)[c], photo.row(10)[x * 3 + c], 40) << x;
    // Drawing leaves the selected page unchanged.
    EXPECT_EQ(page_current_number(), 31);
}

TEST_F(PictureFiles, Ed8ReplacesThePaletteEvenWhenThePictureLiesOutsideThePage)
{
    write("pal.ed8", ed8_file(small_ed8(false)));
    CreateVIDPAGE(32, 8, 8, 0);
    page_select(32);
    // The picture lies wholly outside the page, yet the palette is replaced; entry 255 loses its
    // red, and pixel (0, 0) is untouched.
    picture_draw("pal", 100, -100);
    const VideoBuffer* page = page_find(32);
    EXPECT_EQ((*page->palette)[0].blue, 10);
    EXPECT_EQ((*page->palette)[1].red, 200);
    EXPECT_EQ((*page->palette)[255].red, 0);
    EXPECT_EQ(page->row(0)[0], 0);
}

TEST_F(PictureFiles, AnEd8WithATransparencyIndexClearsTheAntiPageUnderIt)
{
    write("k.ed8", ed8_file(small_ed8(true)));
    CreateVIDPAGE(33, 4, 4, 1);
    CreateVIDPAGE(34, 4, 4, 0);
    std::memset(page_find(34)->pixels, 9, size_t(page_find(34)->pitch) * 4);
    // Makes page 34 the anti page of 33, so the ED8 drawn on 33 also clears 34 under its drawn
    // pixels.
    vidpage_find(33)->anti_page = 34;
    page_select(33);
    picture_draw("k", 1, 1);
    // The picture is drawn at (1, 1): pixel (0, 0) has transparent index 0 and keeps 9, while
    // pixels (1, 0) and (0, 1) have index 1 and clear page pixels (2, 1) and (1, 2).
    EXPECT_EQ(page_find(34)->row(1)[1], 9);  // under the transparent index
    EXPECT_EQ(page_find(34)->row(1)[2], 0);
    EXPECT_EQ(page_find(34)->row(2)[1], 0);
    EXPECT_EQ(pixel(33, 2, 1), (std::array<uint8_t, 3>{0, 0, 200}));
    EXPECT_EQ(page_current_number(), 33);
}

TEST_F(PictureFiles, ADifferenceImageDrawsItsBaseFirst)
{
    PictureImage base = r72::test::photo_like(8, 8);
    PictureImage changed = base;
    // Six bytes from pixel 3 of row 2 make pixels 3 and 4 all 0x77.
    std::memset(changed.row(2) + 3 * 3, 0x77, 6);
    std::vector<uint8_t> out;
    std::string error;
    // changed is stored as a difference against a picture named base.
    ASSERT_TRUE(edt_encode_difference(changed, base, "base", std::nullopt, out, error)) << error;
    write("pic/diff.edt", out);
    write("pic/base.edt", edt_file(base));
    CreateVIDPAGE(35, 8, 8, 1);
    page_select(35);
    // The backslash separator finds the file in the pic folder, and base is found beside it.
    picture_draw("pic\\diff", 0, 0);
    // 24 bytes is one row of 8 pixels at 3 bytes each.
    for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(std::memcmp(page_find(35)->row(y), changed.row(y), 24), 0) << y;

    // A difference image whose base is itself stops after a few rounds.
    ASSERT_TRUE(edt_encode_difference(changed, base, "loop", std::nullopt, out, error)) << error;
    write("pic/loop.edt", out);
    // The call must return; the page still shows the 0x77 pixels of the earlier draw.
    picture_draw("pic\\loop", 0, 0);
    EXPECT_EQ(pixel(35, 3, 2), (std::array<uint8_t, 3>{0x77, 0x77, 0x77}));
}

// A picture drawn again comes from the decoded cache, yet follows its file
// through every change: new bytes of the same size with the very same
// time (a stamp alike in everything: a recent file's bytes are compared),
// a file of another size, and a file whose time is set back to long ago
// (which the cache trusts, until its stamp changes).
TEST_F(PictureFiles, ARedrawnPictureFollowsEveryChangeOfItsFile)
{
    const auto now = fs::file_time_type::clock::now();
    const auto long_ago = now - std::chrono::hours(1);
    struct Case {
        const char* what;
        PictureImage image;
        std::optional<fs::file_time_type> time;
    };
    const Case cases[] = {
        {"first", flat(4, 4, {1, 2, 3}), now},
        {"same size and time", flat(4, 4, {9, 8, 7}), now},
        {"another size", flat(6, 5, {4, 5, 6}), std::nullopt},
        {"set back", flat(6, 5, {20, 21, 22}), long_ago},
        {"set back, then changed", flat(6, 5, {30, 31, 32}), long_ago + std::chrono::seconds(1)},
    };
    CreateVIDPAGE(38, 8, 8, 1);
    page_select(38);
    for (const Case& c : cases) {
        write("pic/again.edt", edt_file(c.image));
        // Setting the time after writing makes the second case's stamp match the first in time as
        // well as size.
        if (c.time) fs::last_write_time(folder_.path() / "pic/again.edt", *c.time);
        // The first round may decode; the second should come from the cache and must still match
        // the file.
        for (int round = 0; round < 2; ++round) {
            picture_draw("pic\\again", 0, 0);
            // Each picture is one flat colour, so pixel (3, 3) must equal its pixel (0, 0).
            EXPECT_EQ(pixel(38, 3, 3), c.image.colour_at(0, 0)) << c.what << " round " << round;
        }
        // Exactly one decoded copy, of the current version, is kept; earlier versions are gone.
        EXPECT_EQ(picture_cache_bytes(), c.image.pixels.size()) << c.what;
    }
    // The ED8 of a bust redrawn with another palette.
    PictureImage bust = small_ed8(false);
    write("pic/bust.ed8", ed8_file(bust));
    picture_draw("pic\\bust", 0, 0);
    // Only palette entry 1 changes, to red 90; the indices stay the same, so the redraw must pick
    // up the new palette.
    bust.palette[4 + 2] = 90;
    write("pic/bust.ed8", ed8_file(bust));
    picture_draw("pic\\bust", 0, 0);
    // Page pixel (1, 0) holds index 1, so on this 24-bit page it shows red 90.
    EXPECT_EQ(pixel(38, 1, 0), (std::array<uint8_t, 3>{0, 0, 90}));
}

// The decoded pixels kept stay within the budget: the pictures drawn
// longest ago go first, and a picture larger than the budget is drawn but
// not kept.
TEST_F(PictureFiles, TheDecodedCacheStaysWithinItsBudget)
{
    const PictureImage small = flat(8, 8, {1, 1, 1});
    const size_t each = small.pixels.size();
    // The budget fits two small pictures, and the old budget is kept so it can be restored at the
    // end.
    const size_t previous = picture_cache_set_budget(each * 2);
    for (const char* name : {"a", "b", "c"}) write(std::string("pic/") + name + ".edt", edt_file(small));
    write("pic/big.edt", edt_file(flat(16, 16, {2, 2, 2})));
    CreateVIDPAGE(39, 16, 16, 1);
    page_select(39);
    struct Step {
        const char* name;
        size_t kept;
    };
    // Drawing c evicts a, the least recent. big has four times the pixels of a small picture, so
    // it exceeds the budget and is not kept. Drawing a again evicts b, leaving the total at two
    // pictures.
    for (const Step& step : {Step{"pic\\a", each}, {"pic\\b", each * 2}, {"pic\\c", each * 2},
                             {"pic\\big", each * 2}, {"pic\\a", each * 2}}) {
        picture_draw(step.name, 0, 0);
        EXPECT_EQ(picture_cache_bytes(), step.kept) << step.name;
    }
    // big is drawn even though it is not kept.
    EXPECT_EQ(pixel(39, 15, 15), (std::array<uint8_t, 3>{2, 2, 2}));
    picture_cache_set_budget(previous);
}

TEST_F(PictureFiles, PicturesAreFoundInsideAnArchive)
{
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(archive_build(ArchiveLayout::short_names,
                              {{"GIRL.ED8", ed8_file(small_ed8(false))}, {"BG.EDT", edt_file(flat(3, 3, {5, 6, 7}))}},
                              archive, error))
        << error;
    write("DATA.PAK", archive);
    pak_register("DATA.PAK");
    // The resolved name keeps the asked spelling and takes the ED8 extension found in the archive.
    EXPECT_EQ(picture_resolve("girl"), "girl.ED8");
    EXPECT_EQ(picture_is_truecolor("girl"), 0);
    // The page is created with the size and depth of the picture found in the archive.
    op_page_create_file(36, "bg");
    ASSERT_NE(page_find(36), nullptr);
    EXPECT_EQ(page_find(36)->width, 3);
    EXPECT_FALSE(page_find(36)->is8bit);
    EXPECT_EQ(pixel(36, 2, 2), (std::array<uint8_t, 3>{5, 6, 7}));
    op_page_create_file(37, "girl");
    ASSERT_NE(page_find(37), nullptr);
    EXPECT_TRUE(page_find(37)->is8bit);
    // An 8-bit page holds the palette indices, and its palette comes from the ED8.
    EXPECT_EQ(page_find(37)->row(0)[1], 1);
    EXPECT_EQ((*page_find(37)->palette)[1].red, 200);
}

int retries_asked = 0;

int retry_after_writing(std::string_view name)
{
    ++retries_asked;
    EXPECT_EQ(name, "late");
    // Writing LATE.ED8 and returning 1 asks for a retry, which then finds the file; an empty file
    // is enough for picture_resolve.
    r72::test::write_file(fs::current_path() / "LATE.ED8", "");
    return 1;
}

TEST_F(PictureFiles, AMissingPictureAsksToRetry)
{
    retries_asked = 0;
    file_set_open_failure_hook(retry_after_writing);
    EXPECT_EQ(picture_resolve("late"), "late.ED8");
    EXPECT_EQ(retries_asked, 1);
}

TEST_F(PictureFiles, DecliningTheRetryEndsTheEngine)
{
    // Every message box is answered with cancel, which declines the retry.
    host().boxes = std::make_unique<HeadlessBoxes>(BoxAnswer::cancel);
    try {
        picture_draw("nowhere", 0, 0);
        FAIL() << "no exit";
    } catch (const EngineExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    const auto& log = static_cast<HeadlessBoxes&>(*host().boxes).log();
    ASSERT_EQ(log.size(), 1u);
    // The doubled backslash makes the expected text contain a backslash and n, not a line break.
    EXPECT_NE(log[0].find("ファイル[nowhere]が開けません\\n製品CD-ROMから起動してください"), std::string::npos)
        << log[0];
    // The update lock must be released even though the draw ended with EngineExit.
    EXPECT_EQ(update_lock_count(), 0);
}

TEST_F(PictureFiles, APictureDrawnOnTheScreenPageIsPresented)
{
    write("red.edt", edt_file(flat(4, 4, {0, 0, 255})));
    auto& window = static_cast<HeadlessWindow&>(*host().window);
    page_select(0);
    picture_draw("red", 10, 20);
    // Pushes the screen page to the headless window so last_frame holds the drawn picture.
    repaint_flush();
    const FrameView frame = window.last_frame();
    // Frame pixel (11, 21) lies inside the 4 x 4 picture drawn at (10, 20); frame pixels take 3
    // bytes each.
    const uint8_t* shown = frame.pixels + 21 * frame.stride + 11 * 3;
    EXPECT_EQ(shown[0] | shown[1] << 8 | shown[2] << 16, 0xFF0000);  // red in the third byte
    const uint8_t* outside = frame.pixels + 21 * frame.stride + 14 * 3;
    // Column 14 lies past the picture's columns 10 to 13.
    EXPECT_EQ(outside[2], 0);
}

}  // namespace
