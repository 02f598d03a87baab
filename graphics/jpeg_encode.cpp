/*
 * Encodes a 24-bit picture as JPEG into a byte vector, using libjpeg's in-memory destination.
 * jpeg_encode checks the picture, installs the error handler, creates the compressor and a row
 * buffer, then calls compress. compress sets the parameters, turns each row into what libjpeg
 * reads and writes it. A library error longjmps back into compress, which returns false. Either
 * way jpeg_encode then destroys the compressor and frees the library's output.
 */
#include "graphics/jpeg_encode.h"

#include <csetjmp>
#include <cstdlib>

#include "graphics/jpeg_errors.h"

namespace r72 {

namespace {

// Plain C state only: longjmp crosses the compressing function.
struct Compressor {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* memory = nullptr;
    unsigned long size = 0;
};

void set_sampling(jpeg_compress_struct& info, JpegSampling sampling)
{
    // s444 gives 1x1, s422 2x1 and s420 2x2 on the first component; the others stay 1x1, so only
    // their resolution is reduced.
    const int across = sampling == JpegSampling::s444 ? 1 : 2;
    const int down = sampling == JpegSampling::s420 ? 2 : 1;
    info.comp_info[0].h_samp_factor = across;
    info.comp_info[0].v_samp_factor = down;
    for (int i = 1; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
}

bool compress(Compressor& c, const PictureImage& image, const JpegOptions& options, uint8_t* line)
{
    const bool grayscale = options.grayscale;
    // A nonzero return means error_exit longjmped here after storing the message in c.errors.
    if (setjmp(c.errors.jump))
        return false;
    // libjpeg allocates c.memory and sets c.size; jpeg_encode frees it with std::free on both
    // paths.
    jpeg_mem_dest(&c.info, &c.memory, &c.size);
    c.info.image_width = JDIMENSION(image.width);
    c.info.image_height = JDIMENSION(image.height);
    c.info.input_components = grayscale ? 1 : 3;
    c.info.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, options.quality, TRUE);
    if (!grayscale)
        set_sampling(c.info, options.sampling);
    if (options.progressive)
        jpeg_simple_progression(&c.info);
    jpeg_start_compress(&c.info, TRUE);
    // next_scanline advances by one on each jpeg_write_scanlines.
    while (c.info.next_scanline < c.info.image_height) {
        const uint8_t* from = image.row(int32_t(c.info.next_scanline));
        for (int32_t x = 0; x < image.width; ++x) {
            if (grayscale) {
                // Grey takes only the middle (green) byte.
                line[x] = from[x * 3 + 1];
            } else {
                // The three bytes are reversed into the RGB order libjpeg expects.
                line[x * 3 + 0] = from[x * 3 + 2];
                line[x * 3 + 1] = from[x * 3 + 1];
                line[x * 3 + 2] = from[x * 3 + 0];
            }
        }
        JSAMPROW row = line;
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

bool jpeg_encode(const PictureImage& image, const JpegOptions& options, std::vector<uint8_t>& out,
                 std::string& error)
{
    if (image.depth != 24 || image.width <= 0 || image.height <= 0) {
        error = "a JPEG picture needs 24-bit pixels";
        return false;
    }
    Compressor c;
    c.info.err = jpeg_errors_install(c.errors);
    jpeg_create_compress(&c.info);
    // Sized for three bytes a pixel, which also covers the one-byte grey rows.
    std::vector<uint8_t> line(size_t(image.width) * 3);
    bool done = compress(c, image, options, line.data());
    if (done)
        out.assign(c.memory, c.memory + c.size);
    else
        error = c.errors.message;
    // Runs after failure too, since the compressor was created before compress.
    jpeg_destroy_compress(&c.info);
    std::free(c.memory);
    return done;
}

bool jpeg_encode(const PictureImage& image, int quality, bool grayscale, std::vector<uint8_t>& out,
                 std::string& error)
{
    JpegOptions options;
    options.quality = quality;
    options.grayscale = grayscale;
    return jpeg_encode(image, options, out, error);
}

}  // namespace r72
