// Parser and code generator in one pass: statements are written to the
// code area as they are read, expressions are written in postfix order as
// the precedence climbing meets their operators (left operand first).
#include <algorithm>
#include <array>
#include <optional>

#include "engine/code_table.h"
#include "engine/interpreter.h"
#include "host/sjis.h"
#include "tools/script_assembler.h"
#include "tools/script_compiler.h"

namespace r72::script {

namespace {

// Words that expect_name, labels and value positions refuse unless written in backquotes.
// is_keyword searches this list.
constexpr std::array<std::string_view, 15> kKeywords = {
    "function", "if", "else", "while", "switch", "case", "default", "break",
    "continue", "goto", "return", "ifmenu", "gramenu", "nested", "item",
};

// Measured in Shift-JIS bytes after encode_text, not in source characters.
constexpr size_t kVariableNameLimit = 27;

// A higher precedence binds tighter. binary() compares it with its minimum to decide whether to
// take the operator.
struct BinaryOperator {
    std::string_view text;
    int precedence;
    uint16_t code;
};

// Precedence runs from 10 (* / %) down to 2 (||). Assignments sit below all of these and are
// handled separately in assignment().
constexpr BinaryOperator kBinaryOperators[] = {
    {"*", 10, kOpMultiply},   {"/", 10, kOpDivide},        {"%", 10, kOpRemainder},      {"+", 9, kOpAdd},
    {"-", 9, kOpSubtract},    {"<<", 8, kOpShiftLeft},     {">>", 8, kOpShiftRight},     {"<", 7, kOpLess},
    {"<=", 7, kOpLessEqual},  {">", 7, kOpGreater},        {">=", 7, kOpGreaterEqual},   {"==", 6, kOpEqual},
    {"!=", 6, kOpNotEqual},   {"&", 5, kOpBitAnd},         {"|", 4, kOpBitOr},           {"&&", 3, kOpLogicalAnd},
    {"||", 2, kOpLogicalOr},
};

// Searched by assignment() once the left side is read. Each entry's code is written after both
// sides.
constexpr std::pair<std::string_view, uint16_t> kAssignments[] = {
    {"=", kAssign},          {"+=", kAssignAdd},      {"-=", kAssignSubtract}, {"/=", kAssignDivide},
    {"*=", kAssignMultiply}, {"%=", kAssignRemainder}, {"&=", kAssignBitAnd},  {"|=", kAssignBitOr},
};

// Breaks and continues waiting for the end of their loop or switch.
struct Breakable {
    // Only loops accept continue. A switch entry has is_loop false, so continue looks past it to
    // the nearest enclosing loop.
    bool is_loop = false;
    // The code offset a continue jumps to, which is the start of the loop's condition.
    size_t continue_target = 0;
    // Placeholder offsets of break jumps. They are patched to the current end when close_breakable
    // runs.
    std::vector<size_t> breaks;
};

// Holds the whole token vector and walks it once. Every parse method writes its code through out()
// into assembler_ as it goes, so the order of the calls is the order of the bytes in the output.
class Parser {
public:
    explicit Parser(std::string_view source) : tokens_(tokenize(source)) {}

    ScriptFile run()
    {
        // Directives are accepted only before the first function. After that, a '#' is parsed
        // inside statements instead.
        while (peek().is("#"))
            file_directive();
        while (peek().kind != TokenKind::end)
            function();
        ScriptFile file = assembler_.finish();
        // The table is reordered after finish(), once every function exists, so a directive may
        // name functions defined later in the file.
        if (table_order_)
            order_table(file);
        return file;
    }

private:
    // --- tokens ---------------------------------------------------------
    const Token& peek(size_t ahead = 0) const { return tokens_[std::min(index_ + ahead, tokens_.size() - 1)]; }
    const Token& next()
    {
        const Token& token = peek();
        // next() never moves past the last token, which is the end token, so repeated reads at the
        // end keep returning it.
        if (index_ < tokens_.size() - 1)
            ++index_;
        return token;
    }
    [[noreturn]] void fail(const Token& token, const std::string& message) const
    {
        throw CompileError(token.position, message);
    }
    void expect(std::string_view punctuation)
    {
        if (!peek().is(punctuation))
            fail(peek(), "expected '" + std::string(punctuation) + "'" + found_text(peek()));
        next();
    }
    bool accept(std::string_view punctuation)
    {
        if (!peek().is(punctuation))
            return false;
        next();
        return true;
    }
    static std::string found_text(const Token& token)
    {
        switch (token.kind) {
        case TokenKind::end: return " at the end of the file";
        case TokenKind::string: return " but found a string";
        default: return " but found '" + token.text + "'";
        }
    }
    const Token& expect_name(const char* what)
    {
        // Backquoted names pass even when they spell a keyword.
        if (peek().kind != TokenKind::identifier || (!peek().quoted && is_keyword(peek().text)))
            fail(peek(), std::string("expected ") + what + found_text(peek()));
        return next();
    }

