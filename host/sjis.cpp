#include "host/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <vector>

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

// Every Shift-JIS code converted once to UTF-32.
std::vector<char32_t> make_code_point_table()
{
    std::vector<char32_t> table(65536, 0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    auto convert = [&](const char* bytes, size_t length) -> char32_t {
        char* in = const_cast<char*>(bytes);
        size_t in_left = length;
        unsigned char out_bytes[8] = {};
        char* out = reinterpret_cast<char*>(out_bytes);
        size_t out_left = sizeof out_bytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
            out_left != sizeof out_bytes - 4)
            return 0;
        return char32_t(out_bytes[0] | out_bytes[1] << 8 | out_bytes[2] << 16 | out_bytes[3] << 24);
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (is_lead(byte))
            continue;
        const char single = static_cast<char>(byte);
        table[byte] = convert(&single, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead(lead))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            table[lead << 8 | trail] = convert(pair, 2);
        }
    }
    iconv_close(cd);
    return table;
}

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) { return to_utf8().convert(sjis); }

std::string utf8_to_sjis(std::string_view utf8) { return from_utf8().convert(utf8); }

char32_t sjis_code_point(uint16_t code)
{
    static const std::vector<char32_t> table = make_code_point_table();
    return table[code];
}

}  // namespace r72
