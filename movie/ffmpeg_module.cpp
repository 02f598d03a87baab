// The entry of the media module r72-ffmpeg.so.
#include "host/module_loader.h"
#include "movie/media_module.h"

namespace r72 {
std::unique_ptr<MovieDecoderBackend> ffmpeg_decoder_make();
std::unique_ptr<MovieEncoderBackend> ffmpeg_encoder_make();
}  // namespace r72

R72_MODULE_ENTRY const r72::MediaModule* r72_media_module()
{
    static const r72::MediaModule module{r72::ffmpeg_decoder_make, r72::ffmpeg_encoder_make};
    return &module;
}
