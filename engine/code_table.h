// The vocabulary of the bytecode: one row per statement code and one per
// value code, with the operation's name and the shape of the operands that
// follow the code in a compiled file.
//
// The interpreter's dispatcher, the compiler and the disassembler all use
// these tables. Handlers are not part of a row: the dispatcher keeps its
// own array indexed by statement_index() / value_index(), so this file
// stays free of engine state.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace r72 {

// One character of a shape string per operand, read in order.
enum class Operand : char {
    value = 'v',         // kExpressionOpen, expression items, kExpressionClose
    string = 's',        // NUL-terminated text (or the 0x01 0x20 variable form)
    integer = 'i',       // 4-byte literal
    target = 't',        // 4-byte literal holding a code position (jump target)
    byte = 'b',          // one byte
    arguments = 'L',     // kArgument value ... kArgumentsEnd
    expression = 'E',    // expression items up to kExpressionClose (statement 0x0101)
    message_control = 'M',        // a control byte, then message_control_shape(byte)
    values_to_999999 = 'T',       // values up to and including a value of -999999
    strings_to_systemofdown = 'S',  // strings up to and including "SYSTEMOFDOWN"
    strings_to_none = 'N',        // strings up to and including "[!none!]"
    cell_pairs_to_9999 = 'P',     // value pairs up to and including the pair whose first is -9999
    string_value_pairs_to_9999 = 'Q',  // (string, value) pairs up to and including a value of -9999
    values_to_9999 = 'U',         // values up to and including -9999
    values_to_9999_max12 = 'W',   // the same, at most 12 values in all
    selection_menu = 'F',  // target of the item list, preparation code, items of 0x0481, 0x0482
    graphic_menu = 'G',    // target of the item list, preparation code, items of 0x0491, 0x0492
};

struct CodeInfo {
    uint16_t code;
    std::string_view name;   // unique within its table; the name used by the script language
    std::string_view shape;  // Operand characters, in reading order ("" = no operands)
};

// All rows, sorted by code.
std::span<const CodeInfo> statement_codes();
std::span<const CodeInfo> value_codes();

// Row index of a code (an index into statement_codes() / value_codes()),
// or -1 when the code is in no row. Constant time: a dispatcher can keep a
// handler array parallel to the rows.
int statement_index(uint16_t code);
int value_index(uint16_t code);

const CodeInfo* find_statement(uint16_t code);
const CodeInfo* find_value(uint16_t code);
const CodeInfo* find_statement(std::string_view name);
const CodeInfo* find_value(std::string_view name);

// Operands of the message control selected by the byte of statement
// 0x0303 (values, strings), or nullptr for a control that takes none and is
// not known (the engine reports it and reads nothing more).
const char* message_control_shape(uint8_t control);

}  // namespace r72