    // Source text (UTF-8, with \x escapes marked) to the Shift-JIS bytes.
    static std::string encode_text(const Token& token)
    {
        std::string out, run;
        auto flush = [&] {
            if (run.empty())
                return;
            std::string sjis = utf8_to_sjis(run);
            // Converting back and comparing catches characters that do not survive the conversion
            // to Shift-JIS.
            if (sjis_to_utf8(sjis) != run)
                throw CompileError(token.position, "text has characters that Shift-JIS cannot hold");
            out += sjis;
            run.clear();
        };
        for (size_t i = 0; i < token.text.size(); ++i) {
            // Text between markers is converted in runs. The single byte after a 0x7F marker is
            // copied without conversion.
            if (token.text[i] == '\x7F' && i + 1 < token.text.size()) {
                flush();
                out += token.text[++i];
            } else {
                run += token.text[i];
            }
        }
        flush();
        return out;
    }

    std::string variable_name(const Token& token)
    {
        std::string name = encode_text(token);
        if (name.size() > kVariableNameLimit)
            fail(token, "variable name '" + token.text + "' is longer than 27 bytes");
        return name;
    }

    // --- what comes before the functions -----------------------------------
    // #bytes("...") puts bytes at the start of the code area, before the
    // first function; #function_table(a, b, ...) stores the function table
    // in that order instead of the order of the code.
    void file_directive()
    {
        // Reads one '#' and then the directive word. run() keeps calling this while the next token
        // is '#'.
        next();  // '#'
        const Token& token = next();
        if (token.is_word("bytes"))
            return raw_bytes(token);
        if (!token.is_word("function_table"))
            fail(token, "before the first function '#' must be followed by bytes or function_table");
        if (table_order_)
            fail(token, "function_table is given twice");
        // An empty list still counts as a given table, and order_table then rejects any defined
        // function as left out.
        table_order_.emplace();
        expect("(");
        while (!peek().is(")")) {
            // A comma is required before every name except the first, so a trailing comma fails at
            // expect_name.
            if (!table_order_->empty())
                expect(",");
            const Token& name = expect_name("a function name");
            table_order_->push_back({function_name(name), name.position});
        }
        expect(")");
        expect(";");
        // Kept for the left-out error, which has no single name to point at.
        table_position_ = token.position;
    }

    // Puts the functions in the order #function_table gave, which must
    // name each of them once.
    void order_table(ScriptFile& file) const
    {
        // Checks that each listed name is defined and listed only once, then that no defined
        // function is missing. The result is a reordering of file.functions.
        std::vector<ScriptFunction> ordered;
        for (const auto& entry : *table_order_) {
            // Named copies rather than a structured binding: lambdas below capture them.
            const auto& name = entry.first;
            const auto& position = entry.second;
            const auto found = std::find_if(file.functions.begin(), file.functions.end(),
                                            [&](const ScriptFunction& f) { return f.name == name; });
            if (found == file.functions.end())
                throw CompileError(position, "function_table names '" + sjis_to_utf8(name) + "', which is not defined");
            if (std::any_of(ordered.begin(), ordered.end(), [&](const ScriptFunction& f) { return f.name == name; }))
                throw CompileError(position, "function_table names '" + sjis_to_utf8(name) + "' twice");
            ordered.push_back(*found);
        }
        for (const auto& function : file.functions)
            if (std::none_of(ordered.begin(), ordered.end(), [&](const ScriptFunction& f) { return f.name == function.name; }))
                throw CompileError(table_position_, "function_table leaves out function '" + sjis_to_utf8(function.name) + "'");
        file.functions = std::move(ordered);
    }

