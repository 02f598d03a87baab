/*
 * Finds the CD track files through the caller's lookup function and decodes them whole into
 * interleaved 16-bit stereo. It also reports their lengths. WAV files go through wav_read_info,
 * which checks the format and locates the data, and then decode_wav converts the samples. Ogg
 * files are opened through libvorbisfile and decoded as floats. Mono sources are written to both
 * channels.
 */
#include "audio/cd_tracks.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "audio/music_names.h"

namespace r72 {

namespace {

// The loops try every extension in one folder before the next folder, so CD\TRACK02.wav is chosen
// over MUSIC\TRACK02.ogg.
constexpr const char* track_folders[] = {"CD", "MUSIC"};
constexpr const char* track_extensions[] = {"ogg", "wav"};

struct WavInfo {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int format_tag = 0;
    uint64_t data_offset = 0;
    uint64_t data_length = 0;
};

uint32_t le32(const uint8_t* bytes)
{
    // The top byte is widened before the shift, so a byte of 0x80 or more does not shift into the
    // sign bit of int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t le16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Compares only the text after the last dot, lowering ASCII letters first: "TRACK02.OGG" matches
// "ogg", and a path with no dot matches nothing.
bool has_extension(const std::string& path, const char* extension)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == extension;
}

// Walks the RIFF chunks up to "data" (after "fmt ").
bool wav_read_info(std::ifstream& file, WavInfo& info)
{
    uint8_t header[12];
    if (!file.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    for (;;) {
        uint8_t chunk[8];
        if (!file.read(reinterpret_cast<char*>(chunk), 8))
            return false;
        uint32_t length = le32(chunk + 4);
        // A "fmt " chunk shorter than 16 bytes is skipped like any unknown chunk.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            uint8_t format[16];
            if (!file.read(reinterpret_cast<char*>(format), 16))
                return false;
            info.format_tag = le16(format);
            info.channels = le16(format + 2);
            info.rate = static_cast<int>(le32(format + 4));
            info.bits = le16(format + 14);
            have_format = true;
            // Chunks are padded to an even length: a fmt chunk of length 18 skips its 2 extra
            // bytes, and one of length 17 skips 2 as well.
            file.seekg(length - 16 + (length & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return false;
            info.data_offset = static_cast<uint64_t>(file.tellg());
            file.seekg(0, std::ios::end);
            uint64_t end = static_cast<uint64_t>(file.tellg());
            // A truncated file declares more data than it holds; only the bytes present are
            // counted.
            info.data_length = std::min<uint64_t>(length, end - info.data_offset);
            // Only plain PCM (tag 1) with 8 or 16 bits, mono or stereo, and a positive rate is
            // accepted. This rules out a zero divisor for the length and the frame count.
            return info.format_tag == 1 && (info.channels == 1 || info.channels == 2) &&
                   (info.bits == 8 || info.bits == 16) && info.rate > 0;
        } else {
            file.seekg(length + (length & 1), std::ios::cur);
        }
        // A seek past the end leaves the stream failed, which ends the walk with false.
        if (!file)
            return false;
    }
}

struct VorbisCloser {
    void operator()(OggVorbis_File* file) const
    {
        ov_clear(file);
        delete file;
    }
};
using VorbisFile = std::unique_ptr<OggVorbis_File, VorbisCloser>;

VorbisFile vorbis_open(const std::string& path)
{
    auto file = std::make_unique<OggVorbis_File>();
    // On failure the deleter is not used, so ov_clear is not called on a file that did not open.
    if (ov_fopen(path.c_str(), file.get()) != 0)
        return nullptr;
    return VorbisFile(file.release());
}

bool decode_wav(const std::string& path, CdTrackAudio& audio, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    WavInfo info;
    if (!file || !wav_read_info(file, info)) {
        error = "not a PCM WAV file";
        return false;
    }
    std::vector<uint8_t> data(info.data_length);
    file.seekg(static_cast<std::streamoff>(info.data_offset));
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read shrinks the buffer to the bytes actually read.
    data.resize(static_cast<size_t>(file.gcount()));
    size_t sample_bytes = static_cast<size_t>(info.bits / 8);
    // Only whole frames are decoded. With 16-bit stereo a frame is 4 bytes, so 10 bytes give 2
    // frames.
    size_t frames = data.size() / (sample_bytes * info.channels);
    audio.rate = info.rate;
    audio.samples.resize(frames * 2);
    for (size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            size_t at = (frame * info.channels + (info.channels == 2 ? channel : 0)) * sample_bytes;
            int16_t sample = info.bits == 16 ? static_cast<int16_t>(le16(&data[at]))
                                             : static_cast<int16_t>((data[at] - 128) << 8);
            audio.samples[frame * 2 + channel] = sample;
        }
    }
    return true;
}

bool decode_ogg(const std::string& path, CdTrackAudio& audio, std::string& error)
{
    VorbisFile file = vorbis_open(path);
    if (!file) {
        error = "not an Ogg Vorbis file";
        return false;
    }
    vorbis_info* info = ov_info(file.get(), -1);
    if (!info || info->channels < 1) {
        error = "no Vorbis stream";
        return false;
    }
    audio.rate = static_cast<int>(info->rate);
    audio.samples.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // OV_HOLE marks a gap in the stream and is skipped. Zero is the end. Any other negative
        // value also stops, keeping what has been decoded and still returning true.
        long frames = ov_read_float(file.get(), &pcm, 4096, &section);
        if (frames == OV_HOLE)
            continue;
        if (frames <= 0)
            break;
        vorbis_info* current = ov_info(file.get(), section);
        // The channel count is read per section, because a chained file may change it. Channels
        // beyond the first two are dropped.
        int channels = current ? current->channels : 1;
        for (long i = 0; i < frames; ++i) {
            for (int channel = 0; channel < 2; ++channel) {
                float x = pcm[channels >= 2 ? channel : 0][i];
                // 1.0 becomes 32767, and values beyond full scale are clamped.
                int value = static_cast<int>(x * 32767.0f);
                audio.samples.push_back(static_cast<int16_t>(std::clamp(value, -32768, 32767)));
            }
        }
    }
    return true;
}

}  // namespace

std::string cd_track_path(int track, HostPathFind find)
{
    // Track numbers outside 1 to 99 have no file.
    if (track < 1 || track > 99)
        return {};
    for (const char* folder : track_folders)
        for (const char* extension : track_extensions) {
            std::string path = find(cd_track_file_name(folder, track, extension));
            if (!path.empty())
                return path;
        }
    return {};
}

bool cd_tracks_present(HostPathFind find)
{
    // Stops at the first track that is found, so a CD folder holding only track 99 still counts.
    for (int track = 1; track <= 99; ++track)
        if (!cd_track_path(track, find).empty())
            return true;
    return false;
}

int64_t cd_track_file_length_ms(const std::string& host_path)
{
    if (has_extension(host_path, "ogg")) {
        VorbisFile file = vorbis_open(host_path);
        if (!file)
            return -1;
        double seconds = ov_time_total(file.get(), -1);
        // A negative total means libvorbisfile could not tell the length.
        return seconds < 0 ? -1 : static_cast<int64_t>(seconds * 1000.0);
    }
    std::ifstream file(host_path, std::ios::binary);
    WavInfo info;
    if (!file || !wav_read_info(file, info))
        return -1;
    uint64_t bytes_per_second = static_cast<uint64_t>(info.rate) * info.channels * (info.bits / 8);
    // At 44,100 Hz, 16-bit stereo, 176,400 bytes make one second, so 1,764,000 bytes give 10,000
    // ms.
    return static_cast<int64_t>(info.data_length * 1000 / bytes_per_second);
}

bool cd_track_decode(const std::string& host_path, CdTrackAudio& audio, std::string& error)
{
    // Any name not ending in .ogg is treated as WAV.
    return has_extension(host_path, "ogg") ? decode_ogg(host_path, audio, error) : decode_wav(host_path, audio, error);
}

}  // namespace r72
