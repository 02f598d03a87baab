// Save files, configuration files and read-data files from arbitrary
// bytes: each as it is, and laid over a block of the file's full size so
// that short seeds reach past the size checks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_state.h"
#include "save/read_data.h"
#include "save/save_files.h"
#include "save/system_config.h"

namespace {

std::string laid_over(std::string_view data, size_t size)
{
    std::string block(size, '\0');
    std::copy_n(data.begin(), std::min(size, data.size()), block.begin());
    return block;
}

void check_save(std::string_view bytes)
{
    auto state = std::make_unique<r72::GameState>();
    if (!r72::save_file_parse(bytes, *state))
        return;
    if (std::memcmp(state->magic, r72::game_state_magic, sizeof state->magic) != 0)
        std::abort();
}

void check_config(std::string_view bytes)
{
    auto record = std::make_unique<r72::ConfigRecord>();
    if (r72::config_parse(bytes, *record) && r72::config_bytes(*record).size() != sizeof(r72::ConfigRecord))
        std::abort();
}

void check_read_data(std::string_view bytes)
{
    std::vector<uint8_t> block;
    if (!r72::read_data_parse(bytes, block))
        return;
    int32_t total = 0;
    std::memcpy(&total, block.data() + r72::read_data_header_size - 4, 4);
    if (block.size() != r72::read_data_header_size + size_t(total))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_save(bytes);
    check_save(laid_over(bytes, sizeof(r72::GameState)));
    check_config(bytes);
    check_config(laid_over(bytes, sizeof(r72::ConfigRecord)));
    check_read_data(bytes);
    // The read data's bit area follows its header: lay the input over a
    // header and a small bit area.
    check_read_data(laid_over(bytes, r72::read_data_header_size + 64));
    return 0;
}
