#include "movie/movie_encoder.h"

#include "movie/media_module.h"

namespace r72 {

// The media module is loaded by the first open; without it nothing opens,
// and error() gives the reason.
MovieEncoder::MovieEncoder() = default;
MovieEncoder::~MovieEncoder() = default;

bool MovieEncoder::open(const std::string& path, const MovieFormat& format, std::string& error)
{
    if (!backend_) {
        const MediaModule* module = media_module(load_error_);
        if (!module) {
            error = load_error_;
            return false;
        }
        backend_ = module->make_encoder();
    }
    return backend_->open(path, format, error);
}

bool MovieEncoder::add_picture(const FrameView& frame) { return backend_ && backend_->add_picture(frame); }

bool MovieEncoder::add_sound(const int16_t* samples, size_t frames)
{
    return backend_ && backend_->add_sound(samples, frames);
}

bool MovieEncoder::finish() { return backend_ && backend_->finish(); }

const std::string& MovieEncoder::error() const { return backend_ ? backend_->error() : load_error_; }

}  // namespace r72
