// Writes fuzz seeds with the project's own writers, so that the fuzzers
// start inside the formats: 24-bit BMPs as the screen dumps write them,
// JPEGs of each chroma sampling, and a save file, a configuration file and
// a read-data file as the engine writes them.
//
// usage: make_fuzz_seeds OUTPUT_FOLDER (one subfolder per fuzz target)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_state.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "graphics/jpeg_decode.h"
#include "graphics/jpeg_encode.h"
#include "host/bmp_file.h"
#include "save/read_data.h"
#include "save/save_files.h"
#include "save/system_config.h"
#include "text/glyph_store.h"

namespace fs = std::filesystem;

namespace {

// Each seed is read back by the reader its target fuzzes: a seed the
// reader refuses would not start inside the format.
void require(bool accepted, const fs::path& path)
{
    if (!accepted)
        throw std::runtime_error(path.string() + " is not accepted by its reader");
}

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const void* data, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

// Colours that change across the picture, with flat blocks.
uint8_t channel(int x, int y, int c) { return (x / 4 + y / 4) % 3 == 0 ? 40 : uint8_t(x * 16 + y * 8 * c + c * 50); }

void bmp_seeds(const fs::path& folder)
{
    // Widths that need 0 to 3 bytes of row padding.
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 3}, {3, 2}, {16, 12}}) {
        const int stride = width * 3;
        std::vector<uint8_t> pixels(size_t(stride) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[size_t(y * stride + x * 3 + c)] = channel(x, y, c);
        const fs::path path = folder / ("picture_" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
        std::string error;
        fs::create_directories(folder);
        if (!r72::bmp_write(path, {pixels.data(), width, height, stride}, error))
            throw std::runtime_error(error);
        const std::string bytes = read(path);
        r72::BmpImage image;
        require(r72::bmp_read({bytes.begin(), bytes.end()}, image, error), path);
    }
}

void jpeg_seeds(const fs::path& folder)
{
    r72::PictureImage image;
    image.reset(24, 18, 24);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                image.row(y)[x * 3 + c] = channel(x, y, c);
    struct Seed {
        const char* name;
        r72::JpegOptions options;
    };
    const Seed seeds[] = {
        {"sampling_420.jpg", {90, false, r72::JpegSampling::s420, false}},
        {"sampling_422.jpg", {90, false, r72::JpegSampling::s422, false}},
        {"sampling_444.jpg", {90, false, r72::JpegSampling::s444, false}},
        {"grayscale.jpg", {90, true, r72::JpegSampling::s444, false}},
        {"progressive.jpg", {75, false, r72::JpegSampling::s420, true}},
    };
    for (const Seed& seed : seeds) {
        std::vector<uint8_t> file;
        std::string error;
        if (!r72::jpeg_encode(image, seed.options, file, error))
            throw std::runtime_error(error);
        write(folder / seed.name, file.data(), file.size());
        r72::JpegDecoder decoder;
        require(decoder.open(file) && decoder.start(), folder / seed.name);
    }
}

void save_seeds(const fs::path& folder)
{
    // A game in progress: a frame in start's $main, variables, a string.
    r72::game_state_clear();
    r72::ScriptFrame& frame = r72::game_state.frames[0];
    std::strcpy(frame.file, "start");
    std::strcpy(frame.function, "$main");
    frame.pc = 42;
    std::strcpy(r72::game_state.title, "seed");
    r72::var_set("score", 7, 0);
    r72::var_set("name", r72::string_new("Taro"), 0);
    r72::var_set("@end_cg_a", 1, 0);
    write(folder / "R72SYS01.SAV", &r72::game_state, sizeof r72::game_state);
    auto state = std::make_unique<r72::GameState>();
    require(r72::save_file_parse(read(folder / "R72SYS01.SAV"), *state), folder / "R72SYS01.SAV");

    r72::ConfigRecord record{};
    std::memcpy(record.magic, r72::config_magic, sizeof record.magic);
    std::memcpy(record.vars, r72::persistent_vars(), sizeof record.vars);
    std::strcpy(record.family_name, "Yamada");
    std::strcpy(record.given_name, "Taro");
    const std::string config = r72::config_bytes(record);
    write(folder / "R72CFG.SAW", config.data(), config.size());
    auto parsed = std::make_unique<r72::ConfigRecord>();
    require(r72::config_parse(config, *parsed), folder / "R72CFG.SAW");

    // Two scripts registered, one position marked.
    r72::ar_reset();
    r72::ar_register("start", 400);
    r72::ar_register("scene01", 1200);
    r72::mark_read();
    const std::vector<uint8_t>& block = r72::read_data_block();
    write(folder / "R72SYS98.SAW", block.data(), block.size());
    std::vector<uint8_t> parsed_block;
    require(block.size() > r72::read_data_header_size &&
                r72::read_data_parse(read(folder / "R72SYS98.SAW"), parsed_block),
            folder / "R72SYS98.SAW");
}

void glyph_store_seeds(const fs::path& folder)
{
    // Two glyphs of one font file: a bold kana with runs, an empty space.
    r72::GlyphStore store;
    store.source = "freetype 2.12.1; mono; /usr/share/fonts/ipag.ttf#0; 1 2 3 4 5";
    r72::Glyph glyph;
    glyph.runs = {{2, 1, 4}, {3, 0, 6}, {4, 2, 2}};
    glyph.left = 0;
    glyph.top = 2;
    glyph.right = 6;
    glyph.bottom = 5;
    store.glyphs[{true, 20, 0, U'\u3042'}] = glyph;
    store.glyphs[{false, 16, 8, U' '}] = {};
    const std::string bytes = r72::glyph_store_format(store);
    write(folder / "store", bytes.data(), bytes.size());
    require(r72::glyph_store_parse(read(folder / "store")).has_value(), folder / "store");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_fuzz_seeds OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const fs::path out = argv[1];
    try {
        bmp_seeds(out / "bmp_read_fuzz");
        jpeg_seeds(out / "jpeg_decode_fuzz");
        save_seeds(out / "save_file_fuzz");
        glyph_store_seeds(out / "glyph_store_fuzz");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
