/*
 * Implements the movie subcommand. "make" parses the options into MakeOptions, loads any PNG or
 * PPM pictures and either a WAV file or a generated sound, then for each picture time at
 * 30000/1001 a second draws slides or a test pattern and hands it to MovieEncoder, together with
 * the stretch of sound ending with that picture. "info" opens a movie with MovieDecoder and steps
 * through it 10 ms at a time, counting decoded pictures and sound frames, then prints the
 * decoder's size and duration. Sound is kept as interleaved stereo int16 at movie_audio_rate;
 * pictures as packed red, green, blue bytes.
 */
#include "tools/movie_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "graphics/picture_png.h"
#include "movie/movie_decoder.h"
#include "movie/movie_encoder.h"

namespace r72::tool {

const char movie_summary[] = "make a movie from pictures and a sound, or describe one";
const char movie_usage[] =
    "usage: r72tool movie make OUT [--size WxH] [--seconds S] [--picture IN.png|IN.ppm]... [--sound IN.wav | --silent]\n"
    "       r72tool movie info IN\n"
    "\n"
    "make   writes a movie at 29.97 pictures a second (\".mpg\": MPEG-1 with MPEG audio\n"
    "       layer II, as movies of the engine's era; other extensions take the\n"
    "       container's usual codecs). With pictures, each shows for an equal share of\n"
    "       the time, slowly drawing closer and fading into the next; without, a test\n"
    "       pattern moves over a changing background. The sound is a 16-bit PCM WAV\n"
    "       file, else a few generated notes; --silent leaves the sound out.\n"
    "       Defaults: --size 320x240 --seconds 2.\n"
    "info   prints the size, the duration, the pictures decoded and the sound frames.\n";

namespace {

constexpr int rate_num = 30000;
constexpr int rate_den = 1001;
// Length of the cross-fade at the end of every slide except the last.
constexpr double fade_seconds = 0.5;

struct MakeOptions {
    std::string out;
    int width = 320;
    int height = 240;
    double seconds = 2;
    std::vector<std::string> pictures;
    std::string sound;
    bool silent = false;
};

bool read_file(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "r72tool movie: cannot open '%s'\n", path.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue
};

// A binary PPM ("P6", 8 bits a sample), the simplest picture a script can
// write.
bool read_ppm(const std::vector<uint8_t>& file, Picture& out)
{
    // The header is looked for in the first 64 bytes only; the spaces in the format match any
    // whitespace, newlines included. A '#' comment in the header makes it fail.
    std::string header(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(file.size(), 64)));
    int width = 0, height = 0, most = 0, used = 0;
    if (std::sscanf(header.c_str(), "P6 %d %d %d%n", &width, &height, &most, &used) != 3 || most != 255 ||
        width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    // %n gives the offset just after the maximum value; the single whitespace byte after it is
    // skipped. For "P6\n4 2\n255\n" used is 10, pixels start at 11 and span 4 * 2 * 3 = 24 bytes.
    const size_t start = static_cast<size_t>(used) + 1;
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (file.size() < start + size)
        return false;
    out.width = width;
    out.height = height;
    out.rgb.assign(file.begin() + static_cast<std::ptrdiff_t>(start),
                   file.begin() + static_cast<std::ptrdiff_t>(start + size));
    return true;
}

bool load_picture(const std::string& path, Picture& out)
{
    std::vector<uint8_t> file;
    if (!read_file(path, file))
        return false;
    // Files starting with "P6" are read only as PPM; everything else goes to the PNG reader.
    if (file.size() > 2 && file[0] == 'P' && file[1] == '6') {
        if (read_ppm(file, out))
            return true;
        std::fprintf(stderr, "r72tool movie: %s: not a picture of 8-bit samples\n", path.c_str());
        return false;
    }
    PngPicture png;
    std::string error;
    if (!png_read(file, png, error)) {
        std::fprintf(stderr, "r72tool movie: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    out.width = png.width;
    out.height = png.height;
    out.rgb.resize(static_cast<size_t>(png.width) * png.height * 3);
    // Copies the first three bytes of each RGBA pixel; alpha is dropped, not blended.
    for (size_t i = 0; i < static_cast<size_t>(png.width) * png.height; ++i)
        std::memcpy(&out.rgb[i * 3], &png.rgba[i * 4], 3);
    return true;
}

// Samples picture `p` at (u, v) in 0..1 with a zoom about its centre.
const uint8_t* sample(const Picture& p, double u, double v, double zoom)
{
    // Nearest-neighbour sampling about the centre: with zoom 1.08, u = 0 maps to about 0.037, so
    // roughly 3.7% of each edge is cut off. Coordinates are clamped to the picture's edges.
    const double su = 0.5 + (u - 0.5) / zoom, sv = 0.5 + (v - 0.5) / zoom;
    const int x = std::clamp(static_cast<int>(su * p.width), 0, p.width - 1);
    const int y = std::clamp(static_cast<int>(sv * p.height), 0, p.height - 1);
    return &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
}

void draw_slides(const std::vector<Picture>& slides, double t, double seconds, FrameView frame, uint8_t* pixels)
{
    // Each picture gets seconds / count; t past the last share stays on the last picture.
    const double share = seconds / static_cast<double>(slides.size());
    const size_t index = std::min(slides.size() - 1, static_cast<size_t>(t / share));
    const double local = t - share * static_cast<double>(index);
    // The zoom grows from 1 to 1.08 over a picture's share. The next picture is sampled at zoom 1,
    // the zoom it starts with, so the cut shows no jump. With 2 pictures over 4 seconds, t = 1.75
    // gives index 0, zoom 1.07 and mix 0.5.
    const double zoom = 1.0 + 0.08 * local / share;
    const bool fading = index + 1 < slides.size() && local > share - fade_seconds;
    const double mix = fading ? (local - (share - fade_seconds)) / fade_seconds : 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double u = (x + 0.5) / frame.width, v = (y + 0.5) / frame.height;
            const uint8_t* a = sample(slides[index], u, v, zoom);
            const uint8_t* b = fading ? sample(slides[index + 1], u, v, 1.0) : a;
            uint8_t* out = pixels + static_cast<size_t>(y) * frame.stride + x * 3;
            for (int c = 0; c < 3; ++c)
                out[2 - c] = static_cast<uint8_t>(a[c] * (1 - mix) + b[c] * mix);
        }
}

// A background that changes colour with time and a white square that
// crosses it from left to right.
void draw_pattern(double t, double seconds, FrameView frame, uint8_t* pixels)
{
    // phase runs from 0 towards 1 over the movie; the max guards against dividing by zero.
    const double phase = t / std::max(seconds, 0.001);
    const int side = std::max(4, frame.height / 4);
    // The square's left edge moves from 0 to width - side, so it stays inside the frame.
    const int square_x = static_cast<int>(phase * (frame.width - side));
    const int square_y = (frame.height - side) / 2;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            uint8_t* out = pixels + static_cast<size_t>(y) * frame.stride + x * 3;
            const bool inside = x >= square_x && x < square_x + side && y >= square_y && y < square_y + side;
            out[0] = inside ? 255 : static_cast<uint8_t>(64 + 128 * phase);
            // The middle byte is a vertical gradient from 40 to nearly 200; the other two change
            // with phase only.
            out[1] = inside ? 255 : static_cast<uint8_t>(40 + 160 * y / frame.height);
            out[2] = inside ? 255 : static_cast<uint8_t>(200 - 150 * phase);
        }
}

// Little-endian reads, the byte order of RIFF fields.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read32(const uint8_t* p) { return read16(p) | static_cast<uint32_t>(read16(p + 2)) << 16; }

// A 16-bit PCM WAV file as 44100 Hz stereo.
bool load_sound(const std::string& path, std::vector<int16_t>& out)
{
    std::vector<uint8_t> file;
    if (!read_file(path, file))
        return false;
    int channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WAVE", 4) == 0)
        for (size_t at = 12; at + 8 <= file.size();) {
            const uint32_t size = read32(&file[at + 4]);
            const size_t body = at + 8;
            if (size > file.size() - body)
                break;
            if (std::memcmp(&file[at], "fmt ", 4) == 0 && size >= 16 && read16(&file[body]) == 1) {
                channels = read16(&file[body + 2]);
                rate = static_cast<int>(read32(&file[body + 4]));
                bits = read16(&file[body + 14]);
            } else if (std::memcmp(&file[at], "data", 4) == 0) {
                data = &file[body];
                data_size = size;
            }
            // Chunk bodies are padded to an even length.
            at = body + size + (size & 1);
        }
    if (!data || bits != 16 || channels < 1 || channels > 2 || rate <= 0) {
        std::fprintf(stderr, "r72tool movie: %s is not a 16-bit PCM WAV file\n", path.c_str());
        return false;
    }
    const size_t in_frames = data_size / (2 * static_cast<size_t>(channels));
    // Resamples by picking the nearest earlier source frame, with no filtering; a mono source is
    // copied to both channels. An empty data chunk gives zero frames, so in_frames - 1 is never
    // used.
    const size_t frames = static_cast<size_t>(static_cast<double>(in_frames) * movie_audio_rate / rate);
    out.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const size_t source = std::min(in_frames - 1, static_cast<size_t>(static_cast<double>(i) * rate / movie_audio_rate));
        const uint8_t* p = data + source * 2 * channels;
        out[i * 2] = static_cast<int16_t>(read16(p));
        out[i * 2 + 1] = static_cast<int16_t>(read16(p + (channels == 2 ? 2 : 0)));
    }
    return true;
}

// A few notes of a rising chord, each fading out.
std::vector<int16_t> generated_sound(double seconds)
{
    // Frequencies in Hz, each played for a quarter of the time, the last also filling any
    // remainder.
    const double notes[] = {261.63, 329.63, 392.00, 523.25};
    const size_t frames = static_cast<size_t>(seconds * movie_audio_rate);
    // At least 1, so very short durations do not divide by zero.
    const size_t note_frames = std::max<size_t>(1, frames / 4);
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const size_t note = std::min<size_t>(3, i / note_frames);
        const double t = static_cast<double>(i) / movie_audio_rate;
        const double local = static_cast<double>(i - note * note_frames) / static_cast<double>(note_frames);
        // t counts from the start of the sound, not of the note; the amplitude falls linearly from
        // 8000 to 0 within each note.
        const double value = std::sin(2 * M_PI * notes[note] * t) * (1 - local) * 8000;
        out[i * 2] = out[i * 2 + 1] = static_cast<int16_t>(value);
    }
    return out;
}

