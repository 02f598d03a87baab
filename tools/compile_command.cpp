/*
 * Runs the compile command. It parses the arguments, reads the source from a file or from standard
 * input, compiles it with script::compile_script and serialises the result with script_file_write.
 * If --pack is given, it wraps the bytes in a compressed container with cpx_pack, then writes them
 * to a file or to standard output. It returns 0 on success, 2 for a bad command line and 1 for any
 * read, compile, pack or write failure.
 */
#include "tools/compile_command.h"

#include <cstdio>
#include <stdexcept>

#include "resource/cpx_pack.h"
#include "tools/script_compiler.h"
#include "tools/tool_command.h"
#include "tools/tool_files.h"

namespace r72::tool {

namespace {

// The container kind named by --pack, or cpx_none for a bad name.
CpxKind pack_kind(const std::string& name)
{
    // Any other name, "cx" included, gives cpx_none, which the caller reports as a bad --pack
    // value.
    if (name == "32b") return cpx_32b;
    if (name == "onepass") return cpx_one_pass;
    return cpx_none;
}

std::vector<uint8_t> read_standard_input()
{
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    // fread returns 0 both at end of file and on an error, so the loop ends either way and ferror
    // tells the two apart.
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, stdin))
        data.insert(data.end(), buffer, buffer + got);
    if (std::ferror(stdin))
        throw std::runtime_error("standard input cannot be read");
    return data;
}

}  // namespace

int compile_command(const std::vector<std::string>& args)
{
    std::string source_path, output_path;
    CpxKind pack = cpx_none;
    // Options may come before or after the source. A -o or --pack with nothing after it, any other
    // dash option, or a second source all land in the usage branch.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output_path = args[++i];
        else if (args[i] == "--pack" && i + 1 < args.size()) {
            pack = pack_kind(args[++i]);
            if (pack == cpx_none) {
                std::fprintf(stderr, "r72tool compile: --pack takes 32b or onepass, not '%s'\n", args[i].c_str());
                return 2;
            }
        }
        else if (source_path.empty() && (args[i] == "-" || !args[i].starts_with("-")))
            source_path = args[i];
        else {
            std::fputs(kCompileUsage, stderr);
            return 2;
        }
    }
    if (source_path.empty()) {
        std::fputs(kCompileUsage, stderr);
        return 2;
    }
    const bool piped = source_path == "-";
    if (output_path.empty())
        output_path = piped ? "-" : std::filesystem::path(source_path).replace_extension("hgo").string();
    try {
        const auto source = piped ? read_standard_input() : read_whole_file(source_path);
        const ScriptFile file =
            script::compile_script(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
        auto bytes = script_file_write(file);
        if (pack != cpx_none) {
            std::vector<uint8_t> packed;
            std::string error;
            // false asks for compressed rather than stored data; a failure comes back in error and
            // is rethrown so the single catch below prints it.
            if (!cpx_pack(bytes, pack, false, packed, error))
                throw std::runtime_error(error);
            bytes = std::move(packed);
        }
        // Standard output counts as written only if the whole buffer went out and the flush
        // succeeded; otherwise the status is 1 with no message.
        if (output_path == "-")
            return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0 ? 0 : 1;
        write_whole_file(output_path, bytes.data(), bytes.size());
        return 0;
    } catch (const script::CompileError& error) {
        std::fprintf(stderr, "%s:%d:%d: error: %s\n", source_path.c_str(), error.position().line,
                     error.position().column, error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "r72tool compile: %s\n", error.what());
    }
    return 1;
}

}  // namespace r72::tool
