// Compiled script files from outside: the layout check, then the
// disassembler over whatever the layout lets through.
#include <cstdint>

#include "engine/script_file.h"
#include "tools/script_disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const r72::ScriptFile file = r72::script_file_read({data, size});
        (void)r72::script::disassemble_script(file);
    } catch (const r72::ScriptFileError&) {
    }
    return 0;
}
