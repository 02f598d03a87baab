#include "movie/movie_decoder.h"

#include "movie/media_module.h"

namespace r72 {

namespace {
const MovieInfo no_info;
const std::vector<uint8_t> no_picture;
const std::string no_warning;
}  // namespace

// The media module is loaded by the first open, so that a decoder made but
// never opened costs nothing. Until then (or without the module) each call
// answers as for a decoder that never opened.
MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::make_backend(std::string& error)
{
    if (!backend_)
        if (const MediaModule* module = media_module(error))
            backend_ = module->make_decoder();
    return backend_ != nullptr;
}

bool MovieDecoder::open_file(const std::string& path, std::string& error)
{
    return make_backend(error) && backend_->open_file(path, error);
}

bool MovieDecoder::open_memory(const uint8_t* data, size_t size, std::string& error)
{
    return make_backend(error) && backend_->open_memory(data, size, error);
}

const MovieInfo& MovieDecoder::info() const { return backend_ ? backend_->info() : no_info; }

void MovieDecoder::set_output_size(int width, int height)
{
    if (backend_)
        backend_->set_output_size(width, height);
}

int MovieDecoder::output_width() const { return backend_ ? backend_->output_width() : 0; }
int MovieDecoder::output_height() const { return backend_ ? backend_->output_height() : 0; }
int MovieDecoder::output_stride() const { return backend_ ? backend_->output_stride() : 0; }

void MovieDecoder::set_pictures_unseen()
{
    if (backend_)
        backend_->set_pictures_unseen();
}

bool MovieDecoder::set_pictures_seen() { return !backend_ || backend_->set_pictures_seen(); }

bool MovieDecoder::advance_to(int64_t ms) { return backend_ && backend_->advance_to(ms); }

const std::vector<uint8_t>& MovieDecoder::picture() const { return backend_ ? backend_->picture() : no_picture; }
bool MovieDecoder::has_picture() const { return backend_ && backend_->has_picture(); }

size_t MovieDecoder::audio_take(std::vector<int16_t>& out) { return backend_ ? backend_->audio_take(out) : 0; }
int64_t MovieDecoder::audio_decoded_ms() const { return backend_ ? backend_->audio_decoded_ms() : 0; }

bool MovieDecoder::ended_at(int64_t ms) const { return !backend_ || backend_->ended_at(ms); }

const std::string& MovieDecoder::warning() const { return backend_ ? backend_->warning() : no_warning; }

}  // namespace r72
