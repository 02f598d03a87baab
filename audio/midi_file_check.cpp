/*
 * Checks a standard MIDI file before the synthesiser takes it. midi_file_check reads the header,
 * then walks chunk by chunk and hands each MTrk body to a TrackReader. The reader takes delta time
 * and event pairs, keeping running status, until the body ends or an end-of-track meta event
 * comes. The first problem found comes back as text, with the track number in front. Success
 * returns an empty string and fills info.
 */
#include "audio/midi_file_check.h"

#include <algorithm>
#include <string_view>

namespace r72 {

namespace {

// Big-endian; callers check bounds first. For example, bytes 00 00 01 E0 give 480.
uint32_t read_be(std::span<const uint8_t> data, size_t at, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = value << 8 | data[at + i];
    return value;
}

// Needs four bytes at `at`: the size checks before each call ensure them.
bool chunk_is(std::span<const uint8_t> data, size_t at, std::string_view id)
{
    for (size_t i = 0; i < 4; ++i)
        if (data[at + i] != static_cast<uint8_t>(id[i]))
            return false;
    return true;
}

// Reads the events of one track chunk body.
class TrackReader {
public:
    explicit TrackReader(std::span<const uint8_t> body) : body_(body) {}

    // Adds to the caller's event and tick counters. Bytes after end-of-track are not read.
    std::string read_all(int64_t& events, uint64_t& ticks)
    {
        while (at_ < body_.size()) {
            uint32_t delta = 0;
            if (!variable_length(delta))
                return "a delta time runs past the end of the track";
            ticks += delta;
            std::string error = event();
            if (!error.empty())
                return error;
            ++events;
            if (ended_)
                return {};
        }
        return {};
    }

private:
    // A variable-length number of at most 4 bytes.
    bool variable_length(uint32_t& value)
    {
        value = 0;
        // Seven bits per byte, and a set top bit means more follow. For example, 81 00 gives 1 <<
        // 7 | 0 = 128. A fourth byte with its top bit set fails.
        for (int i = 0; i < 4; ++i) {
            if (at_ >= body_.size())
                return false;
            uint8_t byte = body_[at_++];
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool skip(uint32_t bytes)
    {
        // Compares against what remains, so a huge length cannot wrap at_ + bytes.
        if (bytes > body_.size() - at_)
            return false;
        at_ += bytes;
        return true;
    }

    std::string event()
    {
        if (at_ >= body_.size())
            return "an event is missing after its delta time";
        uint8_t status = body_[at_];
        // A data byte in status position reuses the last channel status and is not consumed here.
        if (status < 0x80) {
            if (running_status_ == 0)
                return "running status before any status byte";
            status = running_status_;
        } else {
            ++at_;
        }
        // Meta events leave running status as it was.
        if (status == 0xFF) {
            if (at_ >= body_.size())
                return "a meta event has no type";
            uint8_t type = body_[at_++];
            uint32_t length = 0;
            if (!variable_length(length) || !skip(length))
                return "a meta event runs past the end of the track";
            if (type == 0x2F)
                ended_ = true;
            return {};
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!variable_length(length) || !skip(length))
                return "a system-exclusive event runs past the end of the track";
            // After system-exclusive, a data byte in status position is refused.
            running_status_ = 0;
            return {};
        }
        if (status >= 0xF0)
            return "a system message that a file cannot hold";
        running_status_ = status;
        // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other channel
        // messages carry two.
        uint32_t data_bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (data_bytes > body_.size() - at_)
            return "a channel message runs past the end of the track";
        for (uint32_t i = 0; i < data_bytes; ++i)
            if (body_[at_ + i] >= 0x80)
                return "a channel message lacks its data";
        at_ += data_bytes;
        return {};
    }

    std::span<const uint8_t> body_;
    size_t at_ = 0;
    uint8_t running_status_ = 0;
    bool ended_ = false;
};

}  // namespace

std::string midi_file_check(std::span<const uint8_t> data, MidiFileInfo* info)
{
    MidiFileInfo read;
    if (data.size() < 14 || !chunk_is(data, 0, "MThd"))
        return "not a standard MIDI file (no MThd header)";
    uint32_t header_length = read_be(data, 4, 4);
    // size is at least 14 here, so size - 8 cannot underflow.
    if (header_length < 6 || header_length > data.size() - 8)
        return "bad header length";
    read.format = static_cast<int>(read_be(data, 8, 2));
    uint32_t declared_tracks = read_be(data, 10, 2);
    // Read as signed 16 bits: a set top bit gives a negative value, the SMPTE form, refused below.
    read.division = static_cast<int16_t>(read_be(data, 12, 2));
    if (read.format > 2)
        return "unknown format " + std::to_string(read.format);
    if (read.division == 0)
        return "a division of 0 ticks";
    // The synthesiser times by ticks per quarter note only.
    if (read.division < 0)
        return "SMPTE time division (not supported)";
    // Chunks start after the declared header length, which may exceed 6.
    size_t at = 8 + header_length;
    uint64_t longest = 0;
    while (at < data.size()) {
        if (data.size() - at < 8)
            return "a chunk header runs past the end of the file";
        uint32_t length = read_be(data, at + 4, 4);
        if (length > data.size() - at - 8)
            return "chunk " + std::to_string(read.tracks + 1) + ": its length runs past the end of the file";
        if (chunk_is(data, at, "MTrk")) {
            ++read.tracks;
            uint64_t ticks = 0;
            std::string error = TrackReader(data.subspan(at + 8, length)).read_all(read.events, ticks);
            if (!error.empty())
                return "track " + std::to_string(read.tracks) + ": " + error;
            longest = std::max(longest, ticks);
        }
        // Cannot pass data.size(), because length was checked against the bytes remaining. Chunks
        // other than MTrk are skipped by their length.
        at += 8 + length;
    }
    // Both the tracks found and the tracks the header declares must be nonzero.
    if (read.tracks == 0 || declared_tracks == 0)
        return "no track";
    // The synthesiser's reader looks for every track the header promises; a
    // file it cannot load is retried for ever by a looping player.
    if (static_cast<uint32_t>(read.tracks) < declared_tracks)
        return "the header promises " + std::to_string(declared_tracks) + " tracks, the file holds " +
               std::to_string(read.tracks);
    // A piece that lasts no time would loop on the spot for ever.
    if (longest == 0)
        return "the music lasts no time";
    if (info)
        *info = read;
    return {};
}

}  // namespace r72