// args[0] is "make" and args[1] the output. An option missing its value, or any unknown word,
// fails and shows the usage. --picture repeats in order; for --sound the last one wins, and
// --silent overrides it.
bool parse_make(const std::vector<std::string>& args, MakeOptions& out)
{
    if (args.size() < 2)
        return false;
    out.out = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--size" && has_value) {
            if (std::sscanf(args[++i].c_str(), "%dx%d", &out.width, &out.height) != 2 || out.width < 16 ||
                out.height < 16 || out.width > 4096 || out.height > 4096)
                return false;
        } else if (arg == "--seconds" && has_value) {
            // A non-number gives 0 and is rejected; the negated test also rejects NaN.
            out.seconds = std::atof(args[++i].c_str());
            if (!(out.seconds > 0 && out.seconds <= 600))
                return false;
        } else if (arg == "--picture" && has_value) {
            out.pictures.push_back(args[++i]);
        } else if (arg == "--sound" && has_value) {
            out.sound = args[++i];
        } else if (arg == "--silent") {
            out.silent = true;
        } else {
            return false;
        }
    }
    return true;
}

int make(const MakeOptions& options)
{
    // Every input is loaded before the output is opened, so a bad input leaves no movie behind.
    std::vector<Picture> slides(options.pictures.size());
    for (size_t i = 0; i < slides.size(); ++i)
        if (!load_picture(options.pictures[i], slides[i]))
            return 1;
    std::vector<int16_t> sound;
    if (!options.silent) {
        if (!options.sound.empty()) {
            if (!load_sound(options.sound, sound))
                return 1;
        } else {
            sound = generated_sound(options.seconds);
        }
    }
    MovieFormat format;
    format.width = options.width;
    format.height = options.height;
    format.rate_num = rate_num;
    format.rate_den = rate_den;
    format.audio = !options.silent;
    MovieEncoder encoder;
    std::string error;
    if (!encoder.open(options.out, format, error)) {
        std::fprintf(stderr, "r72tool movie: %s: %s\n", options.out.c_str(), error.c_str());
        return 1;
    }
    // Truncated: 2 seconds give 59.94, so 59 pictures.
    const int count = static_cast<int>(options.seconds * rate_num / rate_den);
    const FrameView frame{nullptr, format.width, format.height, frame_stride(format.width)};
    std::vector<uint8_t> pixels(static_cast<size_t>(frame.stride) * frame.height);
    size_t sound_at = 0;
    for (int n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) * rate_den / rate_num;
        if (slides.empty())
            draw_pattern(t, options.seconds, frame, pixels.data());
        else
            draw_slides(slides, t, options.seconds, frame, pixels.data());
        FrameView view = frame;
        view.pixels = pixels.data();
        bool ok = encoder.add_picture(view);
        if (format.audio) {
            // The sound up to the end of this picture, silence past its end.
            const size_t until = static_cast<size_t>(static_cast<int64_t>(n + 1) * rate_den * movie_audio_rate / rate_num);
            std::vector<int16_t> part((until - sound_at) * 2, 0);
            // Copies only what the sound holds; the rest stays zero, and any sound past the last
            // picture is never written.
            for (size_t i = sound_at; i < until && i * 2 + 1 < sound.size(); ++i) {
                part[(i - sound_at) * 2] = sound[i * 2];
                part[(i - sound_at) * 2 + 1] = sound[i * 2 + 1];
            }
            // add_sound runs even after a failed add_picture; either failure stops the loop below.
            ok = encoder.add_sound(part.data(), until - sound_at) && ok;
            sound_at = until;
        }
        if (!ok) {
            std::fprintf(stderr, "r72tool movie: %s: %s\n", options.out.c_str(), encoder.error().c_str());
            return 1;
        }
    }
    if (!encoder.finish()) {
        std::fprintf(stderr, "r72tool movie: %s: %s\n", options.out.c_str(), encoder.error().c_str());
        return 1;
    }
    return 0;
}

