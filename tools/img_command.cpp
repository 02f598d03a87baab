/*
 * Runs the img command with three actions. encode turns a PNG into an ED8, EDT or JPEG file;
 * companion turns a PNG's alpha into an ED8; decode turns an ED8, EDT or JPEG picture into a PNG.
 * decode_picture chooses the decoder from the file's first bytes. For an EDT difference image it
 * recurses through decode_edt into the named base and lays the difference over it. The actions
 * return 0, 1 after a failure printed by fail, or 2 after bad_command_line.
 */
#include "tools/img_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "graphics/ed8_decode.h"
#include "graphics/ed8_encode.h"
#include "graphics/edt_decode.h"
#include "graphics/edt_encode.h"
#include "graphics/jpeg_decode.h"
#include "graphics/jpeg_encode.h"
#include "graphics/picture_png.h"
#include "graphics/picture_quantise.h"

namespace r72::tool {

// Summary and usage text; bad_command_line prints the usage after its reason.
const char img_summary[] = "encode PNG as ED8/EDT, decode pictures to PNG";
const char img_usage[] =
    "usage: r72tool img encode IN.png OUT.ed8|OUT.edt|OUT.jpg [--cx] [--base BASE.edt] [--key RRGGBB]\n"
    "       r72tool img companion IN.png OUT_.ED8\n"
    "       r72tool img decode IN OUT.png [--base BASE]\n"
    "\n"
    "encode     ED8 (also .sal): a paletted PNG keeps its palette, a true-colour one is\n"
    "           quantised to 256 colours; transparent pixels (and pixels of the --key\n"
    "           colour) become the transparency index. --cx stores the pixels as CX\n"
    "           chunks instead of the bit stream.\n"
    "           EDT: 24-bit. With --base, a difference image against BASE.edt (which\n"
    "           must sit in the same folder with the same extension when the picture\n"
    "           is shown); --key gives its key colour instead of a free one.\n"
    "           JPG: quality 90, for pictures that need no exact colours.\n"
    "companion  the multiply companion from the PNG's alpha (255 - alpha per pixel).\n"
    "decode     any ED8, EDT or JPEG picture to PNG; a difference image is laid over\n"
    "           its base, found next to it or given with --base.\n";

namespace {

namespace fs = std::filesystem;

// Difference images name their base; a chain longer than this is a loop.
constexpr int max_base_depth = 8;

// Reads the whole file in binary mode. Only a failed open is reported, and the message is printed
// here, so callers just return false.
bool read_file(const fs::path& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "r72tool img: cannot open '%s'\n", path.string().c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The stream state is checked after the write, so a failed open and a failed write give the same
// message.
bool write_file(const fs::path& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "r72tool img: cannot write '%s'\n", path.string().c_str());
        return false;
    }
    return true;
}

// Returns 1 so actions can return its result; the bool helpers call it and drop the value.
int fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "r72tool img: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

// Prints the reason, a blank line and the full usage, and returns status 2.
int bad_command_line(const char* why)
{
    std::fprintf(stderr, "r72tool img: %s\n\n%s", why, img_usage);
    return 2;
}

// Example: "out/pic.Ed8" gives "ED8". A path with no extension gives an empty string, which encode
// rejects.
std::string upper_extension(const fs::path& path)
{
    std::string ext = path.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

std::optional<std::array<uint8_t, 3>> parse_rgb(const std::string& text)
{
    // Exactly six hex digits. Checking first keeps stoul from throwing and from accepting a sign,
    // spaces or a 0x prefix.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    unsigned long value = std::stoul(text, nullptr, 16);
    // Example: "FF8000" is 0xFF8000, giving {255, 128, 0} in R, G, B order.
    return std::array<uint8_t, 3>{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

bool load_png(const fs::path& path, PngPicture& png)
{
    std::vector<uint8_t> data;
    if (!read_file(path, data))
        return false;
    std::string error;
    // png_read's error text is printed against the file's path.
    if (!png_read(data, png, error)) {
        fail(path.string(), error);
        return false;
    }
    return true;
}

// Declared ahead because decode_edt and decode_picture call each other for difference images.
bool decode_picture(const fs::path& path, const std::optional<fs::path>& base_override, int depth,
                    PictureImage& image);

// Decodes an EDT; a difference image is laid over its decoded base.
bool decode_edt(const fs::path& path, std::span<const uint8_t> data, const std::optional<fs::path>& base_override,
                int depth, PictureImage& image)
{
    // The header is read first. A full image is decoded straight into image, while for a
    // difference image the image is left for the base.
    EdtHeader header;
    PictureError error = edt_read_header(data, header);
    if (error == PictureError::none && !header.is_difference)
        error = edt_decode(data, image);
    if (error != PictureError::none) {
        fail(path.string(), picture_error_text(error));
        return false;
    }
    if (!header.is_difference)
        return true;
    // depth counts the difference images followed, starting at 0. A difference image reached at
    // depth 8 fails, so at most eight can be stacked over a full picture.
    if (depth >= max_base_depth) {
        fail(path.string(), "difference images name each other in a loop");
        return false;
    }
    // Without --base, the base is the header's base name plus this file's extension, in the same
    // folder: d/b.edt naming "a" uses d/a.edt.
    fs::path base_path = base_override ? *base_override
                                       : path.parent_path() / (header.base_name + path.extension().string());
    PictureImage difference;
    error = edt_decode(data, difference);
    if (error != PictureError::none) {
        fail(path.string(), picture_error_text(error));
        return false;
    }
    // The base is decoded into image itself. Deeper bases are always looked up beside their own
    // file, because the override is passed only at the first level.
    if (!decode_picture(base_path, std::nullopt, depth + 1, image))
        return false;
    // Only a 24-bit base is accepted before edt_apply_difference overwrites it with the
    // difference.
    if (image.depth != 24) {
        fail(base_path.string(), "the base of a difference image must be a 24-bit picture");
        return false;
    }
    edt_apply_difference(image, difference, header.key);
    return true;
}

bool decode_picture(const fs::path& path, const std::optional<fs::path>& base_override, int depth,
                    PictureImage& image)
{
    std::vector<uint8_t> data;
    if (!read_file(path, data))
        return false;
    // The format is chosen by magic bytes, not by the extension; FF D8 is the JPEG start-of-image
    // marker.
    auto starts_with = [&](std::span<const uint8_t> magic) {
        return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
    };
    PictureError error = PictureError::none;
    std::string message;
    if (starts_with(ed8_magic)) {
        error = ed8_decode(data, image);
    } else if (starts_with(edt_magic)) {
        return decode_edt(path, data, base_override, depth, image);
    } else if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        // Only jpeg_decode can supply its own message, and that message is printed in place of the
        // generic error text.
        error = jpeg_decode(data, image, &message);
    } else {
        fail(path.string(), "not an ED8, EDT or JPEG picture");
        return false;
    }
    if (error != PictureError::none) {
        fail(path.string(), message.empty() ? picture_error_text(error) : message);
        return false;
    }
    return true;
}

int decode(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::optional<fs::path> base;
    // Any other argument starting with "--" is rejected, and so is a trailing --base that has no
    // value.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--base" && i + 1 < args.size())
            base = args[++i];
        else if (args[i].starts_with("--"))
            return bad_command_line("unknown option for decode");
        else
            files.push_back(args[i]);
    }
    if (files.size() != 2)
        return bad_command_line("decode needs IN and OUT.png");
    PictureImage image;
    // decode_picture has already printed its own error, so this only returns 1.
    if (!decode_picture(files[0], base, 0, image))
        return 1;
    std::vector<uint8_t> png;
    std::string error;
    if (!png_write(image, png, error))
        return fail(files[1], error);
    return write_file(files[1], png) ? 0 : 1;
}

int encode(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::optional<fs::path> base;
    std::optional<std::array<uint8_t, 3>> key;
    bool cx = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cx") {
            cx = true;
        } else if (args[i] == "--base" && i + 1 < args.size()) {
            base = args[++i];
        } else if (args[i] == "--key" && i + 1 < args.size()) {
            key = parse_rgb(args[++i]);
            if (!key)
                return bad_command_line("--key takes a colour as RRGGBB");
        } else if (args[i].starts_with("--")) {
            return bad_command_line("unknown option for encode");
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2)
        return bad_command_line("encode needs IN.png and OUT.ed8 or OUT.edt");
    const fs::path out_path = files[1];
    const std::string kind = upper_extension(out_path);
    // The kind comes from the extension alone, ignoring case: .sal is written as ED8 and .jpeg as
    // JPEG.
    const bool ed8 = kind == "ED8" || kind == "SAL";
    const bool jpg = kind == "JPG" || kind == "JPEG";
    if (!ed8 && !jpg && kind != "EDT")
        return bad_command_line("the output must end in .ed8, .sal, .edt or .jpg");
    // JPEG takes no options, --base is only for EDT, and --cx is only for ED8. --key is allowed
    // for ED8 and EDT, but among the EDT encoders only the difference encoder receives it.
    if (jpg && (base || cx || key))
        return bad_command_line("a JPEG takes no options");
    if (ed8 && base)
        return bad_command_line("--base makes an EDT difference image");
    if (!ed8 && cx)
        return bad_command_line("--cx is for ED8 pictures");

    PngPicture png;
    if (!load_png(files[0], png))
        return 1;
    std::vector<uint8_t> out;
    std::string error;
    if (ed8) {
        PictureImage image;
        // The key goes to the 8-bit conversion in R, G, B order; its pixels become the
        // transparency index there.
        if (!picture_from_png_8bit(png, key, image, error) || !ed8_encode(image, cx, out, error))
            return fail(files[0], error);
    } else if (jpg) {
        // Quality 90, as the usage text says.
        if (!jpeg_encode(picture_from_png_24bit(png), 90, false, out, error))
            return fail(files[0], error);
    } else if (base) {
        PictureImage base_image;
        // The base is decoded like decode's input, so it may be an ED8, a JPEG or itself a
        // difference image; only a 24-bit result is accepted.
        if (!decode_picture(*base, std::nullopt, 0, base_image))
            return 1;
        if (base_image.depth != 24)
            return fail(base->string(), "the base of a difference image must be a 24-bit picture");
        std::optional<std::array<uint8_t, 3>> key_bgr;
        if (key)
            key_bgr = std::array<uint8_t, 3>{(*key)[2], (*key)[1], (*key)[0]};
        // Only the base file's stem is stored, without folder or extension. That is why the base
        // must sit beside the picture, with the same extension, when it is shown.
        if (!edt_encode_difference(picture_from_png_24bit(png), base_image, base->stem().string(), key_bgr, out,
                                   error))
            return fail(files[0], error);
    } else if (!edt_encode(picture_from_png_24bit(png), out, error)) {
        return fail(files[0], error);
    }
    return write_file(out_path, out) ? 0 : 1;
}

int companion(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return bad_command_line("companion needs IN.png and OUT_.ED8");
    PngPicture png;
    if (!load_png(args[0], png))
        return 1;
    std::vector<uint8_t> out;
    std::string error;
    // false is the cx flag that encode passes from --cx, so the companion's pixels use the bit
    // stream rather than CX chunks.
    if (!ed8_encode(picture_companion_from_alpha(png), false, out, error))
        return fail(args[0], error);
    return write_file(args[1], out) ? 0 : 1;
}

}  // namespace

int img_command(const std::vector<std::string>& args)
{
    if (args.empty())
        return bad_command_line("missing action");
    // Each action gets the arguments after its own name, so decode, encode and companion index
    // from 0.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "encode")
        return encode(rest);
    if (args[0] == "decode")
        return decode(rest);
    if (args[0] == "companion")
        return companion(rest);
    return bad_command_line("unknown action");
}

}  // namespace r72::tool
