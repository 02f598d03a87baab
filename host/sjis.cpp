#include "host/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace r72 {

namespace {

// One conversion with iconv. Unconvertible or broken input bytes are
// replaced by '?' (one per skipped input byte) so that a message always
// shows.
std::string convert(const char* to, const char* from, std::string_view input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(input);

    std::string output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char* out = output.data();
    size_t out_left = output.size();

    while (in_left > 0) {
        size_t done = iconv(cd, &in, &in_left, &out, &out_left);
        if (done != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            size_t used = output.size() - out_left;
            output.resize(output.size() * 2);
            out = output.data() + used;
            out_left = output.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: skip one byte of input, emit '?'.
        ++in;
        --in_left;
        if (out_left == 0) {
            size_t used = output.size();
            output.resize(output.size() * 2);
            out = output.data() + used;
            out_left = output.size() - used;
        }
        *out++ = '?';
        --out_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(output.size() - out_left);
    iconv_close(cd);
    return output;
}

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis); }

std::string utf8_to_sjis(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }

}  // namespace r72
