/*
 * Builds a compiled script. Code is appended through out(), and each function records its entry at
 * the current end. A jump operand is either patched by offset once its target is known, or left as
 * a label fixup that finish() resolves after all labels exist, so a label may be used before its
 * definition. All functions share one label table for the whole file, and a new function, a label
 * or a patched jump landing at the current position clears control_ends_.
 */
#include "tools/script_assembler.h"

namespace r72::script {

namespace {

// Jump targets are stored as literal integers, so an offset above kLiteralMax cannot be encoded
// and stops compilation.
int32_t as_target(size_t offset, SourcePosition position)
{
    if (offset > static_cast<size_t>(kLiteralMax))
        throw CompileError(position, "code area is too large for a jump target");
    return static_cast<int32_t>(offset);
}

}  // namespace

void Assembler::begin_function(const std::string& name, SourcePosition position)
{
    if (name.empty() || name.size() >= kFunctionNameSize)
        throw CompileError(position, "function name must have 1 to 31 bytes");
    for (const auto& function : functions_)
        if (function.name == name)
            throw CompileError(position, "function '" + name + "' is defined twice");
    functions_.push_back({name, static_cast<uint32_t>(here())});
    control_ends_ = false;
}

size_t Assembler::placeholder()
{
    const size_t at = here();
    out_.integer(0);
    return at;
}

void Assembler::patch_here(size_t at)
{
    patch(at, here());
    control_ends_ = false;  // something jumps to this point
}

// No source position is known here, so an overflow is reported without one.
void Assembler::patch(size_t at, size_t target) { out_.patch_integer(at, as_target(target, {})); }

void Assembler::define_label(const std::string& name, SourcePosition position)
{
    if (!labels_.emplace(name, here()).second)
        throw CompileError(position, "label '" + name + "' is defined twice");
    control_ends_ = false;
}

void Assembler::label_operand(const std::string& name, SourcePosition position)
{
    fixups_.push_back({placeholder(), name, position});
}

// Must run after all code is written; a label never defined stops compilation at the position
// where it was used.
ScriptFile Assembler::finish()
{
    for (const auto& fixup : fixups_) {
        const auto found = labels_.find(fixup.label);
        if (found == labels_.end())
            throw CompileError(fixup.position, "label '" + fixup.label + "' is not defined");
        out_.patch_integer(fixup.at, as_target(found->second, fixup.position));
    }
    ScriptFile file;
    file.functions = functions_;
    file.code = out_.data();
    return file;
}

}  // namespace r72::script
