#!/bin/sh
# Makes the seeds of the sound decoders' fuzz targets from tone
# descriptions (r72tool sound) and the reference ADPCM script.
#   make_sound_seeds.sh PATH/TO/r72tool
set -eu
tool="$1"
here="$(cd "$(dirname "$0")" && pwd)"
wav="$here/seeds/wav_decode_fuzz"
ogg="$here/seeds/ogg_decode_fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$wav" "$ogg"

make() {  # NAME FORMAT CHANNELS RATE OUTPUT
    printf 'rate %s\nchannels %s\nformat %s\nnote 440 30 0.5\nchord 300,500 20 0.4\n' "$4" "$3" "$2" > "$work/$1.tone"
    "$tool" sound "$work/$1.tone" -o "$5"
}
make pcm8 pcm8 1 11025 "$wav/pcm8_mono.wav"
make pcm16 pcm16 2 44100 "$wav/pcm16_stereo.wav"
make adpcm adpcm 2 22050 "$wav/adpcm_stereo.wav"
lua5.4 "$here/../audio/adpcm_reference.lua" 1 256 "$wav/adpcm_reference.wav" "$work/reference.raw"
make vorbis ogg 1 22050 "$ogg/mono.ogg"
