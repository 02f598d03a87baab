// The environment file read through the file layer, so that it may lie in
// the save folder, loose in the game folder, in a registered folder or in
// an archive.
#include <string>

#include "resource/environment.h"
#include "resource/file_layer.h"

namespace r72 {

void env_load()
{
    env_load_from({
        [](std::string_view name) { return file_exists(name) != 0; },
        [](std::string_view name, std::string& bytes) {
            const std::vector<uint8_t> data = file_read_whole(name);
            bytes.assign(data.begin(), data.end());
            return true;
        },
    });
}

}  // namespace r72
