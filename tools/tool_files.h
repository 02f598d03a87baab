// Whole-file reading and writing for the r72tool subcommands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace r72::tool {

// False with `error` set when the file cannot be read or written.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& data, std::string& error);
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& data, std::string& error);

}  // namespace r72::tool
