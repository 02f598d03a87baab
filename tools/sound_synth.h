// Sounds made from a readable description, for the sample game, the test
// fixtures and the benchmarks: tones and rests rendered to 16-bit PCM, and
// written as WAV (8- or 16-bit PCM, or Microsoft ADPCM) or Ogg Vorbis.
//
// The description has one statement per line ('#' starts a comment):
//   rate N              frames per second (default 22050)
//   channels 1|2        (default 1)
//   format pcm8|pcm16|adpcm|ogg   (default pcm16)
//   note FREQ MS [LEVEL]          a sine tone, LEVEL 0..1 (default 0.5),
//                                 with 5 ms fades at both ends
//   chord F1,F2,... MS [LEVEL]    several tones at once
//   rest MS                       silence
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72::tool {

struct SynthSound {
    int rate = 22050;
    int channels = 1;
    std::string format = "pcm16";
    std::vector<int16_t> samples;  // interleaved
};

// False with `error` ("line N: ...") on a bad description.
bool synth_parse(std::string_view text, SynthSound& out, std::string& error);

// The file image in the sound's format.
std::vector<uint8_t> wav_pcm_image(const std::vector<int16_t>& samples, int channels, int rate, int bits);
// Microsoft ADPCM with the standard seven coefficient pairs and 512-byte
// blocks per channel.
std::vector<uint8_t> wav_adpcm_image(const std::vector<int16_t>& samples, int channels, int rate);
// False with `error` when the encoder refuses the parameters.
bool ogg_vorbis_image(const std::vector<int16_t>& samples, int channels, int rate, std::vector<uint8_t>& out,
                      std::string& error);
bool synth_image(const SynthSound& sound, std::vector<uint8_t>& out, std::string& error);

}  // namespace r72::tool
