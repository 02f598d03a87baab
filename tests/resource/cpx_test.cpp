/*
 * Tests the CPX containers (32bCPX, CX and One-Pass): detection by magic, reading the unpacked
 * size, the escape-token decoder, the packer and chains of CX chunks. Helpers build CX chunks and
 * 32bCPX blocks by hand, so that token streams can be checked byte for byte. The pack and unpack
 * helpers wrap the library calls in gtest checks. A plain byte-at-a-time decoder serves as the
 * reference that the library decoder must match on random streams, errors included. Several tests
 * watch the bytes just past the destination, or expect zeros after a failure, so they check bounds
 * as well as content.
 */
#include "resource/cpx.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "resource/cpx_pack.h"

using namespace r72;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters of a string into a byte vector, one byte per char, with no terminator.
Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A CX chunk around a hand-written token stream.
Bytes cx_chunk(uint16_t size, uint8_t method, uint8_t escape, const Bytes& data)
{
    // The stored length is the token stream's length cut to 16 bits. The header is the magic "CX",
    // two zero bytes, then the unpacked size and the stored length as little-endian 16-bit values,
    // then the method and the escape byte: ten bytes before the data. For example, a size of 259
    // is written as 0x03, 0x01.
    const auto stored = static_cast<uint16_t>(data.size());
    Bytes out = {'C',
                 'X',
                 0,
                 0,
                 static_cast<uint8_t>(size),
                 static_cast<uint8_t>(size >> 8),
                 static_cast<uint8_t>(stored),
                 static_cast<uint8_t>(stored >> 8),
                 method,
                 escape};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes unpack(const Bytes& block, CpxError expected = CpxError::none)
{
    // The output is sized from the header and filled with 0xCC, so any byte the decoder leaves
    // unwritten shows up in the comparison. The reported size is expected to equal the whole
    // output even when an error is expected.
    Bytes out(cpx_unpacked_size(block), 0xCC);
    const CpxUnpackResult result = cpx_unpack_checked(out, block);
    EXPECT_EQ(result.error, expected) << cpx_error_text(result.error);
    EXPECT_EQ(result.size, out.size());
    return out;
}

// With stored set, the data are packed without compression (method 0 in the tests below). A failed
// pack is reported with the packer's error text.
Bytes pack(const Bytes& data, CpxKind kind, bool stored = false)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(cpx_pack(data, kind, stored, out, error)) << error;
    return out;
}

// Data shaped like the games' files: picture rows with runs and gradients,
// and script text.
Bytes picture_like(size_t size)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>((i % 640) < 320 ? 0x20 : (i / 640 + (i % 640) / 8) & 0xFF);
    return out;
}

Bytes script_like(size_t size)
{
    // Repeats one line with the counter n % 97 and CRLF appended, then cuts the text to exactly
    // size bytes.
    const std::string line = "\x81\x75message\x81\x76 $cb_pause 0x0301 SCENE_01 goto label_";
    Bytes out;
    for (size_t n = 0; out.size() < size; ++n) {
        const std::string text = line + std::to_string(n % 97) + "\r\n";
        out.insert(out.end(), text.begin(), text.end());
    }
    out.resize(size);
    return out;
}

Bytes random_bytes(size_t size, unsigned seed)
{
    // The generator is seeded, so each seed gives the same bytes on every run. Each byte is the
    // low 8 bits of one 32-bit draw.
    std::mt19937 generator(seed);
    Bytes out(size);
    for (uint8_t& byte : out) byte = static_cast<uint8_t>(generator());
    return out;
}

}  // namespace

