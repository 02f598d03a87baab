/*
 * Runs the sound subcommand: it reads the description file, parses and renders it with
 * synth_parse, encodes it with synth_image and writes the image to the output path. It returns 2
 * with the usage on bad arguments, 1 with the first failing step's error, and 0 on success.
 */
#include "tools/sound_command.h"

#include <cstdio>

#include "tools/sound_synth.h"
#include "tools/tool_files.h"

namespace r72::tool {

const char sound_summary[] = "make a WAV or Ogg Vorbis file from a description of tones";
const char sound_usage[] =
    "usage: r72tool sound DESCRIPTION -o OUTPUT\n"
    "\n"
    "DESCRIPTION has one statement per line ('#' starts a comment):\n"
    "  rate N                      frames per second (default 22050)\n"
    "  channels 1|2                (default 1)\n"
    "  format pcm8|pcm16|adpcm|ogg (default pcm16)\n"
    "  note FREQ MS [LEVEL]        a sine tone, LEVEL 0..1 (default 0.5)\n"
    "  chord F1,F2,... MS [LEVEL]  several tones at once\n"
    "  rest MS                     silence\n";

int sound_command(const std::vector<std::string>& args)
{
    std::string input, output;
    // -o takes the next argument wherever it appears, and the first other argument becomes the
    // input; a second one clears both paths and ends the loop, so the usage is printed.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (input.empty())
            input = args[i];
        else
            input.clear(), output.clear(), i = args.size();
    }
    if (input.empty() || output.empty()) {
        std::fputs(sound_usage, stderr);
        return 2;
    }
    std::vector<uint8_t> text, image;
    std::string error;
    SynthSound sound;
    // The chain stops at the first failing step, whose message is printed after the input path
    // even when the write is what failed.
    if (!read_whole_file(input, text, error) ||
        !synth_parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), sound, error) ||
        !synth_image(sound, image, error) || !write_whole_file(output, image, error)) {
        std::fprintf(stderr, "r72tool sound: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace r72::tool
