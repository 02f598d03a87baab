// The code generator's buffer: the code area being written, the function
// table, named labels and the jump operands waiting for their targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/bytecode.h"
#include "engine/script_file.h"
#include "tools/script_lexer.h"

namespace r72::script {

class Assembler {
public:
    CodeWriter& out() { return out_; }
    size_t here() const { return out_.size(); }

    void begin_function(const std::string& name, SourcePosition position);

    // A 4-byte target operand whose value is filled in later.
    size_t placeholder();
    // Sets the placeholder at `at` to the current position.
    void patch_here(size_t at);
    void patch(size_t at, size_t target);

    void define_label(const std::string& name, SourcePosition position);
    // Writes a target operand naming a label, resolved by finish().
    void label_operand(const std::string& name, SourcePosition position);

    // Whether the last thing written is a statement after which control
    // never runs on, and nothing jumps past it (a function body then needs
    // no return of its own).
    bool control_ends() const { return control_ends_; }
    void set_control_ends(bool value) { control_ends_ = value; }

    ScriptFile finish();

private:
    struct Fixup {
        size_t at;
        std::string label;
        SourcePosition position;
    };
    CodeWriter out_;
    std::vector<ScriptFunction> functions_;
    std::map<std::string, size_t> labels_;
    std::vector<Fixup> fixups_;
    bool control_ends_ = false;
};

}  // namespace r72::script
