// Statement handlers of the script engine itself, outside the interpreter
// loop: clearing variables, arrays, message boxes, the callback message,
// the text tag table, and the codes accepted and ignored.
#pragma once

#include <string>
#include <vector>

namespace r72 {

// Installs the handlers into the statement table.
void engine_statements_install();

// The tag table set by code 0x1029, consulted by the message layout.
constexpr int text_tag_capacity = 99;
constexpr size_t text_tag_max = 15;
struct TextTags {
    std::string replace_callback;  // empty: no table
    std::string after_callback;
    std::vector<std::string> words;
};
const TextTags& text_tags();

// Hooks of code 0x1003: store the hero's names in the configuration
// record and write the configuration file.
void set_clear_all_hook(void (*hook)());

}  // namespace r72
