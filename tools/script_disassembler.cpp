/*
 * Turns a compiled script back into source text that compiles to the same bytes, and keeps as
 * #bytes directives whatever it cannot express. The code area is cut into one range per function
 * by entry offset. run() walks all ranges twice: the first walk only collects statement starts and
 * jump-target values, and the second prints. As a result, a label line appears, and a target
 * operand prints as a label name, only where a target lands on a printed statement. Statements are
 * decoded through the shared code tables, and expressions by replaying their postfix items on a
 * stack of text nodes.
 */
#include "tools/script_disassembler.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "engine/bytecode.h"
#include "engine/code_table.h"
#include "host/sjis.h"
#include "tools/script_compiler.h"

namespace r72::script {

namespace {

// Bytes that this walker cannot turn into the language.
struct DecodeFailure {};

// A printed expression fragment together with how tightly it binds, used to decide where
// parentheses are needed when it becomes an operand.
struct Node {
    std::string text;
    int precedence = 12;         // 12 primary, 11 postfix, 10..2 binary, 1 assignment
    bool starts_with_call = false;  // a statement would read it as a call statement
};

// The literal is what list markers and menu conditions are compared against; for example, a menu
// item whose condition is the literal 1 prints no `if`.
struct Value {
    std::string text;
    std::optional<int32_t> literal;  // set when the value is exactly one literal
};

constexpr int kPrimary = 12;
constexpr int kPostfix = 11;
constexpr int kAssignment = 1;

struct OperatorText {
    uint16_t code;
    const char* text;
    int precedence;
};

// Binary operators by code, with the precedence their text binds at; a code missing here makes the
// expression undecodable. Equality binds weaker than ordering, 6 against 7.
constexpr OperatorText kOperators[] = {
    {kOpMultiply, "*", 10},  {kOpDivide, "/", 10},    {kOpRemainder, "%", 10},  {kOpAdd, "+", 9},
    {kOpSubtract, "-", 9},   {kOpShiftRight, ">>", 8}, {kOpShiftLeft, "<<", 8}, {kOpLess, "<", 7},
    {kOpLessEqual, "<=", 7}, {kOpEqual, "==", 6},     {kOpNotEqual, "!=", 6},   {kOpGreaterEqual, ">=", 7},
    {kOpGreater, ">", 7},    {kOpLogicalAnd, "&&", 3}, {kOpLogicalOr, "||", 2}, {kOpBitAnd, "&", 5},
    {kOpBitOr, "|", 4},      {kAssign, "=", 1},       {kAssignAdd, "+=", 1},    {kAssignSubtract, "-=", 1},
    {kAssignDivide, "/=", 1}, {kAssignMultiply, "*=", 1}, {kAssignRemainder, "%=", 1}, {kAssignBitAnd, "&=", 1},
    {kAssignBitOr, "|=", 1},
};

// Shift-JIS two-byte ranges: a lead byte followed by a trail byte is taken as one character.
bool is_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail_byte(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The UTF-8 form of one Shift-JIS character when it converts back to the
// same bytes.
std::optional<std::string> exact_utf8(const std::string& character)
{
    // Rejects "?" and any result that does not give back the same bytes, so printing the UTF-8
    // form never changes the compiled string.
    std::string utf8 = sjis_to_utf8(character);
    if (utf8 == "?" || utf8_to_sjis(utf8) != character)
        return std::nullopt;
    return utf8;
}

std::string hex_byte(uint8_t c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    return buffer;
}

// A name the compiler would read as a keyword, a statement or a value function must be backquoted.
bool is_reserved(const std::string& word) { return is_keyword(word) || find_statement(word) || find_value(word); }

std::string join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

std::string pad(int indent) { return std::string(static_cast<size_t>(indent) * 4, ' '); }

class Disassembler {
public:
    // `use` may be null; when it is given, it collects each statement and value code seen in the
    // printing pass.
    Disassembler(const ScriptFile& file, CodeUse* use) : file_(file), use_(use) {}

    // The first walk fills starts_ and targets_, and its text is discarded. The second walk prints
    // with both sets complete, since a jump may target code that comes later in the file.
    std::string run()
    {
        order_functions();
        collecting_ = true;
        walk();
        collecting_ = false;
        return walk();
    }

    void note_statement(uint16_t code)
    {
        if (use_ && !collecting_)
            use_->statements.insert(code);
    }

private:
    struct Range {
        const ScriptFunction* function;
        size_t begin, end;
    };

    // The stable sort keeps table order among functions that share an entry. Each range runs to
    // the next function's entry or to the end of code, so entries 0x00 and 0x30 in 0x50 bytes give
    // ranges 0x00–0x30 and 0x30–0x50.
    void order_functions()
    {
        std::vector<const ScriptFunction*> sorted;
        for (const auto& function : file_.functions)
            sorted.push_back(&function);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](auto* a, auto* b) { return a->entry < b->entry; });
        for (size_t i = 0; i < sorted.size(); ++i) {
            const size_t end = i + 1 < sorted.size() ? sorted[i + 1]->entry : file_.code.size();
            ranges_.push_back({sorted[i], sorted[i]->entry, end});
        }
        // What the functions alone would not give back: a table in
        // another order than the code, and bytes before the first function.
        bool reordered = false;
        for (size_t i = 0; i < sorted.size(); ++i)
            reordered = reordered || sorted[i] != &file_.functions[i];
        if (reordered) {
            std::vector<std::string> names;
            for (const auto& function : file_.functions)
                names.push_back(name_text(function.name));
            preamble_ += "#function_table(" + join(names) + ");\n";
        }
        // With no functions, the whole code area becomes one #bytes line.
        const size_t first = sorted.empty() ? file_.code.size() : sorted.front()->entry;
        if (first > 0)
            preamble_ += "#bytes(\"" + hex(0, first) + "\");\n";
    }

