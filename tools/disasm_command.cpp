/*
 * Runs the disasm command. It reads a compiled script file and first unpacks it if cpx_detect
 * finds a container. It then parses it with script_file_read and writes the text from
 * script::disassemble_script to standard output or to the -o file. Every read, unpack, parse or
 * write failure arrives as an exception and is printed with the input path, giving status 1; a bad
 * command line gives 2.
 */
#include "tools/disasm_command.h"

#include <cstdio>
#include <stdexcept>

#include "resource/cpx.h"
#include "tools/script_disassembler.h"
#include "tools/tool_files.h"

namespace r72::tool {

namespace {

// The script file inside a container, or the bytes as they are.
std::vector<uint8_t> unpacked(std::vector<uint8_t> bytes)
{
    // Plain bytes pass through unchanged. A container has its claimed size checked before the
    // output buffer is allocated to that size.
    if (cpx_detect(bytes) == cpx_none)
        return bytes;
    if (!cpx_size_plausible(bytes))
        throw std::runtime_error("the container's size does not fit its data");
    std::vector<uint8_t> out(cpx_unpacked_size(bytes));
    const CpxUnpackResult result = cpx_unpack_checked(out, bytes);
    if (result.error != CpxError::none)
        throw std::runtime_error(std::string("the container is damaged: ") + cpx_error_text(result.error));
    return out;
}

}  // namespace

int disasm_command(const std::vector<std::string>& args)
{
    std::string input_path, output_path;
    // Unlike compile, "-" is not accepted as input: every dash argument other than -o prints the
    // usage.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output_path = args[++i];
        else if (input_path.empty() && !args[i].starts_with("-"))
            input_path = args[i];
        else {
            std::fputs(kDisasmUsage, stderr);
            return 2;
        }
    }
    if (input_path.empty()) {
        std::fputs(kDisasmUsage, stderr);
        return 2;
    }
    try {
        const auto bytes = unpacked(read_whole_file(input_path));
        const std::string text = script::disassemble_script(script_file_read(bytes));
        if (output_path.empty())
            std::fwrite(text.data(), 1, text.size(), stdout);
        else
            write_whole_file(output_path, text.data(), text.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "r72tool disasm: %s: %s\n", input_path.c_str(), error.what());
    }
    return 1;
}

}  // namespace r72::tool
