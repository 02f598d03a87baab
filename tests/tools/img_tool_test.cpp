/*
 * Drives the tool's img subcommand on PNG files written by the test and checks the pictures it
 * produces. ED8 output is read back with ed8_decode, other output through a PNG the tool writes.
 * read_png turns any PNG into a 24-bit PictureImage and as_colours expands a paletted picture the
 * same way, so both sides of a comparison share one layout for same_pixels. The difference-image
 * tests depend on the tool finding the base picture beside the difference file by name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/ed8_decode.h"
#include "graphics/edt_decode.h"
#include "graphics/picture_png.h"
#include "../graphics/picture_test_images.h"
#include "tests/support/run_program.h"

namespace r72 {
namespace {

using test::read_file;
using test::run_program;
using test::shell_quote;
using test::TempFolder;

std::vector<uint8_t> bytes_of(const std::filesystem::path& path)
{
    std::string text = read_file(path);
    return {text.begin(), text.end()};
}

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    test::write_file(path, std::string(bytes.begin(), bytes.end()));
}

void write_png(const std::filesystem::path& path, const PictureImage& image)
{
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(png_write(image, file, error)) << error;
    write_bytes(path, file);
}

PictureImage read_png(const std::filesystem::path& path)
{
    PngPicture png;
    std::string error;
    // EXPECT lets the test go on after a failed read, and the mismatch shows up in the later
    // checks.
    EXPECT_TRUE(png_read(bytes_of(path), png, error)) << error;
    PictureImage image;
    // The result is 24-bit whatever the PNG held, so it compares directly with as_colours output.
    image.reset(png.width, png.height, 24);
    for (int32_t y = 0; y < png.height; ++y)
        for (int32_t x = 0; x < png.width; ++x) {
            // Four bytes per pixel: the first three are copied in reverse order into the
            // three-byte pixel and the fourth is dropped.
            const uint8_t* p = &png.rgba[(size_t(y) * png.width + x) * 4];
            uint8_t* to = image.row(y) + x * 3;
            to[0] = p[2];
            to[1] = p[1];
            to[2] = p[0];
        }
    return image;
}

test::ProgramResult img(const std::string& arguments)
{
    return run_program(shell_quote(test::tool_path()) + " img " + arguments);
}

std::string q(const std::filesystem::path& path) { return shell_quote(path.string()); }

// The 24-bit look of an 8-bit picture.
PictureImage as_colours(const PictureImage& image)
{
    // Looks up each pixel with colour_at and copies its three bytes, giving the same layout as
    // read_png's result.
    PictureImage out;
    out.reset(image.width, image.height, 24);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            auto c = image.colour_at(x, y);
            std::memcpy(out.row(y) + x * 3, c.data(), 3);
        }
    return out;
}

TEST(ImgTool, PalettedPngRoundTripsThroughEd8)
{
    TempFolder dir("img_ed8");
    PictureImage image = test::paletted(37, 21, 40);
    // The transparent index must survive encoding and decoding.
    image.transparent_index = 5;
    write_png(dir / "in.png", image);
    auto encoded = img("encode " + q(dir / "in.png") + " " + q(dir / "pic.ed8"));
    ASSERT_EQ(encoded.exit_code, 0) << encoded.output;

    PictureImage decoded;
    ASSERT_EQ(ed8_decode(bytes_of(dir / "pic.ed8"), decoded), PictureError::none);
    // The ED8 decode must give back the same pixels; after the PNG round trip only colours can be
    // compared, hence as_colours.
    EXPECT_TRUE(test::same_pixels(decoded, image));
    EXPECT_EQ(decoded.transparent_index, 5);

    auto back = img("decode " + q(dir / "pic.ed8") + " " + q(dir / "out.png"));
    ASSERT_EQ(back.exit_code, 0) << back.output;
    EXPECT_TRUE(test::same_pixels(read_png(dir / "out.png"), as_colours(image)));
}

TEST(ImgTool, TrueColourPngIsQuantisedForEd8)
{
    TempFolder dir("img_quant");
    PictureImage image = test::photo_like(40, 30);
    write_png(dir / "in.png", image);
    // The upper-case extension must select ED8 as well.
    auto encoded = img("encode " + q(dir / "in.png") + " " + q(dir / "pic.ED8"));
    ASSERT_EQ(encoded.exit_code, 0) << encoded.output;
    auto back = img("decode " + q(dir / "pic.ED8") + " " + q(dir / "out.png"));
    ASSERT_EQ(back.exit_code, 0) << back.output;
    // Quantising changes colours, so only the size is checked.
    PictureImage decoded = read_png(dir / "out.png");
    EXPECT_EQ(decoded.width, 40);
    EXPECT_EQ(decoded.height, 30);
}

TEST(ImgTool, EdtRoundTripsExactly)
{
    TempFolder dir("img_edt");
    PictureImage image = test::photo_like(53, 29);
    write_png(dir / "in.png", image);
    ASSERT_EQ(img("encode " + q(dir / "in.png") + " " + q(dir / "pic.edt")).exit_code, 0);
    auto back = img("decode " + q(dir / "pic.edt") + " " + q(dir / "out.png"));
    ASSERT_EQ(back.exit_code, 0) << back.output;
    // Unlike ED8, EDT keeps a true-colour picture pixel for pixel.
    EXPECT_TRUE(test::same_pixels(read_png(dir / "out.png"), image));
}

TEST(ImgTool, DifferenceImageDecodesOverTheBaseBesideIt)
{
    TempFolder dir("img_diff");
    PictureImage base = test::photo_like(30, 20, 3);
    PictureImage changed = base;
    // Sets all three bytes of the first ten pixels of row 7 to 200, so the difference covers part
    // of one row.
    for (int32_t x = 0; x < 10; ++x)
        std::memset(changed.row(7) + x * 3, 200, 3);
    write_png(dir / "base.png", base);
    write_png(dir / "changed.png", changed);
    ASSERT_EQ(img("encode " + q(dir / "base.png") + " " + q(dir / "BG01.EDT")).exit_code, 0);
    // --key takes six hex digits read as three bytes: 00FF00 becomes {0, 255, 0}.
    auto diff = img("encode " + q(dir / "changed.png") + " " + q(dir / "BG01B.EDT") + " --base " +
                    q(dir / "BG01.EDT") + " --key 00FF00");
    ASSERT_EQ(diff.exit_code, 0) << diff.output;

    EdtHeader header;
    ASSERT_EQ(edt_read_header(bytes_of(dir / "BG01B.EDT"), header), PictureError::none);
    EXPECT_TRUE(header.is_difference);
    // The base is named by its file stem, without folder or extension.
    EXPECT_EQ(header.base_name, "BG01");
    EXPECT_EQ(header.key, (std::array<uint8_t, 3>{0, 255, 0}));

    auto back = img("decode " + q(dir / "BG01B.EDT") + " " + q(dir / "out.png"));
    ASSERT_EQ(back.exit_code, 0) << back.output;
    EXPECT_TRUE(test::same_pixels(read_png(dir / "out.png"), changed));

    // Without its base the difference image cannot be shown.
    std::filesystem::remove(dir / "BG01.EDT");
    // A missing base is an input failure, exit code 1.
    EXPECT_EQ(img("decode " + q(dir / "BG01B.EDT") + " " + q(dir / "out.png")).exit_code, 1);
}

TEST(ImgTool, DifferenceImagesNamingThemselvesAreALoop)
{
    TempFolder dir("img_loop");
    PictureImage image = test::photo_like(8, 8);
    write_png(dir / "in.png", image);
    ASSERT_EQ(img("encode " + q(dir / "in.png") + " " + q(dir / "A.edt")).exit_code, 0);
    ASSERT_EQ(img("encode " + q(dir / "in.png") + " " + q(dir / "B.edt") + " --base " + q(dir / "A.edt")).exit_code,
              0);
    // B was encoded as a difference against A; under A's name its base is itself, and decoding
    // must stop with a message about a loop.
    std::filesystem::rename(dir / "B.edt", dir / "A.edt");  // A now names itself
    auto result = img("decode " + q(dir / "A.edt") + " " + q(dir / "out.png"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("loop"), std::string::npos) << result.output;
}

TEST(ImgTool, CompanionComesFromAlpha)
{
    TempFolder dir("img_companion");
    // A 2x1 PNG: opaque, then fully transparent.
    PictureImage with_alpha;
    // Only the second pixel is set, to the transparent index 1.
    with_alpha.reset(2, 1, 8);
    with_alpha.palette_count = 2;
    with_alpha.transparent_index = 1;
    with_alpha.row(0)[1] = 1;
    write_png(dir / "in.png", with_alpha);
    auto result = img("companion " + q(dir / "in.png") + " " + q(dir / "_PIC.ED8"));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    PictureImage companion;
    ASSERT_EQ(ed8_decode(bytes_of(dir / "_PIC.ED8"), companion), PictureError::none);
    // The companion holds 0 for the opaque pixel and 255 for the transparent one.
    EXPECT_EQ(companion.row(0)[0], 0);
    EXPECT_EQ(companion.row(0)[1], 255);
}

TEST(ImgTool, JpegEncodesAndDecodes)
{
    TempFolder dir("img_jpeg");
    write_png(dir / "in.png", test::photo_like(16, 16));
    auto encoded = img("encode " + q(dir / "in.png") + " " + q(dir / "pic.jpg"));
    ASSERT_EQ(encoded.exit_code, 0) << encoded.output;
    auto result = img("decode " + q(dir / "pic.jpg") + " " + q(dir / "out.png"));
    ASSERT_EQ(result.exit_code, 0) << result.output;
    // JPEG is lossy, so only the width is compared.
    EXPECT_EQ(read_png(dir / "out.png").width, 16);
}

TEST(ImgTool, BadInputAndCommandLinesAreReported)
{
    TempFolder dir("img_bad");
    test::write_file(dir / "junk.ed8", "not a picture");
    struct Case {
        std::string arguments;
        int exit_code;
    };
    // Exit code 2 marks a bad command line: no command, an unknown one, a missing output, an
    // output type the tool rejects, --base with an ED8 output, or a five-digit key; these are
    // rejected before x.png, which does not exist, is read. Exit code 1 marks an unreadable or
    // missing input.
    const Case cases[] = {
        {"", 2},
        {"paint", 2},
        {"encode " + q(dir / "junk.ed8"), 2},
        {"encode " + q(dir / "junk.ed8") + " " + q(dir / "out.bmp"), 2},
        {"encode " + q(dir / "junk.ed8") + " " + q(dir / "out.ed8"), 1},
        {"encode " + q(dir / "x.png") + " " + q(dir / "out.ed8") + " --base b.edt", 2},
        {"encode " + q(dir / "x.png") + " " + q(dir / "out.edt") + " --key 12345", 2},
        {"decode " + q(dir / "junk.ed8") + " " + q(dir / "out.png"), 1},
        {"decode " + q(dir / "missing.ed8") + " " + q(dir / "out.png"), 1},
    };
    for (const Case& c : cases) {
        auto result = img(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments << "\n" << result.output;
        // Every failure must print something.
        EXPECT_FALSE(result.output.empty()) << c.arguments;
    }
}

}  // namespace
}  // namespace r72
