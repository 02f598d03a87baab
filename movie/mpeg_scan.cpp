#include "movie/mpeg_scan.h"

#include "movie/best_effort_stamp.h"
#include "movie/mpeg_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace r72 {

namespace {

uint32_t read32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// A PES packet's payload and stamps.
struct RawPacket {
    bool picture = false;
    size_t at = 0;            // in the file
    size_t from = 0, to = 0;  // in its stream's bytes
    int64_t pts = no_stamp, dts = no_stamp;
};

struct Streams {
    std::vector<uint8_t> video, sound;
    std::vector<RawPacket> packets;
};

// A 33-bit stamp of five bytes with its marker bits.
bool read_stamp(const uint8_t* p, int64_t& out)
{
    if ((p[0] & 1) == 0 || (p[2] & 1) == 0 || (p[4] & 1) == 0)
        return false;
    out = int64_t{(p[0] >> 1) & 7} << 30 | int64_t{p[1]} << 22 | int64_t{p[2] >> 1} << 15 | int64_t{p[3]} << 7 | (p[4] >> 1);
    return true;
}

// The MPEG-1 pack layer: pack headers, a system header, padding, one
// picture stream and at most one sound stream.
bool split_streams(const uint8_t* data, size_t size, Streams& out)
{
    size_t at = 0;
    while (at < size) {
        if (size - at < 4 || data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
            return false;
        const int code = data[at + 3];
        if (code == 0xB9) {  // the end of the stream
            at += 4;
            break;
        }
        if (code == 0xBA) {
            if (size - at < 12 || (data[at + 4] >> 4) != 2)
                return false;
            at += 12;
            continue;
        }
        if (size - at < 6)
            return false;
        const size_t length = size_t{data[at + 4]} << 8 | data[at + 5];
        const size_t end = at + 6 + length;
        if (end > size)
            return false;
        if (code == 0xBB || code == 0xBE) {
            at = end;
            continue;
        }
        if (code != 0xE0 && code != 0xC0)
            return false;
        size_t p = at + 6;
        for (int stuffing = 0; p < end && data[p] == 0xFF; ++stuffing, ++p)
            if (stuffing == 16)
                return false;
        if (p < end && (data[p] & 0xC0) == 0x40)
            p += 2;
        if (p >= end)
            return false;
        RawPacket packet;
        packet.at = at;
        packet.picture = code == 0xE0;
        if ((data[p] & 0xF0) == 0x20) {
            if (end - p < 5 || !read_stamp(data + p, packet.pts))
                return false;
            packet.dts = packet.pts;
            p += 5;
        } else if ((data[p] & 0xF0) == 0x30) {
            if (end - p < 10 || !read_stamp(data + p, packet.pts) || !read_stamp(data + p + 5, packet.dts))
                return false;
            p += 10;
        } else if (data[p] == 0x0F) {
            ++p;
        } else {
            return false;
        }
        if (p >= end)
            return false;
        std::vector<uint8_t>& stream = packet.picture ? out.video : out.sound;
        packet.from = stream.size();
        stream.insert(stream.end(), data + p, data + end);
        packet.to = stream.size();
        out.packets.push_back(packet);
        at = end;
    }
    return at == size && !out.video.empty();
}

// The media module's picture parser, step for step: it cuts the picture
// stream into pictures where a start code other than a slice follows a
// picture's slices, and stamps each with the packet stamps its position
// picks (a ring of the last four packets).
class PictureParser {
public:
    struct Picture {
        size_t from, to;
        int64_t pts, dts;            // the parser's stamps
        int64_t next_pts, next_dts;  // the stamps of the packet it came out in, when first in it
    };

    // `base`: where the first packet lies in the file (the parser counts
    // its positions from there).
    PictureParser(const std::vector<uint8_t>& stream, int64_t base)
        : stream_(stream), base_(base), cur_offset_(base), next_frame_offset_(base), emitted_(base)
    {
    }

    bool stuck = false;  // a packet it made no headway in (damage)

    // One packet's bytes (none: the end of the stream); the pictures it
    // completes go to `out`.
    void feed(size_t from, size_t to, int64_t pts, int64_t dts, std::vector<Picture>& out)
    {
        bool flush = from == to;
        bool got = flush;
        while (from < to || (flush && got)) {
            const int64_t taken = parse(from, to, pts, dts, got, out);
            pts = dts = no_stamp;
            if (taken == 0 && !got && from < to) {
                stuck = true;
                break;
            }
            from += static_cast<size_t>(taken);
            if (flush && from == to && !got)
                break;
        }
    }

private:
    struct Entry {
        int64_t offset = 0, end = 0, pts = no_stamp, dts = no_stamp;
    };

    void fetch(int64_t off, bool remove, bool fuzzy)
    {

        if (!fuzzy)
            pts_ = dts_ = no_stamp;
        for (Entry& entry : ring_) {
            if (cur_offset_ + off >= entry.offset &&
                (frame_offset_ < entry.offset || (frame_offset_ == 0 && next_frame_offset_ == 0)) && entry.end != 0) {
                if (!fuzzy || entry.dts != no_stamp) {
                    dts_ = entry.dts;
                    pts_ = entry.pts;
                }
                if (remove)
                    entry.offset = std::numeric_limits<int64_t>::max();
                if (cur_offset_ + off < entry.end)
                    break;
            }
        }
    }

    static constexpr int64_t not_found = -100;

    // Reads on from buf[j] until the last four bytes read are a start code
    // (00 00 01 xx) or the buffer ends; gives where it stopped. The bytes
    // between codes are skipped with memchr instead of one by one (with the
    // plain-picture check below, the scan of the sample's intro movie went
    // from 58M to 10M instructions).
    static int64_t read_to_start_code(const uint8_t* buf, int64_t j, int64_t size, uint32_t& state)
    {
        // A code begun in the bytes read before ends within the next three.
        for (const int64_t head = std::min(size, j + 3); j < head;) {
            state = state << 8 | buf[j++];
            if ((state & 0xFFFFFF00) == 0x100)
                return j;
        }
        // Any later code lies wholly in buf: find its 01, then look back.
        for (int64_t q = j - 1; q + 1 < size; ++q) {
            const void* one = std::memchr(buf + q, 1, static_cast<size_t>(size - 1 - q));
            if (!one)
                break;
            q = static_cast<const uint8_t*>(one) - buf;
            if (buf[q - 1] == 0 && buf[q - 2] == 0) {
                state = 0x100u | buf[q + 1];
                return q + 2;
            }
        }
        // No code: only the last four bytes stay in the state.
        for (j = std::max(j, size - 4); j < size; ++j)
            state = state << 8 | buf[j];
        return size;
    }

    int64_t find_frame_end(const uint8_t* buf, int64_t size)
    {
        if (size == 0)
            return 0;
        uint32_t state = state_;
        for (int64_t i = 0; i < size; ++i) {
            i = read_to_start_code(buf, i, size, state) - 1;
            if (start_found_ == 0 && is_slice(state)) {
                ++i;
                start_found_ = 4;
            }
            if (start_found_ == 4 && (state & 0xFFFFFF00) == 0x100 && !is_slice(state)) {
                start_found_ = 0;
                state_ = 0xFFFFFFFF;
                return i - 3;
            }
            if (start_found_ == 0 && state == picture_code)
                fetch(i - 3, true, i > 3);
        }
        state_ = state;
        return not_found;
    }

    int64_t parse(size_t from, size_t to, int64_t pts, int64_t dts, bool& got, std::vector<Picture>& out)
    {
        const int64_t size = static_cast<int64_t>(to - from);
        // The rest of a packet after a picture's end is no new packet.
        if (size > 0 && cur_offset_ + size != ring_[slot_].end) {
            slot_ = (slot_ + 1) & 3;
            ring_[slot_] = {cur_offset_, cur_offset_ + size, pts, dts};
        }
        if (fetch_timestamp_) {
            fetch_timestamp_ = false;
            fetch(0, false, false);
        }
        int64_t next = find_frame_end(stream_.data() + from, size);
        got = false;
        if (next == not_found) {
            cur_offset_ += size;
            return size;
        }
        const int64_t end = cur_offset_ + next;
        // Bytes read past the picture's end are read again for the next one.
        for (int64_t k = std::max<int64_t>(next, -8); k < 0; ++k)
            state_ = state_ << 8 | stream_[static_cast<size_t>(cur_offset_ - base_ + k)];
        if (end > emitted_) {
            out.push_back({static_cast<size_t>(emitted_ - base_), static_cast<size_t>(end - base_), pts_, dts_, pts, dts});
            emitted_ = end;
            got = true;
            frame_offset_ = next_frame_offset_;
            next_frame_offset_ = end;
            fetch_timestamp_ = true;
        }
        if (next < 0)
            next = 0;
        cur_offset_ += next;
        return next;
    }

    const std::vector<uint8_t>& stream_;
    int64_t base_;
    std::array<Entry, 4> ring_{};
    int slot_ = 0;
    int64_t cur_offset_, frame_offset_ = 0, next_frame_offset_, emitted_;
    bool fetch_timestamp_ = true;
    int64_t pts_ = no_stamp, dts_ = no_stamp;
    int start_found_ = 0;
    uint32_t state_ = 0xFFFFFFFF;
};

// An MPEG-1 layer II frame header at 44100 Hz: its length in bytes (0: not one).
size_t sound_frame_size(uint32_t header, int& channels)
{
    static constexpr int kbits[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    if ((header & 0xFFFE0000) != 0xFFFC0000)  // sync, MPEG-1, layer II
        return 0;
    const int rate = kbits[(header >> 12) & 15];
    if (rate == 0 || ((header >> 10) & 3) != 0 || (header & 3) == 2)  // free format, not 44100 Hz, reserved emphasis
        return 0;
    channels = ((header >> 6) & 3) == 3 ? 1 : 2;
    return static_cast<size_t>(144'000 * rate / movie_audio_rate) + ((header >> 9) & 1);
}

// The reader's filling in of the pictures' stamps (pictures that may be
// reordered, none of them B): a picture without a decoding stamp takes the
// previous picture's presentation stamp, or the running clock. The
// presentation stamps of `pictures` are final; their decoding stamps are
// returned.
std::vector<int64_t> reader_stamps(std::vector<PictureParser::Picture>& pictures, int64_t ticks)
{
    std::vector<int64_t> out;
    int64_t cur_dts = pictures.front().dts;  // the first decoding stamp
    int64_t last_ip_pts = no_stamp, last_ip_duration = ticks;
    for (auto& picture : pictures) {
        int64_t pts = picture.pts, dts = picture.dts;
        if (dts != no_stamp && dts == pts)
            dts = no_stamp;
        if (dts == no_stamp)
            dts = last_ip_pts;
        if (dts == no_stamp)
            dts = cur_dts;
        cur_dts = dts + last_ip_duration;
        if (pts == no_stamp && static_cast<uint64_t>(cur_dts) - static_cast<uint64_t>(picture.next_dts) + 1 <= 2 &&
            picture.next_dts != picture.next_pts && picture.next_pts != no_stamp)
            pts = picture.next_dts;
        last_ip_duration = ticks;
        last_ip_pts = pts;
        cur_dts = std::max(cur_dts, dts);
        picture.pts = pts;
        out.push_back(dts);
    }
    return out;
}

int64_t rescale_near(int64_t a, int64_t b, int64_t c)
{
    return a >= 0 ? (a * b + c / 2) / c : -((-a * b + c / 2) / c);
}

}  // namespace

std::optional<MpegScan> mpeg_scan(const uint8_t* data, size_t size)
{
    Streams streams;
    if (!data || !split_streams(data, size, streams))
        return std::nullopt;

    // The sound: whole frames with one header, nothing between them.
    std::vector<size_t> sound_ends;
    uint32_t first_header = 0;
    int channels = 0;
    constexpr uint32_t same_header = 0xFFE00000 | 3 << 19 | 3 << 17 | 3 << 10 | 3 << 6;
    for (size_t at = 0; at < streams.sound.size();) {
        if (streams.sound.size() - at < 4)
            return std::nullopt;
        const uint32_t header = read32(streams.sound.data() + at);
        const size_t length = sound_frame_size(header, channels);
        if (length == 0 || (first_header != 0 && (header & same_header) != (first_header & same_header)))
            return std::nullopt;
        first_header = header;
        at += length;
        if (at > streams.sound.size())
            return std::nullopt;
        sound_ends.push_back(at);
    }

    MpegScan scan;
    const auto first_picture = std::find_if(streams.packets.begin(), streams.packets.end(),
                                            [](const RawPacket& packet) { return packet.picture; });
    PictureParser parser(streams.video, static_cast<int64_t>(first_picture->at));
    std::vector<PictureParser::Picture> pictures, all;
    size_t sound_done = 0;
    int64_t last_video_pts = no_stamp, last_sound_pts = no_stamp, first_sound_pts = no_stamp;
    for (const RawPacket& packet : streams.packets) {
        if (packet.picture) {
            pictures.clear();
            parser.feed(packet.from, packet.to, packet.pts, packet.dts, pictures);
            for (const auto& picture : pictures) {
                scan.packets.push_back({true, 0});
                all.push_back(picture);
            }
            if (packet.pts != no_stamp)
                last_video_pts = packet.pts;
        } else {
            while (sound_done < sound_ends.size() && sound_ends[sound_done] <= packet.to) {
                scan.packets.push_back({false, 0});
                ++sound_done;
            }
            if (packet.pts != no_stamp) {
                if (first_sound_pts == no_stamp)
                    first_sound_pts = packet.pts;
                last_sound_pts = packet.pts;
            }
        }
    }
    pictures.clear();
    parser.feed(streams.video.size(), streams.video.size(), no_stamp, no_stamp, pictures);
    for (const auto& picture : pictures) {
        scan.packets.push_back({true, 0});
        all.push_back(picture);
    }

    // Every picture is plain.
    std::vector<uint8_t> sequence_header;
    if (parser.stuck || all.empty() || all.back().to != streams.video.size())
        return std::nullopt;
    for (size_t n = 0; n < all.size(); ++n)
        if (!plain_picture(streams.video.data() + all[n].from, all[n].to - all[n].from, n == 0, sequence_header))
            return std::nullopt;

    // The sequence header: the size (12 bits each) and the picture rate.
    const int width = sequence_header[0] << 4 | sequence_header[1] >> 4;
    const int height = (sequence_header[1] & 15) << 8 | sequence_header[2];
    static constexpr int rates[9][2] = {{0, 0},        {24000, 1001}, {24, 1}, {25, 1},    {30000, 1001},
                                        {30, 1},       {50, 1},       {60000, 1001}, {60, 1}};
    const int rate_code = sequence_header[3] & 15;
    if (width <= 0 || height <= 0 || rate_code < 1 || rate_code > 8)
        return std::nullopt;
    const int64_t rate_num = rates[rate_code][0], rate_den = rates[rate_code][1];
    scan.picture_ms = std::clamp<int64_t>((1000 * rate_den + rate_num / 2) / rate_num, 1, 1000);

    // The first picture must carry both stamps (they set where the
    // reader's clock starts); no stamp may come near the 33-bit wrap.
    if (all.front().pts == no_stamp || all.front().dts == no_stamp || all.front().dts == all.front().pts)
        return std::nullopt;
    for (const auto& picture : all)
        for (int64_t stamp : {picture.pts, picture.dts, picture.next_pts, picture.next_dts})
            if (stamp != no_stamp && (stamp < 0 || stamp >= (int64_t{1} << 32)))
                return std::nullopt;
    const int64_t start = all.front().pts;
    const int64_t ticks = 90000 * rate_den / rate_num;
    const std::vector<int64_t> dts = reader_stamps(all, ticks);
    BestEffortStamp best;
    size_t n = 0;
    for (MpegPacket& packet : scan.packets) {
        if (!packet.picture)
            continue;
        const int64_t pts = all[n].pts;
        const int64_t chosen = best.pick(pts, n + 1 < all.size() ? dts[n + 1] : no_stamp);
        packet.ms = chosen == no_stamp ? -1 : rescale_near(chosen - start, 1000, 90000);
        ++n;
    }

    scan.info.width = width;
    scan.info.height = height;
    scan.info.has_video = true;
    scan.info.has_audio = !sound_ends.empty();
    // The container's length: from the earliest stream start to the latest
    // stamped packet's end, one picture or one sound frame after its stamp.
    int64_t begin_us = rescale_near(start, 1'000'000, 90000);
    int64_t end_us = begin_us + rescale_near(last_video_pts + 90000 * rate_den / rate_num - start, 1'000'000, 90000);
    if (first_sound_pts != no_stamp) {
        const int64_t sound_begin = rescale_near(first_sound_pts, 1'000'000, 90000);
        const int64_t frame_ticks = int64_t{90000} * scan.sound_frame_samples / movie_audio_rate;
        end_us = std::max(end_us, sound_begin + rescale_near(last_sound_pts + frame_ticks - first_sound_pts, 1'000'000, 90000));
        begin_us = std::min(begin_us, sound_begin);
    }
    scan.info.duration_ms = rescale_near(end_us - begin_us, 1000, 1'000'000);
    return scan;
}

}  // namespace r72
