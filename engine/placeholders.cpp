#include "engine/placeholders.h"

#include <limits>
#include <span>
#include <utility>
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

// The subsystem a code belongs to, for the report of a code that is not
// built yet: first the rows below, then the code's group.
struct OwnerRange {
    uint16_t first, last;
    const char* owner;
};

// clang-format off
constexpr OwnerRange kStatementOwners[] = {
    {0x102A, 0x102B, "host"},    // video capture
    {0x131D, 0x131E, "host"},    // wallpaper
    {0x1323, 0x1323, "host"},
    {0x132E, 0x1331, "host"},    // movies
    {0x131A, 0x131A, "menu"},
    {0x1332, 0x1335, "menu"},
    {0x1302, 0x1304, "engine"},  // waits
    {0x1328, 0x1328, "engine"},
};
constexpr OwnerRange kValueOwners[] = {
    {0x1004, 0x1004, "save"},
    {0x1008, 0x100A, "audio"},
    {0x100B, 0x100B, "menu"},
    {0x100C, 0x100E, "save"},
    {0x1018, 0x1018, "resource"},
    {0x101F, 0x101F, "graphics"},
    {0x1120, 0x1120, "save"},
    {0x1211, 0x1219, "text"},
    {0x130F, 0x1310, "audio"},
    {0x132D, 0x132D, "audio"},
    {0x1314, 0x1327, "resource"},  // external programs
    {0x131B, 0x131B, "engine"},
    {0x202E, 0x202F, "save"},
};
constexpr std::pair<uint8_t, const char*> kGroupOwners[] = {
    {0x01, "engine"}, {0x03, "text"},     {0x04, "menu"},   {0x10, "engine"}, {0x11, "engine"},
    {0x12, "text"},   {0x13, "audio"},    {0x14, "save"},   {0x15, "graphics"}, {0x16, "sprite"},
    {0x20, "graphics"}, {0x21, "engine"},
};
// clang-format on

const char* code_owner(uint16_t code, std::span<const OwnerRange> ranges)
{
    for (const OwnerRange& range : ranges)
        if (code >= range.first && code <= range.last)
            return range.owner;
    for (const auto& [group, owner] : kGroupOwners)
        if (code >> 8 == group)
            return owner;
    return "engine";
}

// One line in debug mode: the operation, its code and the subsystem that
// will provide it.
void report_not_available(const CodeInfo& info, std::span<const OwnerRange> owners)
{
    script_error_reportf("%s : この機能はまだ使えません (0x%04X, %s)", std::string(info.name).c_str(), info.code,
                         code_owner(info.code, owners));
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
        script_bad_code(code, "メイン");
        return;
    }
    if (!reads_nothing_as_statement(code))
        read_operands(info->shape);
    report_not_available(*info, kStatementOwners);
}

int32_t value_not_available(uint16_t code)
{
    const CodeInfo* info = find_value(code);
    if (!info)
        return 0;
    read_operands(info->shape);
    report_not_available(*info, kValueOwners);
    return 0;
}

}  // namespace r72
