#include "tools/tool_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace r72::tool {

bool read_whole_file(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(file), {});
    return true;
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!file.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace r72::tool