    // --- functions and statements ------------------------------------------
    void function()
    {
        if (!peek().is_word("function"))
            fail(peek(), "expected 'function'" + found_text(peek()));
        next();
        const Token& name = expect_name("a function name");
        // The name enters the function table as encoded Shift-JIS bytes.
        assembler_.begin_function(encode_text(name), name.position);
        expect("(");
        int index = 0;
        while (!peek().is(")")) {
            if (index > 0)
                expect(",");
            const Token& parameter = expect_name("a parameter name");
            // Slots are numbered from 0, so the 65th parameter fails.
            if (index >= kArgumentSlots)
                fail(parameter, "a function takes at most 64 parameters");
            // Each parameter becomes one code followed by its slot index and name. These are
            // written before the body, in parameter order.
            out().code(0x01E0);
            out().integer(index++);
            out().string(variable_name(parameter));
        }
        expect(")");
        block();
        // A body whose last statement already ends control (return, goto, #bytes or a code
        // ends_control accepts) gets nothing more. Otherwise the same code return_statement writes
        // is appended.
        if (!assembler_.control_ends())
            out().code(0x0420);
    }

    void block()
    {
        expect("{");
        while (!peek().is("}")) {
            if (peek().kind == TokenKind::end)
                fail(peek(), "expected '}' at the end of the file");
            statement();
        }
        next();
    }

    void statement()
    {
        // Reset first, so that only statements which set it again on the way out leave
        // control_ends true. It therefore describes the most recent statement.
        assembler_.set_control_ends(false);
        const Token& token = peek();
        if (token.is("{"))
            return block();
        if (token.is("#"))
            return explicit_code();
        if (token.kind == TokenKind::string) {
            out().code(0x0301);
            string_operand();
            return expect(";");
        }
        // Keywords are checked before labels and calls, so an unquoted keyword can never become a
        // label or a function name.
        if (token.kind == TokenKind::identifier && !token.quoted) {
            if (token.text == "if") return if_statement();
            if (token.text == "while") return while_statement();
            if (token.text == "switch") return switch_statement();
            if (token.text == "break" || token.text == "continue") return break_statement();
            if (token.text == "goto") return goto_statement();
            if (token.text == "return") return return_statement();
            if (token.text == "ifmenu" || token.text == "gramenu") return menu_statement();
            if (token.text == "case" || token.text == "default") fail(token, "'" + token.text + "' outside a switch");
            if (token.text == "else") fail(token, "'else' without 'if'");
            if (token.text == "function") fail(token, "functions cannot be nested");
            if (token.text == "item") fail(token, "'item' outside ifmenu or gramenu");
        }
        // A label is any name followed by ':' except an unquoted keyword. It is stored by its
        // UTF-8 text, not its encoded bytes.
        if (token.kind == TokenKind::identifier && peek(1).is(":") && !(!token.quoted && is_keyword(token.text))) {
            next(), next();
            return assembler_.define_label(token.text, token.position);
        }
        if (token.kind == TokenKind::identifier && !token.quoted) {
            // A statement name counts as a statement only before '(' or ';'. The same word can
            // therefore still start an expression such as an assignment.
            if (const CodeInfo* row = find_statement(token.text); row && (peek(1).is("(") || peek(1).is(";"))) {
                next();
                code_statement(*row, token);
                expect(";");
                return assembler_.set_control_ends(ends_control(row->code));
            }
        }
        // Any other name before '(' is a script function call unless it is a value function or
        // nested, which belong to expressions. A backquoted name is always a call.
        if (token.kind == TokenKind::identifier && peek(1).is("(") &&
            (token.quoted || (!find_value(token.text) && token.text != "nested"))) {
            next();
            out().code(0x0410);
            out().string(function_name(token));
            arguments_in_parentheses();
            return expect(";");
        }
        expression_statement();
        expect(";");
    }

    std::string function_name(const Token& token)
    {
        std::string name = encode_text(token);
        if (name.empty())
            fail(token, "empty function name");
        return name;
    }

    void expression_statement()
    {
        out().code(kExpressionOpen);
        expression_items();
        out().code(kExpressionClose);
    }

    // A statement code by name (or by number): its operands follow in
    // parentheses as the row's shape says.
    void code_statement(const CodeInfo& row, const Token& where)
    {
        // Rows whose shape is F or G are refused here, and the message points the writer to the
        // block form.
        if (row.shape == "F" || row.shape == "G")
            fail(where, "write " + std::string(row.name) + " { ... } for this statement");
        out().code(row.code);
        // Without parentheses, only a row with an empty shape is allowed. A code with operands
        // needs "(...)".
        if (!accept("("))
            return row.shape.empty() ? void() : fail(peek(), "expected '(' and the operands of " + std::string(row.name));
        bool first = true;
        operand_run(row.shape, first);
        expect(")");
    }

