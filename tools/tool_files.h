// File helpers shared by the r72tool subcommands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace r72::tool {

// Whole file; throws std::runtime_error naming the file when it cannot be read.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& path);

// Writes through a temporary file beside the target and renames it into
// place, so that a failure leaves no half-written file. Throws
// std::runtime_error naming the file.
void write_whole_file(const std::filesystem::path& path, const void* data, size_t size);

// The same for callers that report errors themselves: false with `error`
// set instead of throwing.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& data, std::string& error);
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& data, std::string& error);

}  // namespace r72::tool
