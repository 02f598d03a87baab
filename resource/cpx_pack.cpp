// The container packer. Back-references reach at most 255 bytes back and
// copy 3 to 258 bytes, so the match finder only keeps a hash chain over
// that window. A match is taken when its 3-byte token is shorter than the
// literals it replaces, with one step of lazy evaluation.
#include "resource/cpx_pack.h"

#include <algorithm>
#include <array>

namespace r72 {

namespace {

// A back-reference stores its distance in one byte, so a match may start at most 255 positions
// back.
constexpr size_t max_distance = 255;
constexpr size_t min_match = 3;
// The token's length byte holds the length minus 3, so 0 to 255 gives 3 to 258.
constexpr size_t max_match = 258;
// Bounds how many earlier positions one lookup compares.
constexpr int chain_depth = 48;
constexpr int hash_bits = 15;

struct Match {
    size_t length = 0;
    size_t distance = 0;
};

// head_ keeps the newest inserted position for each hash bucket and prev_ links each position to
// the previous one in its bucket, with -1 ending a chain. Positions must be inserted in increasing
// order.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const uint8_t> data) : data_(data), prev_(data.size(), -1) { head_.fill(-1); }

    // Adds position `at` to the chains (positions are added in order).
    void insert(size_t at)
    {
        // The hash reads three bytes, and a shorter tail cannot start a 3-byte match anyway.
        if (at + min_match > data_.size()) return;
        const uint32_t h = hash(at);
        // Chains run newest to oldest, so longest meets candidates in increasing distance.
        prev_[at] = head_[h];
        head_[h] = static_cast<int64_t>(at);
    }

    // The longest match for `at` among earlier inserted positions.
    Match longest(size_t at) const
    {
        Match best;
        if (at + min_match > data_.size()) return best;
        const size_t limit = std::min(max_match, data_.size() - at);
        int64_t candidate = head_[hash(at)];
        for (int depth = 0; candidate >= 0 && depth < chain_depth; ++depth) {
            const size_t distance = at - static_cast<size_t>(candidate);
            // Later candidates in the chain are older, so all of them are farther still.
            if (distance > max_distance) break;
            const uint8_t* a = data_.data() + candidate;
            const uint8_t* b = data_.data() + at;
            // A candidate can only beat the best so far if it also matches at index best.length.
            // That index is below limit, so it stays inside the data.
            if (a[best.length] == b[best.length]) {
                size_t length = 0;
                while (length < limit && a[length] == b[length]) ++length;
                if (length > best.length) {
                    best = {length, distance};
                    // Nothing can exceed the limit, so the search ends here.
                    if (length == limit) break;
                }
            }
            candidate = prev_[candidate];
        }
        // Hash collisions can leave a best shorter than 3 bytes, which is not encodable.
        return best.length >= min_match ? best : Match{};
    }

private:
    uint32_t hash(size_t at) const
    {
        // Combines the three bytes into one value and keeps the top hash_bits bits of a
        // multiplicative hash.
        const uint32_t v = data_[at] | data_[at + 1] << 8 | data_[at + 2] << 16;
        return (v * 2654435761u) >> (32 - hash_bits);
    }

    std::span<const uint8_t> data_;
    std::array<int64_t, size_t{1} << hash_bits> head_;
    std::vector<int64_t> prev_;
};

// What the literals of data[at, at + length) would cost.
size_t literal_cost(std::span<const uint8_t> data, size_t at, size_t length, uint8_t escape)
{
    // put_literal writes an escape byte as two bytes, so each occurrence costs one extra.
    size_t cost = length;
    for (size_t i = at; i < at + length; ++i) cost += data[i] == escape;
    return cost;
}

bool worth_taking(const Match& match, std::span<const uint8_t> data, size_t at, uint8_t escape)
{
    // A token costs 3 bytes, so any match of 4 or more saves space. A 3-byte match pays only when
    // its literals contain the escape byte: "a", escape, "b" costs 4.
    return match.length > min_match || (match.length == min_match && literal_cost(data, at, 3, escape) > 3);
}

void put_literal(std::vector<uint8_t>& out, uint8_t byte, uint8_t escape)
{
    out.push_back(byte);
    // The 0 after the escape marks a literal. A back-reference's distance byte is never 0, because
    // a candidate always lies before the current position.
    if (byte == escape) out.push_back(0);
}

void put_u16(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    // Little-endian.
    out[offset] = static_cast<uint8_t>(value);
    out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    put_u16(out, offset, value & 0xFFFF);
    put_u16(out, offset + 2, value >> 16);
}

// The header of `kind` for `size` unpacked bytes and `stored_length` bytes
// of data.
std::vector<uint8_t> header(CpxKind kind, size_t size, size_t stored_length, uint8_t method, uint8_t escape)
{
    // Fields sit at fixed offsets and every other byte stays zero. Sizes are truncated to the
    // field width; cpx_pack checks the limit first.
    std::vector<uint8_t> out;
    switch (kind) {
        case cpx_32b:
            out.assign(cpx_32b_header_size, 0);
            std::copy_n("32bCPX", 6, out.begin());
            put_u32(out, 8, static_cast<uint32_t>(size));
            out[16] = method;
            out[17] = escape;
            break;
        case cpx_cx:
            out.assign(cpx_cx_header_size, 0);
            out[0] = 'C';
            out[1] = 'X';
            put_u16(out, 4, static_cast<uint32_t>(size));
            put_u16(out, 6, static_cast<uint32_t>(stored_length));
            out[8] = method;
            out[9] = escape;
            break;
        case cpx_one_pass:
            out.assign(cpx_one_pass_header_size, 0);
            std::copy_n("CPX One-Pass SD     ", 20, out.begin());
            put_u16(out, 24, static_cast<uint32_t>(size));
            out[28] = method;
            out[29] = escape;
            break;
        case cpx_none:
            break;
    }
    return out;
}

const char* kind_name(CpxKind kind)
{
    // Callers reject cpx_none first, so the last branch is the 32bCPX case.
    return kind == cpx_cx ? "a CX chunk" : kind == cpx_one_pass ? "a One-Pass container" : "a 32bCPX container";
}

}  // namespace

