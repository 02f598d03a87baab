#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/ogg_file.h"

// Decodes whole, as a sound slot load does, streams with a loop, as the
// music stream does, and counts the decode steps from the packets, as an
// unheard music stream does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    std::string error;
    r72::DecodedSound sound;
    r72::ogg_decode(file, sound, error);
    auto stream = r72::OggStream::open_memory(std::vector<uint8_t>(file.begin(), file.end()), true, error);
    for (int i = 0; stream && i < 4; ++i)
        stream->next_block(16384);
    for (int channels : {1, 2})
        r72::ogg_pass_steps(file, channels, 44100);
    return 0;
}
