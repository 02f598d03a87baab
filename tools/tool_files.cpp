/*
 * Reads and writes whole binary files in two forms: one throws std::runtime_error, the other
 * returns false and puts the message in an error string. The string forms wrap the path forms and
 * catch their exceptions. A write goes to a sibling file and is renamed over the target only after
 * the write succeeds.
 */
#include "tools/tool_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace r72::tool {

std::vector<uint8_t> read_whole_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path.string() + ": cannot open the file");
    // Reads bytes until end of file, so an empty file yields an empty vector; reaching the end
    // sets only eof, never bad.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), {});
    if (file.bad())
        throw std::runtime_error(path.string() + ": cannot read the file");
    return data;
}

void write_whole_file(const std::filesystem::path& path, const void* data, size_t size)
{
    std::filesystem::path temporary = path;
    // For example, "out.bin" becomes "out.bin.tmp", and an existing file of that name is
    // truncated.
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error(path.string() + ": cannot write the file");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // Reuses the error code so that a failed cleanup is ignored and the write error is still
        // thrown.
        std::filesystem::remove(temporary, error);
        throw std::runtime_error(path.string() + ": cannot write the file");
    }
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    try {
        data = read_whole_file(std::filesystem::path(path));
        return true;
    } catch (const std::runtime_error& failure) {
        // Keeps the message, which begins with the path.
        error = failure.what();
        return false;
    }
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    try {
        write_whole_file(std::filesystem::path(path), data.data(), data.size());
        return true;
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace r72::tool