    std::string walk()
    {
        std::string out = preamble_;
        for (const auto& range : ranges_) {
            if (!out.empty())
                out += "\n";
            CodeReader reader(file_.code, range.begin);
            std::vector<std::string> parameters;
            // Parameter bindings are read only in the printing pass, because they must not start
            // at a jump target and targets_ is complete only then. In the collecting pass they are
            // walked as ordinary statements.
            if (!collecting_)
                parameters = header_parameters(reader, range.end);
            out += "function " + name_text(range.function->name) + "(" + join(parameters) + ") {\n";
            // The compiler ends a body that control can run off with a
            // return; an empty #bytes says this one has none.
            if (!statements(reader.position(), range.end, 1, out))
                out += pad(1) + "// no return: control runs on past the end of the function\n" + pad(1) + "#bytes(\"\");\n";
            out += "}\n";
        }
        return out;
    }

    // The leading parameter bindings 0, 1, 2... that no jump targets.
    std::vector<std::string> header_parameters(CodeReader& reader, size_t end)
    {
        std::vector<std::string> names;
        // Each binding is code 0x01E0 with an index and a name, and the indices must count 0, 1, 2
        // in order. Any mismatch ends the header and puts the reader back, so that binding prints
        // as a statement instead: a wrong index, an empty name, a name over 27 bytes, running past
        // the range, or a string-variable name.
        while (reader.position() + 2 <= end && reader.peek_code() == 0x01E0 && !targets_.count(reader.position())) {
            const size_t at = reader.position();
            try {
                reader.code();
                const int32_t index = reader.integer();
                const std::string name = reader.string();
                if (index != static_cast<int32_t>(names.size()) || name.empty() || name.size() > 27 ||
                    reader.position() > end || name.starts_with(kStringVariablePrefix))
                    throw DecodeFailure{};
                names.push_back(name_text(name));
            } catch (...) {
                reader.seek(at);
                break;
            }
        }
        return names;
    }

