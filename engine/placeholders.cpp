#include "engine/placeholders.h"

#include <limits>
#include <string>

#include "engine/bytecode.h"
#include "engine/code_table.h"
#include "engine/expression.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_error.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Codes of the menu item lists.
constexpr uint16_t kSelectionItem = 0x0481;
constexpr uint16_t kSelectionEnd = 0x0482;
constexpr uint16_t kGraphicItem = 0x0491;
constexpr uint16_t kGraphicEnd = 0x0492;

constexpr int kNoLimit = std::numeric_limits<int>::max();

void read_values_to(int32_t marker, int most)
{
    for (int count = 0; count < most && !scr_at_end(); ++count)
        if (scr_get_value() == marker)
            return;
}

void read_strings_to(std::string_view marker)
{
    while (!scr_at_end())
        if (scr_get_name() == marker)
            return;
}

// A menu's operands: the position of its item list; the preparation code
// runs in between. The stand-in goes straight to the item list and walks
// it from header to header up to the end mark, as a menu with no item
// shown does, so that execution goes on after the list.
void read_menu(uint16_t item_code)
{
    const int32_t list = scr_get_int();
    current_frame().pc = list;
    const std::string_view item_shape = find_statement(item_code)->shape;
    while (!scr_at_end()) {
        const uint16_t code = scr_get_code();
        if (code != item_code)
            return;  // the end mark, or a list the menu's owner will report
        read_operands(item_shape.substr(0, item_shape.size() - 1));
        current_frame().pc = scr_get_int();
    }
}

void read_operand(Operand kind)
{
    switch (kind) {
    case Operand::value: scr_get_value(); break;
    case Operand::string: scr_get_name(); break;
    case Operand::integer:
    case Operand::target: scr_get_int(); break;
    case Operand::byte: scr_get_byte(); break;
    case Operand::arguments: read_arguments(); break;
    case Operand::expression: expr_eval(); break;
    case Operand::message_control: {
        const char* shape = message_control_shape(scr_get_byte());
        if (shape)
            read_operands(shape);
        break;
    }
    case Operand::values_to_999999: read_values_to(kValueListEnd, kNoLimit); break;
    case Operand::values_to_9999: read_values_to(kPairListEnd, kNoLimit); break;
    case Operand::values_to_9999_max12: read_values_to(kPairListEnd, 12); break;
    case Operand::strings_to_systemofdown: read_strings_to(kStringListEnd); break;
    case Operand::strings_to_none: read_strings_to(kTagListEnd); break;
    case Operand::cell_pairs_to_9999:
        while (!scr_at_end()) {
            const int32_t cell = scr_get_value();
            scr_get_value();
            if (cell == kPairListEnd)
                break;
        }
        break;
    case Operand::string_value_pairs_to_9999:
        while (!scr_at_end()) {
            scr_get_name();
            if (scr_get_value() == kPairListEnd)
                break;
        }
        break;
    case Operand::selection_menu: read_menu(kSelectionItem); break;
    case Operand::graphic_menu: read_menu(kGraphicItem); break;
    }
}

void report_not_available(std::string_view name)
{
    script_error_reportf("%s : この機能はまだ使えません", std::string(name).c_str());
}

// Menu item headers and end marks met as statements read nothing: the
// menu's owner ends the item's block there.
bool reads_nothing_as_statement(uint16_t code)
{
    return code == kSelectionItem || code == kSelectionEnd || code == kGraphicItem || code == kGraphicEnd;
}

}  // namespace

void read_operands(std::string_view shape)
{
    for (char kind : shape)
        read_operand(Operand(kind));
}

void statement_not_available(uint16_t code)
{
    const CodeInfo* info = find_statement(code);
    if (!info) {
        script_bad_code(code, utf8_to_sjis("メイン"));
        return;
    }
    if (!reads_nothing_as_statement(code))
        read_operands(info->shape);
    report_not_available(info->name);
}

int32_t value_not_available(uint16_t code)
{
    const CodeInfo* info = find_value(code);
    if (!info)
        return 0;
    read_operands(info->shape);
    report_not_available(info->name);
    return 0;
}

}  // namespace r72
