#include "host/sjis.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>

namespace r72 {

namespace {

// One iconv descriptor per direction, opened on first use and kept: the
// texts converted here are short and many. The engine converts on its main
// thread; a descriptor holds conversion state, so each thread gets its own.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Unconvertible or broken input bytes are replaced by '?' (one per
    // skipped input byte) so that a message always shows.
    std::string convert(std::string_view input)
    {
        if (!valid())
            return std::string(input);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        size_t in_left = input.size();
        char* out = output.data();
        size_t out_left = output.size();

        auto grow = [&] {
            const size_t used = output.size() - out_left;
            output.resize(output.size() * 2);
            out = output.data() + used;
            out_left = output.size() - used;
        };
        while (in_left > 0) {
            const size_t done = iconv(cd_, &in, &in_left, &out, &out_left);
            if (done != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                grow();
                continue;
            }
            // EILSEQ or EINVAL: skip one byte of input, emit '?'.
            ++in;
            --in_left;
            if (out_left == 0)
                grow();
            *out++ = '?';
            --out_left;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        output.resize(output.size() - out_left);
        return output;
    }

private:
    iconv_t cd_;
};

Converter& to_utf8()
{
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& from_utf8()
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

bool is_lead(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// One Shift-JIS code (one or two bytes) to UTF-32; 0 where CP932 has none.
class CodePointConverter {
public:
    CodePointConverter() : cd_(iconv_open("UTF-32LE", "CP932")) {}
    ~CodePointConverter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    CodePointConverter(const CodePointConverter&) = delete;
    CodePointConverter& operator=(const CodePointConverter&) = delete;

    char32_t convert(const char* bytes, size_t length)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return 0;
        char* in = const_cast<char*>(bytes);
        size_t in_left = length;
        unsigned char out_bytes[8] = {};
        char* out = reinterpret_cast<char*>(out_bytes);
        size_t out_left = sizeof out_bytes;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
            out_left != sizeof out_bytes - 4)
            return 0;
        return char32_t(out_bytes[0] | out_bytes[1] << 8 | out_bytes[2] << 16 | out_bytes[3] << 24);
    }

private:
    iconv_t cd_;
};

char32_t convert_code(uint16_t code)
{
    thread_local CodePointConverter converter;
    if (code < 0x100) {
        if (is_lead(code))
            return 0;
        const char single = static_cast<char>(code);
        return converter.convert(&single, 1);
    }
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (!is_lead(lead) || trail < 0x40 || trail > 0xFC)
        return 0;
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return converter.convert(pair, 2);
}

// Each code converted on its first use: a game shows a few hundred of the
// 11,500 codes, and converting them all up front cost 8.9M instructions.
// Threads racing on one entry store the same value.

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) { return to_utf8().convert(sjis); }

std::string utf8_to_sjis(std::string_view utf8) { return from_utf8().convert(utf8); }

char32_t sjis_code_point(uint16_t code)
{
    // Each entry holds its code point + 1; 0 until converted.
    static std::array<std::atomic<uint32_t>, 65536> table{};
    uint32_t known = table[code].load(std::memory_order_relaxed);
    if (known == 0) {
        known = uint32_t(convert_code(code)) + 1;
        table[code].store(known, std::memory_order_relaxed);
    }
    return char32_t(known - 1);
}

}  // namespace r72