TEST(CpxDetect, MagicsAndTheirOrder)
{
    Bytes b32 = pack(bytes("abc"), cpx_32b, true);
    Bytes cx = pack(bytes("abc"), cpx_cx, true);
    Bytes one = pack(bytes("abc"), cpx_one_pass, true);
    // Index 7 is the second of the two pad bytes after the six-byte "32bCPX" magic. Index 19 is a
    // byte the case label calls the One-Pass signature's trailing blanks, and zeroing it must make
    // detection fail.
    Bytes b32_bad_pad = b32;
    b32_bad_pad[7] = 1;
    Bytes one_no_blanks = one;
    one_no_blanks[19] = 0;
    const struct {
        const char* what;
        Bytes block;
        CpxKind kind;
        uint32_t size;
    } cases[] = {
        {"32bCPX", b32, cpx_32b, 3},
        {"CX", cx, cpx_cx, 3},
        {"One-Pass", one, cpx_one_pass, 3},
        {"32bCPX with a non-zero pad", b32_bad_pad, cpx_none, 0},
        {"One-Pass signature without its trailing blanks", one_no_blanks, cpx_none, 0},
        {"plain text", bytes("CX is not enough here"), cpx_none, 0},
        {"header cut short", Bytes(b32.begin(), b32.begin() + 10), cpx_none, 0},
        {"empty", {}, cpx_none, 0},
    };
    // Every undetected block must also report an unpacked size of 0. This includes the first ten
    // bytes of a 32bCPX block, which are too short for its header.
    for (const auto& c : cases) {
        EXPECT_EQ(cpx_detect(c.block), c.kind) << c.what;
        EXPECT_EQ(cpx_unpacked_size(c.block), c.size) << c.what;
    }
}

TEST(CpxDetect, A32bBlockWithABadPadIsStillTestedForTheOthers)
{
    // Bytes 6-7 of "32bCPX" non-zero: not 32bCPX, and not the other kinds.
    Bytes block = bytes("32bCPX\x01\x00................................");
    EXPECT_EQ(cpx_detect(block), cpx_none);
    Bytes none(40, 0);
    // On an undetected block, cpx_unpack returns 0 and leaves the destination untouched.
    EXPECT_EQ(cpx_unpack(none, block), 0u);
    EXPECT_EQ(none, Bytes(40, 0));
}

TEST(CpxUnpack, TokenStreams)
{
    const uint8_t esc = 0xF0;
    const struct {
        const char* what;
        Bytes chunk;
        Bytes expected;
    } cases[] = {
        {"stored data come back unchanged", cx_chunk(4, 0, esc, {1, esc, 3, 4}), {1, esc, 3, 4}},
        {"literals", cx_chunk(3, 1, esc, {'a', 'b', 'c'}), bytes("abc")},
        {"escape, 0 is one escape byte", cx_chunk(3, 1, esc, {'a', esc, 0, 'b'}), {'a', esc, 'b'}},
        {"distance 1 repeats the last byte", cx_chunk(4, 1, esc, {'x', esc, 1, 0}), bytes("xxxx")},
        {"distance below the length repeats a pattern", cx_chunk(8, 1, esc, {'a', 'b', esc, 2, 3}), bytes("abababab")},
        {"a copy past the size is cut at the size", cx_chunk(5, 1, esc, {'a', 'b', esc, 2, 200}), bytes("ababa")},
        {"the output size ends the stream, not the data", cx_chunk(2, 1, esc, {'a', 'b', 'c', 'd'}), bytes("ab")},
    };
    // The cut copy traces as follows: "ab", then distance 2 with length 200 + 3, gives "ababa…"
    // stopped at the size of 5.
    for (const auto& c : cases) EXPECT_EQ(unpack(c.chunk), c.expected) << c.what;

    // A 'z', then a copy of 0xFF + 3 = 258 bytes from distance 1, gives 1 + 258 = 259 bytes.
    Bytes long_copy = cx_chunk(259, 1, esc, {'z', esc, 1, 0xFF});
    EXPECT_EQ(unpack(long_copy), Bytes(259, 'z')) << "escape, d, 0xFF copies 258 bytes";
}

