// CD audio without a disc: the tracks of the music CD as files in the game
// folder, "CD\TRACK02.ogg" or "MUSIC\TRACK02.wav" (folder and file names
// matched without case; Ogg Vorbis is taken before WAV). The disc counts as
// present when such a folder holds at least one track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

// Decoded PCM of a track: interleaved 16-bit stereo at `rate`.
struct CdTrackAudio {
    int rate = 44100;
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
};

// The host path of track `track`'s file, or empty when there is none.
// `find` maps a game-folder name to a host path (empty: missing); it is
// disk_path_find in the engine.
using HostPathFind = std::string (*)(std::string_view name);
std::string cd_track_path(int track, HostPathFind find);
// True when a track folder with at least one track file (1 to 99) exists.
bool cd_tracks_present(HostPathFind find);

// The length of the track file in milliseconds, or -1 when it cannot be
// read.
int64_t cd_track_file_length_ms(const std::string& host_path);

// Decodes a whole track file (PCM WAV of 8 or 16 bits, or Ogg Vorbis; mono
// or stereo); false with `error` set when it cannot.
bool cd_track_decode(const std::string& host_path, CdTrackAudio& audio, std::string& error);

}  // namespace r72
