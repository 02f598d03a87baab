// Container unpacking: any block, as one container and as a CX chunk
// stream; then the packer's output of the same bytes must unpack to them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resource/cpx.h"
#include "resource/cpx_pack.h"

namespace {

constexpr uint32_t largest_output = 16u << 20;

void unpack_one(std::span<const uint8_t> block)
{
    if (!r72::cpx_size_plausible(block) || r72::cpx_unpacked_size(block) > largest_output) return;
    std::vector<uint8_t> out(r72::cpx_unpacked_size(block));
    r72::cpx_unpack_checked(out, block);
}

void unpack_chunks(std::span<const uint8_t> block)
{
    std::vector<uint8_t> out(block.size() * 4);
    r72::cpx_unpack_chunks(out, block, static_cast<int32_t>(block.size()));
}

void round_trip(std::span<const uint8_t> data)
{
    std::vector<uint8_t> packed;
    std::string error;
    if (data.size() > r72::cpx_small_limit || !r72::cpx_pack(data, r72::cpx_cx, false, packed, error)) return;
    std::vector<uint8_t> out(data.size());
    if (r72::cpx_unpack_checked(out, packed).error != r72::CpxError::none ||
        !std::equal(out.begin(), out.end(), data.begin(), data.end()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> block(data, size);
    unpack_one(block);
    unpack_chunks(block);
    round_trip(block);
    return 0;
}