TEST(CpxUnpack, PatternCopiesOfEveryShortDistance)
{
    // d literals, one copy of n + 3 bytes from d back, then literals: the
    // copy runs at the end, with a little room after it, and with room for
    // the longest copy (where tokens go unchecked).
    const uint8_t esc = 0xFF;
    for (uint8_t distance = 1; distance <= 40; ++distance) {
        for (const uint8_t n : {0, 5, 13, 29, 255}) {
            for (const size_t tail : {size_t{0}, size_t{40}, size_t{300}}) {
                Bytes tokens, expected;
                for (uint8_t i = 0; i < distance; ++i) {
                    tokens.push_back(static_cast<uint8_t>('a' + i % 26));
                    expected.push_back(tokens.back());
                }
                tokens.insert(tokens.end(), {esc, distance, n});
                // The expected bytes are built one at a time from distance back, so overlapping
                // copies repeat the pattern. For example, distance 2 and n 0 after "ab" append
                // "aba", giving "ababa".
                for (size_t i = 0; i < n + 3u; ++i) expected.push_back(expected[expected.size() - distance]);
                for (size_t i = 0; i < tail; ++i) {
                    // i % 255 runs from 0 to 254, so a tail byte is never 0xFF and never starts a
                    // token.
                    tokens.push_back(static_cast<uint8_t>(i % esc));  // never the escape
                    expected.push_back(tokens.back());
                }
                // A 32bCPX block is the magic, two zero pad bytes, the 32-bit little-endian size
                // at bytes 8-11, four zero bytes, then method 1 and the escape at bytes 16-17,
                // followed by the tokens.
                Bytes block = {'3', '2', 'b', 'C', 'P', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, esc};
                const auto size = static_cast<uint32_t>(expected.size());
                for (int b = 0; b < 4; ++b) block[8 + b] = static_cast<uint8_t>(size >> (8 * b));
                block.insert(block.end(), tokens.begin(), tokens.end());
                ASSERT_EQ(unpack(block), expected)
                    << "distance " << int(distance) << " n " << int(n) << " tail " << tail;
            }
        }
    }
}

namespace {

// The token stream decoded one byte at a time, as the format reads.
CpxError plain_decode(Bytes& out, const Bytes& in, uint8_t escape)
{
    // at is the write position in out; from is the read position in the token stream.
    size_t at = 0, from = 0;
    // On any error, every byte from the failing write position to the end is set to 0, which is
    // what the library decoder is expected to leave.
    const auto fail = [&](CpxError error) {
        std::fill(out.begin() + static_cast<ptrdiff_t>(at), out.end(), 0);
        return error;
    };
    while (at < out.size()) {
        if (from >= in.size()) return fail(CpxError::data_ends_early);
        if (in[from] != escape) {
            out[at++] = in[from++];
            continue;
        }
        // An escape needs at least one following byte. A distance of 0 stands for one literal
        // escape byte and consumes two input bytes.
        if (from + 1 >= in.size()) return fail(CpxError::data_ends_early);
        const size_t distance = in[from + 1];
        if (distance == 0) {
            out[at++] = escape;
            from += 2;
            continue;
        }
        if (from + 2 >= in.size()) return fail(CpxError::data_ends_early);
        // A copy may not reach before the first output byte. For example, at = 1 with distance 2
        // fails here, before the length is read.
        if (at < distance) return fail(CpxError::reference_before_start);
        const size_t length = in[from + 2] + 3u;
        from += 3;
        // Copies one byte at a time, so a distance shorter than the length rereads bytes this loop
        // has just written. The copy stops at the output size even when its length runs past it.
        for (size_t i = 0; i < length && at < out.size(); ++i, ++at) out[at] = out[at - distance];
    }
    return CpxError::none;
}

}  // namespace

