#include "movie/movie_decoder.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "movie/media_module.h"
#include "movie/mpeg_counter.h"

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

// A movie the built-in reader understands in full is only counted until it
// must be decoded: an unseen, unheard run never loads the media module
// (~19% of the sample game's play-through, its ~150 libraries' linking).
bool MovieDecoder::open_counted(const uint8_t* data, size_t size)
{
    std::optional<MpegScan> scan = mpeg_scan(data, size);
    if (!scan)
        return false;
    counter_ = std::make_unique<MpegCounter>(std::move(*scan));
    return true;
}

bool MovieDecoder::open_file(const std::string& path, std::string& error)
{
    counter_.reset();
    path_ = path;
    memory_ = nullptr;
    // Only a file that starts with a pack header is read whole for the count.
    std::ifstream in(path, std::ios::binary);
    char start[4] = {};
    if (in.read(start, 4) && std::string_view(start, 4) == std::string_view("\0\0\1\xBA", 4)) {
        // One read of the known size (a byte-wise read was ~3% of the
        // sample game's play-through).
        in.seekg(0, std::ios::end);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
        in.seekg(0);
        if (in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) &&
            open_counted(bytes.data(), bytes.size()))
            return true;
    }
    return make_backend(error) && backend_->open_file(path, error);
}

bool MovieDecoder::open_memory(const uint8_t* data, size_t size, std::string& error)
{
    counter_.reset();
    path_.clear();
    memory_ = data;
    memory_size_ = size;
    if (open_counted(data, size))
        return true;
    return make_backend(error) && backend_->open_memory(data, size, error);
}

// The media module's decoder opens the same movie and reads on to where the
// count stands; from then on it decodes.
bool MovieDecoder::hand_over()
{
    std::string error;
    std::unique_ptr<MovieDecoderBackend> decoder;
    if (const MediaModule* module = media_module(error))
        decoder = module->make_decoder();
    if (!decoder || !(memory_ ? decoder->open_memory(memory_, memory_size_, error) : decoder->open_file(path_, error)))
        return false;
    decoder->set_output_size(counter_->output_width(), counter_->output_height());
    // A count that moved on was unseen: the decoder reads on unseen to
    // where it stood (set_pictures_seen then makes the pictures).
    if (unseen_ || counter_->started())
        decoder->set_pictures_unseen();
    if (counter_->started())
        decoder->catch_up(counter_->position(), counter_->picture_memory());
    counter_.reset();
    backend_ = std::move(decoder);
    return true;
}

MovieDecoderBackend* MovieDecoder::active() const { return counter_ ? counter_.get() : backend_.get(); }

const MovieInfo& MovieDecoder::info() const { return active() ? active()->info() : no_info; }

void MovieDecoder::set_output_size(int width, int height)
{
    if (active())
        active()->set_output_size(width, height);
}

int MovieDecoder::output_width() const { return active() ? active()->output_width() : 0; }
int MovieDecoder::output_height() const { return active() ? active()->output_height() : 0; }
int MovieDecoder::output_stride() const { return active() ? active()->output_stride() : 0; }

void MovieDecoder::set_pictures_unseen()
{
    unseen_ = true;
    if (backend_)
        backend_->set_pictures_unseen();
}

bool MovieDecoder::set_pictures_seen()
{
    unseen_ = false;
    if (counter_ && !hand_over())
        return false;
    return !backend_ || backend_->set_pictures_seen();
}

void MovieDecoder::set_sound_unheard() { unheard_ = true; }

void MovieDecoder::set_sound_heard()
{
    unheard_ = false;
    if (counter_ && counter_->started())
        hand_over();
}

bool MovieDecoder::advance_to(int64_t ms)
{
    if (counter_ && !(unseen_ && unheard_))
        hand_over();
    return active() && active()->advance_to(ms);
}

const std::vector<uint8_t>& MovieDecoder::picture() const { return active() ? active()->picture() : no_picture; }
bool MovieDecoder::has_picture() const { return active() && active()->has_picture(); }

size_t MovieDecoder::audio_take(std::vector<int16_t>& out) { return active() ? active()->audio_take(out) : 0; }
int64_t MovieDecoder::audio_decoded_ms() const { return active() ? active()->audio_decoded_ms() : 0; }

bool MovieDecoder::ended_at(int64_t ms) const { return !active() || active()->ended_at(ms); }

const std::string& MovieDecoder::warning() const { return active() ? active()->warning() : no_warning; }

}  // namespace r72