    void explicit_code()
    {
        next();  // '#'
        const Token& token = next();
        if (token.kind == TokenKind::identifier && !token.quoted && token.text == "bytes")
            return raw_bytes(token);
        // A number picks the code directly. If a table row exists, operands are read as for a
        // named statement; otherwise each operand must name its kind.
        if (token.kind == TokenKind::integer) {
            if (token.number < 0 || token.number > 0xFFFF)
                fail(token, "a code has 16 bits");
            const uint16_t code = static_cast<uint16_t>(token.number);
            if (const CodeInfo* row = find_statement(code))
                code_statement(*row, token);
            else
                explicit_operands(code);
            expect(";");
            return assembler_.set_control_ends(ends_control(code));
        }
        const CodeInfo* row = token.kind == TokenKind::identifier ? find_statement(token.text) : nullptr;
        if (!row)
            fail(token, "'#' must be followed by a statement name, a code number or bytes");
        code_statement(*row, token);
        expect(";");
        assembler_.set_control_ends(ends_control(row->code));
    }

    void raw_bytes(const Token& where)
    {
        expect("(");
        const Token& text = next();
        if (text.kind != TokenKind::string)
            fail(text, "bytes takes a string of hexadecimal digits");
        // Whitespace inside the string is ignored, so "0A 1B" and "0a1b" give the same two bytes.
        std::string digits;
        for (char c : text.text)
            if (!std::isspace(static_cast<unsigned char>(c)))
                digits += c;
        if (digits.size() % 2 != 0 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            fail(text, "bytes takes pairs of hexadecimal digits");
        for (size_t i = 0; i < digits.size(); i += 2)
            out().byte(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        expect(")");
        expect(";");
        // #bytes counts as ending control, so a function whose body ends in #bytes gets no
        // implicit trailing code.
        assembler_.set_control_ends(true);
        (void)where;
    }

    // Operands of a code that is in no table: each names its kind.
    void explicit_operands(uint16_t code)
    {
        out().code(code);
        expect("(");
        bool first = true;
        while (!peek().is(")")) {
            if (!first)
                expect(",");
            first = false;
            const Token& kind = expect_name("an operand kind (int, byte, target, value, string, args)");
            // int reads a plain constant, while value, string and args read full operands. An
            // unlisted code can therefore carry any mix of operand kinds.
            if (kind.text == "int") out().integer(constant());
            else if (kind.text == "byte") byte_operand();
            else if (kind.text == "target") target_operand();
            else if (kind.text == "value") value();
            else if (kind.text == "string") string_operand();
            else if (kind.text == "args") arguments_in_parentheses();
            else fail(kind, "unknown operand kind '" + kind.text + "'");
        }
        // Consumes the ')' that the loop stopped at.
        next();
    }

    // --- operands -------------------------------------------------------------
    void separator(bool& first)
    {
        if (!first)
            expect(",");
        first = false;
    }

    void operand_run(std::string_view shape, bool& first)
    {
        // Each character of shape is one operand, and operands are separated by commas. first
        // carries across nested runs, so a message control's own operands continue the same list.
        for (char kind : shape) {
            switch (static_cast<Operand>(kind)) {
            case Operand::value: separator(first), value(); break;
            case Operand::string: separator(first), string_operand(); break;
            case Operand::integer: separator(first), out().integer(constant()); break;
            case Operand::target: separator(first), target_operand(); break;
            case Operand::byte: separator(first), byte_operand(); break;
            case Operand::expression: separator(first), expression_items(), out().code(kExpressionClose); break;
            case Operand::message_control: {
                separator(first);
                const Token& control = peek();
                // The control byte is written first. Its operands, if message_control_shape gives
                // it a shape, follow inside the same parentheses.
                const uint8_t byte = byte_operand();
                const char* shape_of_control = message_control_shape(byte);
                // A control without a shape must be the last operand.
                if (!shape_of_control && !peek().is(")"))
                    fail(control, "message control " + std::to_string(byte) + " takes no operands");
                operand_run(shape_of_control ? shape_of_control : "", first);
                break;
            }
            // No separator is read here, because argument_list reads its own before each argument.
            case Operand::arguments: argument_list(first); break;
            // Every other shape character names a list kind that ends in a marker.
            default: terminated_list(static_cast<Operand>(kind), first); break;
            }
        }
    }

    void arguments_in_parentheses()
    {
        expect("(");
        bool first = true;
        argument_list(first);
        expect(")");
    }

    void argument_list(bool& first)
    {
        int count = 0;
        while (!peek().is(")")) {
            separator(first);
            // Counted before the argument is read, so the 65th argument fails.
            if (++count > kArgumentSlots)
                fail(peek(), "a call takes at most 64 arguments");
            // Each argument is the argument code followed by one full value. The list closes with
            // the end code even when it is empty.
            out().code(kArgument);
            value();
        }
        out().code(kArgumentsEnd);
    }

    // Lists read up to a marker. The marker is added unless the list already
    // ends with it; a marker before the end would cut the list short.
    void terminated_list(Operand kind, bool& first)
    {
        // String kinds compare each string with their end text. Pair kinds require an even item
        // count.
        const bool strings = kind == Operand::strings_to_systemofdown || kind == Operand::strings_to_none;
        const bool pairs = kind == Operand::cell_pairs_to_9999 || kind == Operand::string_value_pairs_to_9999;
        const std::string_view string_end = kind == Operand::strings_to_none ? kTagListEnd : kStringListEnd;
        const int32_t value_end = kind == Operand::values_to_999999 ? kValueListEnd : kPairListEnd;
        size_t count = 0;
        bool ended = false;
        while (!peek().is(")")) {
            separator(first);
            const Token& at = peek();
            if (ended)
                fail(at, "the list has ended at its marker; nothing may follow it");
            bool is_end = false;
            // In string-value pairs, even positions (0, 2, ...) are strings and odd positions are
            // values. Only a value can be the marker there.
            const bool string_slot = strings || (kind == Operand::string_value_pairs_to_9999 && count % 2 == 0);
            if (string_slot) {
                const std::string text = string_operand();
                is_end = strings && text == string_end;
            } else {
                const std::optional<int32_t> literal = value();
                // In cell pairs, only the first value of a pair can be the marker. Only a single
                // literal counts: a computed value equal to the marker does not end the list.
                const bool end_slot = kind != Operand::cell_pairs_to_9999 || count % 2 == 0;
                is_end = end_slot && literal == value_end;
            }
            ++count;
            if (is_end)
                ended = kind == Operand::cell_pairs_to_9999 ? (expect_pair_end(first), ++count, true) : true;
            // Checked after each item, so a 13th value fails.
            if (kind == Operand::values_to_9999_max12 && count > 12)
                fail(at, "the list holds at most 12 values");
        }
        if (pairs && count % 2 != 0)
            fail(peek(), "the list holds pairs: one value is missing");
        // A list that already ended with its marker, or a max-12 list that is full, gets no
        // marker. For example, cell pairs (5, 10) get the marker and a second value of 0 appended.
        if (ended || (kind == Operand::values_to_9999_max12 && count == 12))
            return;
        if (strings) {
            out().string(string_end);
        } else if (kind == Operand::string_value_pairs_to_9999) {
            // The appended pair is an empty string followed by the pair marker value.
            out().string("");
            literal_value(kPairListEnd);
        } else {
            literal_value(value_end);
            if (kind == Operand::cell_pairs_to_9999)
                literal_value(0);
        }
    }

    // The duration that goes with the marker cell of a pair list.
    void expect_pair_end(bool& first)
    {
        if (peek().is(")"))
            fail(peek(), "the marker pair needs its second value");
        separator(first);
        value();
    }

    // Writes the full value form of one literal, which is the 10-byte layout that value()
    // recognises.
    void literal_value(int32_t literal)
    {
        out().code(kExpressionOpen);
        out().code(kItemLiteral);
        out().integer(literal);
        out().code(kExpressionClose);
    }

    // A value operand; returns its literal when it is a single literal.
    std::optional<int32_t> value()
    {
        // here() is taken before writing, so everything from start onward is this value's code.
        const size_t start = assembler_.here();
        out().code(kExpressionOpen);
        expression_items();
        out().code(kExpressionClose);
        const auto& data = out().data();
        // Exactly 10 bytes means two 2-byte codes around one 2-byte item code and its 4-byte
        // integer. When the item bytes at offsets 2 and 3 match, the integer at offset 4 is
        // decoded. So 5, (5) and -5 give a literal, while 2 + 3 gives none.
        if (data.size() - start == 10 && data[start + 2] == 0x01 && data[start + 3] == 0x10)
            return decode_literal(&data[start + 4]);
        return std::nullopt;
    }

    std::string string_operand()
    {
        // *name writes the variable name behind kStringVariablePrefix instead of a literal. The
        // returned text is what terminated_list compares with its end marker.
        if (accept("*")) {
            const Token& name = expect_name("a variable name after '*'");
            std::string text = std::string(kStringVariablePrefix) + variable_name(name);
            out().string(text);
            return text;
        }
        const Token& token = next();
        if (token.kind != TokenKind::string)
            fail(token, "expected a string" + found_text(token));
        std::string text = encode_text(token);
        out().string(text);
        return text;
    }

    int32_t constant()
    {
        // Only a leading minus and an integer token are allowed, not an expression. Because the
        // lexer wraps large hex values, 0xFFFFFFFF is already -1 here, so -0xFFFFFFFF gives 1.
        const bool negative = accept("-");
        const Token& token = next();
        if (token.kind != TokenKind::integer)
            fail(token, "expected an integer" + found_text(token));
        const int64_t value = negative ? -token.number : token.number;
        if (!literal_fits(value))
            fail(token, "integer operand out of range (-1073741824 to 1073741824)");
        return static_cast<int32_t>(value);
    }

    uint8_t byte_operand()
    {
        // Saved before constant() consumes a possible '-', so the error points at the start of the
        // operand.
        const Token& token = peek();
        const int32_t value = constant();
        if (value < 0 || value > 255)
            fail(token, "a byte operand is 0 to 255");
        out().byte(static_cast<uint8_t>(value));
        return static_cast<uint8_t>(value);
    }

    void target_operand()
    {
        const Token& token = peek();
        // A non-keyword name is a label, handed to the assembler. Anything else must be a
        // constant.
        if (token.kind == TokenKind::identifier && !(!token.quoted && is_keyword(token.text))) {
            next();
            return assembler_.label_operand(token.text, token.position);
        }
        out().integer(constant());
    }

    // --- control flow ---------------------------------------------------------
    void condition()
    {
        expect("(");
        // The condition is a whole expression level with its own open and close codes.
        expression_statement();
        expect(")");
    }

    void if_statement()
    {
        next();
        condition();
        // The code after the condition is followed by a placeholder. It is patched to the start of
        // the else branch, or to the end when there is no else.
        out().code(0x04FD);
        const size_t to_else = assembler_.placeholder();
        statement();
        // The nearest if takes the else, because a nested if_statement inside statement() consumes
        // it first.
        if (peek().is_word("else")) {
            next();
            // The then branch ends with the same code goto writes, and its placeholder is patched
            // to skip the else branch.
            out().code(0x04FF);
            const size_t to_end = assembler_.placeholder();
            assembler_.patch_here(to_else);
            statement();
            assembler_.patch_here(to_end);
        } else {
            assembler_.patch_here(to_else);
        }
    }

    void while_statement()
    {
        next();
        // The offset of the condition, which both the back jump and continue target.
        const size_t top = assembler_.here();
        condition();
        out().code(0x04FD);
        const size_t to_end = assembler_.placeholder();
        // Pushed after the condition, so that break and continue in the body find this loop.
        breakables_.push_back({true, top, {}});
        statement();
        out().code(0x04FF);
        // The back jump writes the offset top directly, so no placeholder is needed.
        out().integer(static_cast<int32_t>(top));
        assembler_.patch_here(to_end);
        close_breakable();
    }

    void close_breakable()
    {
        for (size_t at : breakables_.back().breaks)
            assembler_.patch_here(at);
        breakables_.pop_back();
    }

    void break_statement()
    {
        const Token& token = next();
        const bool is_break = token.text == "break";
        // Searched from the innermost outward. break takes any loop or switch; continue skips
        // switches and takes the nearest loop.
        auto target = std::find_if(breakables_.rbegin(), breakables_.rend(),
                                   [&](const Breakable& b) { return is_break || b.is_loop; });
        if (target == breakables_.rend())
            fail(token, is_break ? "'break' outside a loop or switch" : "'continue' outside a loop");
        out().code(0x04FF);
        if (is_break)
            target->breaks.push_back(assembler_.placeholder());
        else
            out().integer(static_cast<int32_t>(target->continue_target));
        expect(";");
    }

    void goto_statement()
    {
        next();
        out().code(0x04FF);
        const Token& label = expect_name("a label");
        assembler_.label_operand(label.text, label.position);
        expect(";");
        assembler_.set_control_ends(true);
    }

    void return_statement()
    {
        next();
        // A bare return writes no value expression.
        if (!peek().is(";"))
            expression_statement();
        expect(";");
        out().code(0x0420);
        assembler_.set_control_ends(true);
    }

    // switch (value) { case N: ... default: ... } on the SWITCH chain: the
    // entries lie in source order, each case body right after its entry.
    void switch_statement()
    {
        next();
        condition();
        out().code(0x04E0);
        // The placeholder is patched at once to the next offset, where the first entry will be
        // written.
        const size_t table = assembler_.placeholder();  // the chain starts right after this statement
        assembler_.patch(table, assembler_.here());
        expect("{");
        breakables_.push_back({false, 0, {}});
        // Offset of the previous entry's link. It is patched when the next entry or the closing
        // brace is reached.
        std::optional<size_t> pending_next;
        bool has_entry = false, has_default = false;
        while (!peek().is("}")) {
            const Token& token = peek();
            if (token.is_word("case") || token.is_word("default")) {
                next();
                const bool is_case = token.text == "case";
                if (!is_case && has_default)
                    fail(token, "a switch has one default");
                const int32_t value = is_case ? constant() : 0;
                expect(":");
                // Linking happens before the entry is written. Each entry's link therefore points
                // at the following entry's code, and the last one points at the closing code.
                if (pending_next)
                    assembler_.patch_here(*pending_next);
                out().code(is_case ? 0x04E1 : 0x04E2);
                if (is_case)
                    out().integer(value);
                pending_next = assembler_.placeholder();
                has_entry = true;
                has_default = has_default || !is_case;
                continue;
            }
            if (token.kind == TokenKind::end)
                fail(token, "expected '}' at the end of the file");
            // Statements are allowed only after an entry. Between entries, they form that entry's
            // body.
            if (!has_entry)
                fail(token, "a statement before the first case of a switch is never run");
            statement();
        }
        next();
        if (pending_next)
            assembler_.patch_here(*pending_next);
        // close_breakable runs after this code, so break jumps land after the closing code.
        out().code(0x04E3);
        close_breakable();
        // A switch never counts as ending control, whatever its last statement did.
        assembler_.set_control_ends(false);
    }

    // ifmenu { preparation; item "text" if (condition) { block } ... }
    // gramenu { preparation; item "text" (x, y, w, h) if (condition) { block } ... }
    void menu_statement()
    {
        const bool graphic = next().text == "gramenu";
        expect("{");
        // The menu code's placeholder is patched to the first item, which comes after any
        // preparation statements.
        out().code(graphic ? 0x0490 : 0x0480);
        const size_t to_list = assembler_.placeholder();
        // Preparation statements run until the first item word or the closing brace.
        while (!peek().is("}") && !peek().is_word("item")) {
            if (peek().kind == TokenKind::end)
                fail(peek(), "expected '}' at the end of the file");
            statement();
        }
        assembler_.patch_here(to_list);
        std::optional<size_t> pending_next;
        while (peek().is_word("item")) {
            next();
            if (pending_next)
                assembler_.patch_here(*pending_next);
            out().code(graphic ? 0x0491 : 0x0481);
            string_operand();
            if (graphic) {
                expect("(");
                bool first = true;
                // Gramenu items read four operands (x, y, w, h) with the same separator rules as
                // code shapes.
                operand_run("vvvv", first);
                expect(")");
            }
            if (peek().is_word("if")) {
                next();
                expect("(");
                value();
                expect(")");
            } else {
                // Without if, a literal 1 fills the condition slot, so every item has a condition.
                literal_value(1);
            }
            pending_next = assembler_.placeholder();
            // Each item's link placeholder comes before its block. It is patched to the next item
            // or to the end code.
            if (!peek().is("{"))
                fail(peek(), "expected '{' and the item's block" + found_text(peek()));
            block();
        }
        // Only items may follow the first item, so any other statement there fails here.
        expect("}");
        if (pending_next)
            assembler_.patch_here(*pending_next);
        out().code(graphic ? 0x0492 : 0x0482);
        assembler_.set_control_ends(false);
    }

    // --- expressions ------------------------------------------------------------
    // Items of one expression level; the stack depth is checked against the
    // engine's 32 entries.
    void expression_items()
    {
        // Each level counts its own depth, and the outer count is restored afterwards. A nested
        // operand or nested(...) therefore adds nothing to the enclosing level's count.
        const int saved = depth_;
        depth_ = 0;
        assignment();
        depth_ = saved;
    }

    void push(const Token& where)
    {
        // Every pushed item counts and operators lower the count again, so depth_ tracks the live
        // stack size at each point.
        if (++depth_ > kExpressionStackSize)
            fail(where, "expression needs more than 32 stack entries; split it");
    }

    void assignment()
    {
        binary(2);
        // Right-associative: a = b = 1 writes a, b, 1, assign, assign.
        for (const auto& [text, code] : kAssignments) {
            if (peek().is(text)) {
                next();
                assignment();
                out().code(code);
                --depth_;
                return;
            }
        }
    }

    void binary(int minimum)
    {
        // Precedence climbing. For 1 - 2 - 3, the right side is read with minimum 10, which stops
        // at the second '-'. The code is 1 2 - 3 -, which is left-associative. 1 + 2 * 3 gives 1 2
        // 3 * +.
        unary();
        for (;;) {
            const Token& token = peek();
            const BinaryOperator* found = nullptr;
            for (const auto& op : kBinaryOperators)
                if (token.is(op.text) && op.precedence >= minimum)
                    found = &op;
            if (!found)
                return;
            next();
            binary(found->precedence + 1);
            out().code(found->code);
            // Two operands become one result.
            --depth_;
        }
    }

    void unary()
    {
        // A minus before an integer is left to primary() as a negative literal. Before anything
        // else, it becomes 0 - x.
        if (peek().is("-") && peek(1).kind != TokenKind::integer) {
            const Token& minus = next();
            literal(0, minus);  // -x is 0 - x
            unary();
            out().code(kOpSubtract);
            --depth_;
            return;
        }
        postfix();
    }

    void postfix()
    {
        primary();
        // ++ and -- act on the item already on the stack and do not change depth_.
        while (peek().is("++") || peek().is("--"))
            out().code(next().text == "++" ? kIncrement : kDecrement);
    }

    void literal(int64_t value, const Token& where)
    {
        if (literal_fits(value)) {
            out().code(kItemLiteral);
            out().integer(static_cast<int32_t>(value));
            return push(where);
        }
        // Beyond the 4-byte form: the sum of two literals.
        const int32_t part = value > 0 ? kLiteralMax : kLiteralMin;
        // Two pushes and one add leave a net depth of one, just as a plain literal does.
        literal(part, where);
        literal(value - part, where);
        out().code(kOpAdd);
        --depth_;
    }

    void primary()
    {
        const Token& token = next();
        if (token.kind == TokenKind::integer)
            return literal(token.number, token);
        // Reached only from unary() when an integer follows, so next() returns that integer.
        if (token.is("-"))  // a negative literal
            return literal(-next().number, token);
        if (token.is("(")) {
            // Parentheses stay in the same level and depth count. Only nested(...) opens a new
            // level.
            assignment();
            return expect(")");
        }
        if (token.kind != TokenKind::identifier)
            fail(token, "expected a value" + found_text(token));
        if (!token.quoted && token.text == "nested") {
            expect("(");
            // nested(...) writes its own open and close codes and counts as one stack entry in the
            // outer expression.
            out().code(kExpressionOpen);
            expression_items();
            out().code(kExpressionClose);
            expect(")");
            return push(token);
        }
        if (!token.quoted && is_keyword(token.text))
            fail(token, "'" + token.text + "' cannot be used as a value");
        // Backquoted names never match a value function, so a backquoted name followed by '('
        // always calls a script function.
        const CodeInfo* row = token.quoted ? nullptr : find_value(token.text);
        if (peek().is("(")) {
            next();
            out().code(kItemCall);
            const int saved = depth_;
            if (row) {
                // A value function call has an empty name followed by its row code and its shape
                // operands. A script call has the name and an argument list.
                out().string("");
                out().code(row->code);
                bool first = true;
                operand_run(row->shape, first);
            } else {
                out().string(function_name(token));
                bool first = true;
                argument_list(first);
            }
            // The operands are separate levels, so the depth is put back before the call's single
            // result is pushed.
            depth_ = saved;
            expect(")");
            return push(token);
        }
        if (row)
            fail(token, "'" + token.text + "' is a value function: write " + token.text + "(...)");
        out().code(kItemVariable);
        out().string(variable_name(token));
        push(token);
    }

    CodeWriter& out() { return assembler_.out(); }

    std::vector<Token> tokens_;
    size_t index_ = 0;
    // Present only after #function_table. Each name keeps its position for error messages.
    std::optional<std::vector<std::pair<std::string, SourcePosition>>> table_order_;
    SourcePosition table_position_;
    Assembler assembler_;
    // Innermost last, so break_statement searches it from the back.
    std::vector<Breakable> breakables_;
    // Stack entries in the current expression level. expression_items saves and resets it.
    int depth_ = 0;
};

}  // namespace

bool is_keyword(std::string_view word)
{
    return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

// Codes after which control does not fall through to the next statement. statement() and
// explicit_code() record the result, and function() uses it to decide on the implicit trailing
// code.
bool ends_control(uint16_t statement)
{
    switch (statement) {
    case code::return_:
    case code::jump:
    case code::file_jump:
    case code::exit:
    case code::return_to_title: return true;
    default: return false;
    }
}

ScriptFile compile_script(std::string_view source) { return Parser(source).run(); }

}  // namespace r72::script