TEST(CpxUnpack, EqualsThePlainDecoderOnRandomTokens)
{
    // Random tokens (literals, escaped escapes, copies of every distance,
    // some reaching before the start), the stream cut anywhere and the
    // output sized anywhere around what the tokens make.
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        const uint8_t esc = static_cast<uint8_t>(random());
        Bytes tokens;
        size_t made = 0;
        while (tokens.size() < 2000) {
            // Kinds 0-3 are literals (half of all tokens), 4 is an escaped escape, 5 is a copy
            // from up to 16 back, and 6-7 are copies from up to 40 back. One copy in 60 can reach
            // up to 255 back.
            const unsigned kind = random() % 8;
            if (kind < 4) {
                uint8_t byte = static_cast<uint8_t>(random() % 4 == 0 ? random() % 4 : random());
                // Bumping the value keeps a literal from being read as the escape; a value of 255
                // wraps to 0.
                if (byte == esc) byte = static_cast<uint8_t>(byte + 1);
                tokens.push_back(byte);
                ++made;
            } else if (kind == 4) {
                tokens.insert(tokens.end(), {esc, 0});
                ++made;
            } else {
                const unsigned far = random() % 60 == 0 ? 255 : (kind == 5 ? 16 : 40);
                const auto distance = static_cast<uint8_t>(1 + random() % far);
                const auto n = static_cast<uint8_t>(random() % 3 == 0 ? random() : random() % 20);
                tokens.insert(tokens.end(), {esc, distance, n});
                // made counts the output bytes the tokens produce, with no check against the
                // start. Some copies therefore reach before it, and both decoders must agree on
                // that error.
                made += n + 3u;
            }
        }
        if (trial % 4 == 1) tokens.resize(random() % tokens.size());
        // trial % 4 picks the case. 0 gives the exact size. 1 cuts the stream at a random point. 2
        // makes the output no longer than made. 3 makes the output 50 bytes longer than the tokens
        // give, so the data run out unless an earlier error stops the decoding.
        const size_t size = trial % 4 == 2 ? random() % (made + 1) : made + (trial % 4 == 3 ? 50 : 0);

        Bytes block = {'3', '2', 'b', 'C', 'P', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, esc};
        for (int b = 0; b < 4; ++b) block[8 + b] = static_cast<uint8_t>(size >> (8 * b));
        block.insert(block.end(), tokens.begin(), tokens.end());
        // Both outputs start as 0xCC, so a byte written by one decoder but not the other shows in
        // the comparison.
        Bytes fast(size, 0xCC), plain(size, 0xCC);
        const CpxUnpackResult result = cpx_unpack_checked(fast, block);
        const CpxError plain_error = plain_decode(plain, tokens, esc);
        ASSERT_EQ(result.error, plain_error) << "trial " << trial;
        ASSERT_EQ(fast, plain) << "trial " << trial;
    }
}

TEST(CpxUnpack, LongCopiesNearTheEndStayInTheDestination)
{
    // Literals, then the longest copy, then a few literals: the copy comes
    // at every offset around the point where the decoder starts to check
    // each token, into a destination followed by bytes it must not touch.
    const uint8_t esc = 0xFF;
    for (const uint8_t distance : {3, 9, 20}) {
        for (size_t literals = 20; literals < 40; ++literals) {
            for (size_t tail = 0; tail < 24; ++tail) {
                Bytes tokens;
                for (size_t i = 0; i < literals; ++i) tokens.push_back(static_cast<uint8_t>(i));
                tokens.insert(tokens.end(), {esc, distance, 255});
                for (size_t i = 0; i < tail; ++i) tokens.push_back(static_cast<uint8_t>(100 + i));
                // 258 is the longest copy, 255 + 3.
                const size_t size = literals + 258 + tail;
                Bytes block = {'3', '2', 'b', 'C', 'P', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, esc};
                for (int b = 0; b < 4; ++b) block[8 + b] = static_cast<uint8_t>(size >> (8 * b));
                block.insert(block.end(), tokens.begin(), tokens.end());

                // The destination gets 32 extra bytes of 0xAB, and only its first size bytes are
                // passed in, so any write past the span shows in beyond.
                Bytes destination(size + 32, 0xAB), plain(size);
                ASSERT_EQ(cpx_unpack_checked(std::span(destination).first(size), block).error, CpxError::none);
                ASSERT_EQ(plain_decode(plain, tokens, esc), CpxError::none);
                const Bytes beyond(destination.begin() + static_cast<ptrdiff_t>(size), destination.end());
                ASSERT_EQ(beyond, Bytes(32, 0xAB)) << "distance " << int(distance) << " literals " << literals
                                                   << " tail " << tail;
                ASSERT_EQ(Bytes(destination.begin(), destination.begin() + static_cast<ptrdiff_t>(size)), plain);
            }
        }
    }
}