    // Returns whether control never runs past the last statement (the
    // statement ends control, or the rest is kept as bytes).
    bool statements(size_t begin, size_t end, int indent, std::string& sink)
    {
        CodeReader reader(file_.code, begin);
        bool ends = false;
        while (reader.position() < end) {
            const size_t at = reader.position();
            // The collecting pass marks every decoded start. The printing pass writes a label only
            // where a recorded target meets such a start.
            if (collecting_)
                starts_.insert(at);
            else if (targets_.count(at) && starts_.count(at))
                sink += pad(indent - 1) + label(at) + ":\n";
            std::string piece;
            bool decoded = true;
            try {
                statement(reader, end, indent, piece);
                // A statement that decodes but reads past the range end also counts as a failure.
                decoded = reader.position() <= end;
            } catch (const DecodeFailure&) {
                decoded = false;
            } catch (const BytecodeError&) {
                decoded = false;
            }
            if (!decoded) {
                // Nothing in the rest of the range is a statement start now.
                starts_.erase(starts_.upper_bound(at), starts_.lower_bound(end));
                // A function's closing return stays a statement of its own, so
                // that the compiler does not add another.
                const bool closing_return = indent == 1 && end - at > 2 && file_.code[end - 2] == 0x04 &&
                                            file_.code[end - 1] == 0x20;
                sink += pad(indent) + "#bytes(\"" + hex(at, closing_return ? end - 2 : end) + "\");\n";
                if (closing_return)
                    sink += pad(indent) + "return;\n";
                return true;
            }
            sink += piece;
            // Codes are two bytes, high byte first. Only the last statement's result is returned.
            ends = ends_control(uint16_t(file_.code[at] << 8 | file_.code[at + 1]));
        }
        return ends;
    }

    std::string hex(size_t begin, size_t end) const
    {
        std::string out;
        char buffer[4];
        for (size_t i = begin; i < end; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", file_.code[i]);
            out += buffer;
        }
        return out;
    }

