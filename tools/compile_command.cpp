#include "tools/compile_command.h"

#include <cstdio>
#include <stdexcept>

#include "tools/script_compiler.h"
#include "tools/tool_command.h"
#include "tools/tool_files.h"

namespace r72::tool {

int compile_command(const std::vector<std::string>& args)
{
    std::string source_path, output_path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output_path = args[++i];
        else if (source_path.empty() && !args[i].starts_with("-"))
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
    if (output_path.empty())
        output_path = std::filesystem::path(source_path).replace_extension("hgo").string();
    try {
        const auto source = read_whole_file(source_path);
        const ScriptFile file =
            script::compile_script(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
        const auto bytes = script_file_write(file);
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