TEST(CpxUnpack, MalformedDataStayInBoundsAndLeaveZeros)
{
    const uint8_t esc = 0xF0;
    const struct {
        const char* what;
        Bytes chunk;
        CpxError error;
        Bytes expected;
    } cases[] = {
        {"reference before the start",
         cx_chunk(6, 1, esc, {'a', esc, 2, 3}),
         CpxError::reference_before_start,
         {'a', 0, 0, 0, 0, 0}},
        {"data end inside a token", cx_chunk(4, 1, esc, {'a', esc, 1}), CpxError::data_ends_early, {'a', 0, 0, 0}},
        {"data end before the size", cx_chunk(4, 1, esc, {'a', 'b'}), CpxError::data_ends_early, {'a', 'b', 0, 0}},
        {"stored data shorter than the size", cx_chunk(4, 0, esc, {'a'}), CpxError::data_ends_early, {'a', 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Exact-size copies so that ASan sees any read past the block.
        const Bytes block(c.chunk);
        // For the first case: 'a' is written, then the escape with distance 2 is met at position
        // 1, which is less than 2. It fails there, and bytes 1-5 become 0.
        EXPECT_EQ(unpack(block, c.error), c.expected) << c.what;
    }
}

TEST(CpxUnpack, NeverWritesPastTheDestination)
{
    // 1000 bytes of 'q' pack with compression into a block whose header claims 1000 bytes.
    const Bytes block = pack(Bytes(1000, 'q'), cpx_32b);
    Bytes small(10, 0);
    // A 5-byte span of a 10-byte buffer is passed in. The decoder fills those 5 bytes, reports
    // destination_too_small, and leaves bytes 5-9 at zero.
    const CpxUnpackResult result = cpx_unpack_checked(std::span(small).first(5), block);
    EXPECT_EQ(result.error, CpxError::destination_too_small);
    EXPECT_EQ(small, (Bytes{'q', 'q', 'q', 'q', 'q', 0, 0, 0, 0, 0}));
}

TEST(CpxPack, RoundTripsEveryKind)
{
    const struct {
        const char* what;
        Bytes data;
    } samples[] = {
        {"empty", {}},
        {"one byte", {7}},
        {"picture-like", picture_like(60000)},
        {"script-like", script_like(50000)},
        {"random", random_bytes(30000, 1)},
        {"every byte value",
         [] {
             Bytes all;
             for (int round = 0; round < 40; ++round)
                 for (int v = 0; v < 256; ++v) all.push_back(static_cast<uint8_t>(v));
             return all;
         }()},
    };
    // Every kind, both stored settings and every sample are tried, including empty data.
    for (const CpxKind kind : {cpx_32b, cpx_cx, cpx_one_pass}) {
        for (const bool stored : {false, true}) {
            for (const auto& sample : samples) {
                const Bytes packed = pack(sample.data, kind, stored);
                SCOPED_TRACE(std::string(sample.what) + " kind " + std::to_string(kind) + (stored ? " stored" : ""));
                EXPECT_EQ(cpx_detect(packed), kind);
                EXPECT_TRUE(cpx_size_plausible(packed));
                EXPECT_EQ(unpack(packed), sample.data);
                if (kind == cpx_cx) {
                    // For CX, the header's stored length covers exactly everything after the
                    // header.
                    EXPECT_EQ(cpx_header(packed).stored_length, packed.size() - cpx_cx_header_size);
                }
            }
        }
    }
}

TEST(CpxPack, CompressesAndPicksTheRarestEscape)
{
    const Bytes picture = picture_like(60000);
    const Bytes packed = pack(picture, cpx_32b);
    // The picture data pack with a compressing method, to less than a third of their size.
    EXPECT_NE(cpx_header(packed).method, 0);
    EXPECT_LT(packed.size(), picture.size() / 3);

    Bytes text = bytes("aaaabbbbccccdddd");
    text.push_back(0);  // zero occurs once; 1 never
    // a, b, c and d occur four times each, 0 occurs once, and 1 is the lowest value that never
    // occurs, so it is the expected escape.
    EXPECT_EQ(cpx_choose_escape(text), 1);
    // Incompressible data are stored rather than grown.
    const Bytes noise = random_bytes(5000, 2);
    // Random noise packed with stored false still comes back with method 0.
    EXPECT_EQ(cpx_header(pack(noise, cpx_one_pass)).method, 0);
}

TEST(CpxPack, SmallKindsRefuseMoreThan65535Bytes)
{
    Bytes out;
    std::string error;
    // CX and One-Pass refuse 65536 bytes, and the error text names the 65535 limit; CX's size
    // field, as cx_chunk shows, is 16 bits. 32bCPX accepts 65536 bytes.
    EXPECT_TRUE(cpx_pack(Bytes(65535, 1), cpx_cx, false, out, error));
    EXPECT_FALSE(cpx_pack(Bytes(65536, 1), cpx_cx, false, out, error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;
    EXPECT_FALSE(cpx_pack(Bytes(65536, 1), cpx_one_pass, true, out, error));
    EXPECT_TRUE(cpx_pack(Bytes(65536, 1), cpx_32b, false, out, error));
}

TEST(CpxChunks, ConsecutiveChunksUnpackContiguously)
{
    const Bytes picture = picture_like(200000);
    // The packed stream's length is passed as a signed 32-bit byte count, and the whole picture
    // must come back contiguously.
    const Bytes stream = cpx_pack_chunks(picture);
    Bytes out(picture.size());
    const CpxUnpackResult result = cpx_unpack_chunks(out, stream, static_cast<int32_t>(stream.size()));
    EXPECT_EQ(result.error, CpxError::none);
    EXPECT_EQ(result.size, picture.size());
    EXPECT_EQ(out, picture);
}

TEST(CpxChunks, TheNextChunkStartsAfterTheStoredLength)
{
    // The first chunk's stored length covers two bytes the decoder never
    // reads; the next chunk starts after them all the same.
    Bytes first = cx_chunk(2, 1, 0xF0, {'a', 'b', 'J', 'J'});
    const Bytes second = cx_chunk(2, 0, 0, {'c', 'd'});
    first.insert(first.end(), second.begin(), second.end());
    Bytes out(4);
    const CpxUnpackResult result = cpx_unpack_chunks(out, first, static_cast<int32_t>(first.size()));
    EXPECT_EQ(result.error, CpxError::none);
    EXPECT_EQ(out, bytes("abcd"));
}

TEST(CpxChunks, ALengthOfZeroOrLessWritesNothing)
{
    const Bytes stream = cx_chunk(2, 0, 0, {'a', 'b'});
    // A zero or negative length gives a result size of 0 and leaves out unchanged.
    for (const int32_t length : {0, -5}) {
        Bytes out(2, 0);
        EXPECT_EQ(cpx_unpack_chunks(out, stream, length).size, 0u);
        EXPECT_EQ(out, Bytes(2, 0));
    }
}

TEST(CpxChunks, StopAtSomethingThatIsNotAChunk)
{
    Bytes stream = cx_chunk(2, 0, 0, {'a', 'b'});
    const Bytes junk = bytes("junk after the chunk");
    stream.insert(stream.end(), junk.begin(), junk.end());
    Bytes out(10, 0);
    const CpxUnpackResult result = cpx_unpack_chunks(out, stream, static_cast<int32_t>(stream.size()));
    // The junk ends the walk with not_a_container, and the first chunk's 2 bytes still count in
    // the result.
    EXPECT_EQ(result.error, CpxError::not_a_container);
    EXPECT_EQ(result.size, 2u);
}
