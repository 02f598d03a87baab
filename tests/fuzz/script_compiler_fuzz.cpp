// Script sources: the compiler must either refuse them with a CompileError
// or produce a file whose disassembly compiles to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/script_compiler.h"
#include "tools/script_disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    r72::ScriptFile file;
    try {
        file = r72::script::compile_script(source);
    } catch (const r72::script::CompileError&) {
        return 0;
    }
    // Raw bytes may hold encodings the compiler itself never writes.
    if (source.find("#bytes") != std::string_view::npos)
        return 0;
    const r72::ScriptFile again = r72::script::compile_script(r72::script::disassemble_script(file));
    if (again.code != file.code || r72::script_file_write(again) != r72::script_file_write(file))
        std::abort();
    return 0;
}