uint8_t cpx_choose_escape(std::span<const uint8_t> data)
{
    std::array<size_t, 256> counts{};
    for (const uint8_t byte : data) ++counts[byte];
    // min_element returns the first minimum, so ties pick the lowest value, and empty data gives
    // 0.
    return static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

std::vector<uint8_t> cpx_compress(std::span<const uint8_t> data, uint8_t escape)
{
    std::vector<uint8_t> out;
    out.reserve(data.size() / 2 + 16);
    MatchFinder finder(data);
    size_t at = 0;
    while (at < data.size()) {
        // Looked up before at is inserted, so a position never matches itself.
        const Match match = finder.longest(at);
        finder.insert(at);
        const bool take = worth_taking(match, data, at, escape);
        // A 258-byte match cannot be beaten, and at + 1 must exist. For example, a 3-byte match at
        // at followed by a 5-byte match at at + 1 emits one literal, and the next pass takes the
        // 5-byte match.
        if (take && match.length < max_match && at + 1 < data.size()) {
            // Lazy step: a clearly longer match one byte later wins.
            const Match next = finder.longest(at + 1);
            if (next.length > match.length + 1) {
                put_literal(out, data[at], escape);
                ++at;
                continue;
            }
        }
        if (!take) {
            put_literal(out, data[at], escape);
            ++at;
            continue;
        }
        // The token is the escape byte, the distance (1 to 255) and the length minus 3.
        out.insert(out.end(),
                   {escape, static_cast<uint8_t>(match.distance), static_cast<uint8_t>(match.length - min_match)});
        // Positions inside the match are inserted so later matches can point into them; at itself
        // was already inserted.
        for (size_t i = at + 1; i < at + match.length; ++i) finder.insert(i);
        at += match.length;
    }
    return out;
}

bool cpx_pack(std::span<const uint8_t> data, CpxKind kind, bool stored, std::vector<uint8_t>& out, std::string& error)
{
    if (kind == cpx_none) {
        error = "no container kind given";
        return false;
    }
    // Only 32bCPX has a 32-bit size field; the others have 16-bit fields.
    const size_t limit = kind == cpx_32b ? size_t{0xFFFFFFFF} : cpx_small_limit;
    if (data.size() > limit) {
        error = std::string(kind_name(kind)) + " holds at most " + std::to_string(limit) + " bytes; the input has " +
                std::to_string(data.size());
        return false;
    }
    uint8_t escape = 0;
    std::vector<uint8_t> packed;
    if (!stored) {
        escape = cpx_choose_escape(data);
        packed = cpx_compress(data, escape);
        // A stream that does not shrink is dropped. The header then carries method 0 but still the
        // chosen escape byte.
        stored = packed.size() >= data.size() || (kind == cpx_cx && packed.size() > cpx_small_limit);
    }
    const std::span<const uint8_t> body = stored ? data : std::span<const uint8_t>(packed);
    // The body length is written only by the CX header, as its stored length.
    out = header(kind, data.size(), body.size(), stored ? 0 : 1, escape);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

std::vector<uint8_t> cpx_pack_chunks(std::span<const uint8_t> data, size_t chunk_size)
{
    // The lower bound keeps the loop advancing, and the upper bound keeps each chunk within a CX
    // size field. With the default, 150000 bytes become chunks of 65535, 65535 and 18930.
    chunk_size = std::clamp<size_t>(chunk_size, 1, cpx_small_limit);
    std::vector<uint8_t> out;
    std::string error;
    for (size_t at = 0; at < data.size(); at += chunk_size) {
        std::vector<uint8_t> chunk;
        // With kind cpx_cx and the chunk within the limit, the size check in cpx_pack passes.
        cpx_pack(data.subspan(at, std::min(chunk_size, data.size() - at)), cpx_cx, false, chunk, error);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace r72