    // At least four uppercase hex digits, so offset 0x1A gives L_001A.
    static std::string label(size_t offset)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "L_%04zX", offset);
        return buffer;
    }

    bool has_label(int32_t target) const { return target >= 0 && starts_.count(static_cast<size_t>(target)); }

    std::string target(CodeReader& reader)
    {
        const int32_t value = reader.integer();
        // Values are recorded whether or not they land on a statement; has_label later demands
        // both.
        if (collecting_ && value >= 0)
            targets_.insert(static_cast<size_t>(value));
        return has_label(value) ? label(static_cast<size_t>(value)) : std::to_string(value);
    }

    void statement(CodeReader& reader, size_t end, int indent, std::string& sink)
    {
        const uint16_t code = reader.code();
        const CodeInfo* row = find_statement(code);
        if (!row)
            throw DecodeFailure{};
        note_statement(code);
        auto line = [&](const std::string& text) { sink += pad(indent) + text + "\n"; };
        switch (code) {
        case kExpressionOpen: {
            const Node node = expression(reader);
            // An expression statement that starts with a call would be read back as a call
            // statement, so it is wrapped in parentheses.
            return line((node.starts_with_call ? "(" + node.text + ")" : node.text) + ";");
        }
        case 0x0301: return line(string(reader) + ";");
        case 0x0410: {
            const std::string name = reader.string();
            if (name.empty())
                throw DecodeFailure{};
            return line(name_text(name) + "(" + join(argument_list(reader)) + ");");
        }
        case 0x0420: return line("return;");
        case 0x04FF: {
            const size_t at = reader.position();
            // Peeks the operand first, so the choice between `goto` and `jump` uses the same value
            // that target() records and prints.
            const int32_t value = reader.integer();
            reader.seek(at);
            const std::string text = target(reader);
            return line(has_label(value) ? "goto " + text + ";" : "jump(" + text + ");");
        }
        case 0x0480: return menu(reader, end, indent, sink, false);
        case 0x0490: return menu(reader, end, indent, sink, true);
        default: {
            // Statement names that are also keywords take a `#` prefix so the compiler reads them
            // as the statement.
            const std::string name = (is_keyword(std::string(row->name)) ? "#" : "") + std::string(row->name);
            const auto items = operands(reader, row->shape);
            return line(name + (row->shape.empty() ? ";" : "(" + join(items) + ");"));
        }
        }
    }

    void menu(CodeReader& reader, size_t end, int indent, std::string& sink, bool graphic)
    {
        // The first operand is the offset of the item list, and the statements between here and
        // there are the menu's preparation. A negative offset becomes 0 and so fails the range
        // check.
        const size_t list = static_cast<size_t>(std::max(0, reader.integer()));
        const size_t preparation = reader.position();
        if (list < preparation || list > end)
            throw DecodeFailure{};
        std::string piece = pad(indent) + (graphic ? "gramenu {\n" : "ifmenu {\n");
        statements(preparation, list, indent + 1, piece);
        reader.seek(list);
        // The item list is a run of items, each holding its code, its text, four values for a
        // graphic menu, a condition and the offset where its block ends. The end code closes the
        // list.
        for (;;) {
            const uint16_t code = reader.code();
            if (code == (graphic ? 0x0492 : 0x0482)) {
                note_statement(code);
                break;
            }
            if (code != (graphic ? 0x0491 : 0x0481))
                throw DecodeFailure{};
            note_statement(code);
            std::string header = "item " + string(reader);
            if (graphic)
                header += " (" + join(operands(reader, "vvvv")) + ")";
            const Value condition = value(reader);
            if (condition.literal != 1)
                header += " if (" + condition.text + ")";
            const int32_t next = reader.integer();
            const size_t block = reader.position();
            // The block must lie between the item header and the range end; reading then continues
            // at `next`, where the following item or the end code starts.
            if (next < 0 || static_cast<size_t>(next) < block || static_cast<size_t>(next) > end)
                throw DecodeFailure{};
            piece += pad(indent + 1) + header + " {\n";
            statements(block, static_cast<size_t>(next), indent + 2, piece);
            piece += pad(indent + 1) + "}\n";
            reader.seek(static_cast<size_t>(next));
        }
        sink += piece + pad(indent) + "}\n";
    }

    // --- operands -----------------------------------------------------------
    std::vector<std::string> operands(CodeReader& reader, std::string_view shape)
    {
        std::vector<std::string> items;
        for (char kind : shape) {
            // Each shape character names one operand kind; list kinds not matched here go to
            // terminated_list.
            switch (static_cast<Operand>(kind)) {
            case Operand::value: items.push_back(value(reader).text); break;
            case Operand::string: items.push_back(string(reader)); break;
            case Operand::integer: items.push_back(std::to_string(reader.integer())); break;
            case Operand::target: items.push_back(target(reader)); break;
            case Operand::byte: items.push_back(std::to_string(reader.byte())); break;
            case Operand::expression: items.push_back(expression(reader).text); break;
            case Operand::message_control: {
                const uint8_t control = reader.byte();
                items.push_back(std::to_string(control));
                // Some message controls carry extra operands, whose shape depends on the control
                // byte.
                if (const char* more = message_control_shape(control))
                    for (auto& item : operands(reader, more))
                        items.push_back(std::move(item));
                break;
            }
            case Operand::arguments:
                for (auto& item : argument_list(reader))
                    items.push_back(std::move(item));
                break;
            default:
                for (auto& item : terminated_list(reader, static_cast<Operand>(kind)))
                    items.push_back(std::move(item));
                break;
            }
        }
        return items;
    }

    std::vector<std::string> argument_list(CodeReader& reader)
    {
        std::vector<std::string> items;
        for (;;) {
            const uint16_t code = reader.code();
            // Each argument is kArgument followed by a value; anything other than that or
            // kArgumentsEnd is undecodable.
            if (code == kArgumentsEnd)
                return items;
            if (code != kArgument)
                throw DecodeFailure{};
            items.push_back(value(reader).text);
        }
    }

    // The marker is left out when the compiler would add the same bytes.
    std::vector<std::string> terminated_list(CodeReader& reader, Operand kind)
    {
        std::vector<std::string> items;
        switch (kind) {
        case Operand::strings_to_systemofdown:
        case Operand::strings_to_none: {
            const std::string_view marker = kind == Operand::strings_to_none ? kTagListEnd : kStringListEnd;
            for (;;) {
                const size_t at = reader.position();
                // Peeks each string: the marker ends the list, and anything else is re-read
                // through string() to get variable or quoted text.
                if (reader.string() == marker)
                    return items;
                reader.seek(at);
                items.push_back(string(reader));
            }
        }
        case Operand::values_to_999999:
        case Operand::values_to_9999:
        case Operand::values_to_9999_max12: {
            const int32_t marker = kind == Operand::values_to_999999 ? kValueListEnd : kPairListEnd;
            for (size_t count = 0;; ++count) {
                // This kind stops after 12 items even when no marker follows.
                if (kind == Operand::values_to_9999_max12 && count == 12)
                    return items;
                const Value item = value(reader);
                if (item.literal == marker)
                    return items;
                items.push_back(item.text);
            }
        }
        case Operand::cell_pairs_to_9999:
            for (;;) {
                const Value cell = value(reader);
                const Value duration = value(reader);
                // A closing pair with a non-zero duration is not what the compiler would add, so
                // it is printed as an explicit pair.
                if (cell.literal == kPairListEnd) {
                    if (duration.literal != 0)
                        items.insert(items.end(), {cell.text, duration.text});
                    return items;
                }
                items.insert(items.end(), {cell.text, duration.text});
            }
        case Operand::string_value_pairs_to_9999:
            for (;;) {
                const size_t at = reader.position();
                const bool empty_name = reader.string().empty();
                reader.seek(at);
                const std::string name = string(reader);
                const Value item = value(reader);
                // Likewise, a closing pair whose name is not empty is printed as an explicit pair.
                if (item.literal == kPairListEnd) {
                    if (!empty_name)
                        items.insert(items.end(), {name, item.text});
                    return items;
                }
                items.insert(items.end(), {name, item.text});
            }
        default: throw DecodeFailure{};
        }
    }

    std::string string(CodeReader& reader)
    {
        const std::string text = reader.string();
        // A string with the variable prefix and 1 to 27 bytes after its first two bytes prints as
        // *name; any other string is quoted.
        if (text.starts_with(kStringVariablePrefix) && text.size() > 2 && text.size() - 2 <= 27)
            return "*" + name_text(text.substr(2));
        return quote_text(text);
    }

    // --- expressions ----------------------------------------------------------
    Value value(CodeReader& reader)
    {
        const size_t at = reader.position();
        if (reader.code() != kExpressionOpen)
            throw DecodeFailure{};
        Value result;
        result.text = expression(reader).text;
        // A lone literal takes exactly 10 bytes: the open code, the literal item code (bytes 01
        // 10), the 4-byte value and the close code. Only then is the literal recorded.
        if (reader.position() - at == 10 && file_.code[at + 2] == 0x01 && file_.code[at + 3] == 0x10)
            result.literal = decode_literal(&file_.code[at + 4]);
        return result;
    }

    // Items after an opening 0x0101, up to and including its 0x0102.
    Node expression(CodeReader& reader)
    {
        // Items come in postfix order: operands push nodes and operators pop theirs, so a
        // well-formed expression leaves exactly one node at the close.
        std::vector<Node> stack;
        auto pop = [&] {
            if (stack.empty())
                throw DecodeFailure{};
            Node node = std::move(stack.back());
            stack.pop_back();
            return node;
        };
        for (;;) {
            const uint16_t code = reader.code();
            if (code == kExpressionClose) {
                if (stack.size() != 1)
                    throw DecodeFailure{};
                return stack.back();
            }
            if (code == kItemLiteral) {
                stack.push_back({std::to_string(reader.integer())});
            } else if (code == kItemVariable) {
                const std::string name = reader.string();
                if (name.empty() || name.size() > 27)
                    throw DecodeFailure{};
                stack.push_back({name_text(name)});
            } else if (code == kItemCall) {
                stack.push_back(call(reader));
            } else if (code == kExpressionOpen) {
                // An open code inside an expression is decoded recursively and printed as
                // nested(...) around its text.
                stack.push_back({"nested(" + expression(reader).text + ")"});
            } else if (code == kIncrement || code == kDecrement) {
                Node operand = pop();
                // Postfix ++ and -- bind at 11, so an operand built by a binary operator is
                // parenthesized, as in (a + b)++.
                const std::string inner = operand.precedence < kPostfix ? "(" + operand.text + ")" : operand.text;
                stack.push_back({inner + (code == kIncrement ? "++" : "--"), kPostfix,
                                 operand.precedence >= kPostfix && operand.starts_with_call});
            } else {
                const auto op = std::find_if(std::begin(kOperators), std::end(kOperators),
                                             [&](const OperatorText& o) { return o.code == code; });
                if (op == std::end(kOperators))
                    throw DecodeFailure{};
                Node right = pop();
                Node left = pop();
                const bool assignment = op->precedence == kAssignment;
                // Binary operators are left-associative, so the right operand is parenthesized at
                // equal precedence: items a b c - - print as a - (b - c). Assignment is the
                // reverse: only a left operand that is itself an assignment is parenthesized, and
                // the right never is, so a = b = c stays bare.
                const bool left_parens = assignment ? left.precedence <= kAssignment : left.precedence < op->precedence;
                const bool right_parens = assignment ? false : right.precedence <= op->precedence;
                Node node;
                node.text = (left_parens ? "(" + left.text + ")" : left.text) + " " + op->text + " " +
                            (right_parens ? "(" + right.text + ")" : right.text);
                node.precedence = op->precedence;
                // The call-start flag travels up only along an unparenthesized left edge, so f() +
                // 1 still starts with a call.
                node.starts_with_call = !left_parens && left.starts_with_call;
                stack.push_back(std::move(node));
            }
        }
    }

    Node call(CodeReader& reader)
    {
        const std::string name = reader.string();
        // A non-empty name is a script function call and sets the call-start flag. An empty name
        // is followed by a built-in value function's code, whose node leaves the flag false.
        if (!name.empty())
            return {name_text(name) + "(" + join(argument_list(reader)) + ")", kPrimary, true};
        const CodeInfo* row = find_value(reader.code());
        if (!row)
            throw DecodeFailure{};
        if (use_ && !collecting_)
            use_->values.insert(row->code);
        return {std::string(row->name) + "(" + join(operands(reader, row->shape)) + ")"};
    }

    const ScriptFile& file_;
    CodeUse* use_;
    std::vector<Range> ranges_;
    std::string preamble_;  // the directives before the first function
    bool collecting_ = false;
    std::set<size_t> starts_;   // statement starts that print as lines
    std::set<size_t> targets_;  // values of target operands
};

}  // namespace

