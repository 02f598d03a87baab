/*
 * Registers the value functions that scripts call to read the install level and to start external
 * programs. Each program function reads its path operands from the script with scr_get_string and
 * cuts each one to 127 bytes. It then hands them to one exec_program variant and turns that
 * starter's result into the script's 0 or 1.
 */
#include "resource/resource_codes.h"

#include <string>

#include "engine/interpreter.h"
#include "engine/value_functions.h"
#include "resource/external_programs.h"
#include "resource/standard_archives.h"

namespace r72 {

namespace {

// Path operands are read into 128-byte buffers.
std::string operand()
{
    // Cut to 127 bytes so the text and its terminator fit the buffer: a 200-byte operand keeps its
    // first 127 bytes.
    std::string text = scr_get_string();
    if (text.size() > 127)
        text.resize(127);
    return text;
}

// The scripts see 0 for a started program and 1 for a failure.
template <int (*start)(std::string_view)>
int32_t program(uint16_t)
{
    return start(operand()) ? 0 : 1;
}

template <int (*start)(std::string_view, std::string_view)>
int32_t program_in(uint16_t)
{
    // The folder is read into its own variable first because the order in which a call's arguments
    // are evaluated is unspecified, so reading both operands inline could swap the folder and the
    // program.
    const std::string folder = operand();
    return start(folder, operand()) ? 0 : 1;
}

int32_t install_level_value(uint16_t) { return install_level(); }

}  // namespace

void resource_codes_install()
{
    // The template argument picks the starter at compile time, so each code gets its own small
    // function and nothing is looked up when it runs.
    value_function_set(0x1018, install_level_value);
    value_function_set(0x1314, program<exec_program>);
    value_function_set(0x1315, program<exec_program_cd>);
    value_function_set(0x1316, program_in<exec_program_in>);
    value_function_set(0x1317, program_in<exec_program_cd_in>);
    value_function_set(0x1318, program<exec_program_save>);
    value_function_set(0x1319, program_in<exec_program_save_in>);
    value_function_set(0x131F, program<exec_program_wait>);
    value_function_set(0x1320, program<exec_program_cd_wait>);
    value_function_set(0x1324, program<exec_program_save_wait>);
    value_function_set(0x1325, program_in<exec_program_in_wait>);
    value_function_set(0x1326, program_in<exec_program_cd_in_wait>);
    value_function_set(0x1327, program_in<exec_program_save_in_wait>);
}

}  // namespace r72
