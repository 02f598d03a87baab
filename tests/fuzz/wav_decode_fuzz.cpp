#include <cstdint>
#include <span>
#include <string>

#include "audio/wav_file.h"

// Walks the chunks and decodes PCM or MS ADPCM, as a sound slot load does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    r72::WavLayout layout;
    std::string error;
    r72::wav_layout(file, layout, error);
    r72::DecodedSound sound;
    r72::wav_decode(file, sound, error);
    return 0;
}