std::string quote_text(const std::string& sjis, char quote)
{
    // Printable ASCII passes through unchanged. The quote and backslash are escaped, newline, tab
    // and return use letter escapes, and other control bytes become \xNN.
    std::string out(1, quote);
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto c = static_cast<uint8_t>(sjis[i]);
        if (c < 0x80) {
            if (c == static_cast<uint8_t>(quote) || c == '\\')
                out += '\\', out += static_cast<char>(c);
            else if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else if (c < 0x20 || c == 0x7F)
                out += hex_byte(c);
            else
                out += static_cast<char>(c);
            continue;
        }
        // A lead byte followed by a trail byte is one two-byte character. A lone or unpaired high
        // byte is handled by itself, and any character that does not convert exactly prints as
        // \xNN per byte.
        const size_t length = is_lead_byte(c) && i + 1 < sjis.size() && is_trail_byte(static_cast<uint8_t>(sjis[i + 1])) ? 2 : 1;
        const std::string character = sjis.substr(i, length);
        if (const auto utf8 = exact_utf8(character))
            out += *utf8;
        else
            for (char byte : character)
                out += hex_byte(static_cast<uint8_t>(byte));
        i += length - 1;
    }
    return out + quote;
}

std::string name_text(const std::string& sjis)
{
    // A name prints bare only if it is non-empty and does not start with a digit, every ASCII byte
    // is an identifier character, every non-ASCII character converts exactly, and the result is
    // not reserved. Any other name is backquoted through quote_text.
    bool plain = !sjis.empty() && !std::isdigit(static_cast<unsigned char>(sjis[0]));
    std::string utf8;
    for (size_t i = 0; plain && i < sjis.size(); ++i) {
        const auto c = static_cast<uint8_t>(sjis[i]);
        if (c < 0x80) {
            plain = is_identifier_char(c);
            utf8 += static_cast<char>(c);
            continue;
        }
        const size_t length = is_lead_byte(c) && i + 1 < sjis.size() && is_trail_byte(static_cast<uint8_t>(sjis[i + 1])) ? 2 : 1;
        const auto converted = exact_utf8(sjis.substr(i, length));
        plain = converted.has_value();
        if (plain)
            utf8 += *converted;
        i += length - 1;
    }
    if (plain && !is_reserved(utf8))
        return utf8;
    return quote_text(sjis, '`');
}

// Each call uses a fresh Disassembler, so no label or target state carries over between files.
std::string disassemble_script(const ScriptFile& file, CodeUse* use) { return Disassembler(file, use).run(); }

}  // namespace r72::script