int info(const std::string& path)
{
    MovieDecoder decoder;
    std::string error;
    if (!decoder.open_file(path, error)) {
        std::fprintf(stderr, "r72tool movie: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    int pictures = 0;
    size_t sound_frames = 0;
    std::vector<int16_t> sound;
    // Steps stop at the movie's end or after an hour; reaching the limit still returns 0.
    for (int64_t ms = 0; !decoder.ended_at(ms) && ms < 3'600'000; ms += 10) {
        // Counts the steps at which advance_to reports true.
        pictures += decoder.advance_to(ms) ? 1 : 0;
        sound_frames += decoder.audio_take(sound);
        // Only the count is kept, so the buffer is emptied on each step.
        sound.clear();
    }
    const MovieInfo& i = decoder.info();
    // Size and duration come from the decoder's info, not from the counts.
    std::printf("size %dx%d\nduration %lld ms\npictures %d\nsound frames %zu\n", i.width, i.height,
                static_cast<long long>(i.duration_ms), pictures, sound_frames);
    if (!decoder.warning().empty())
        std::printf("warning %s\n", decoder.warning().c_str());
    return 0;
}

}  // namespace

int movie_command(const std::vector<std::string>& args)
{
    // "make" takes any further arguments; "info" needs exactly one path; anything else prints the
    // usage and returns 2.
    if (!args.empty() && args[0] == "make") {
        MakeOptions options;
        if (!parse_make(args, options)) {
            std::fputs(movie_usage, stderr);
            return 2;
        }
        return make(options);
    }
    if (args.size() == 2 && args[0] == "info")
        return info(args[1]);
    std::fputs(movie_usage, stderr);
    return 2;
}

}  // namespace r72::tool
