/*
 * Turns UTF-8 script source into a token vector in one forward pass. Lexer::run skips spaces and
 * comments, picks a reader by the first byte, and always ends the vector with one end token that
 * carries the final position. index_ is the byte offset, and position_ is the line and column that
 * advance() keeps in step with it, so every byte must be consumed through advance() for error
 * positions to stay right. Each reader throws CompileError at the first malformed number, string,
 * escape or character. A \x escape leaves a 0x7F marker before its byte for the parser to find.
 */
#include "tools/script_lexer.h"

#include <array>
#include <cctype>

namespace r72::script {

namespace {

// Longest first, so that "<<=" style prefixes are matched whole.
constexpr std::array<std::string_view, 34> kPunctuation = {
    "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "++", "--",
    "+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "&",  "|",  "(",  ")",  "{",  "}",  ",",  ";",  ":",
};

class Lexer {
public:
    explicit Lexer(std::string_view source) : source_(source) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        // Each pass reads one token. The final token keeps its default end kind, so the parser
        // always has a last token to peek at.
        for (;;) {
            skip_space_and_comments();
            Token token;
            token.position = position_;
            if (at_end()) {
                tokens.push_back(token);
                return tokens;
            }
            const unsigned char c = peek();
            // A digit always starts a number, so identifiers can never begin with one. '#' is
            // handled on its own because it is not in kPunctuation.
            if (std::isdigit(c))
                read_number(token);
            else if (c == '"')
                read_quoted(token, '"'), token.kind = TokenKind::string;
            else if (c == '`')
                read_quoted(token, '`'), token.kind = TokenKind::identifier, token.quoted = true;
            else if (c == '#')
                advance(), token.kind = TokenKind::punctuation, token.text = "#";
            else if (is_identifier_start(c))
                read_identifier(token);
            else
                read_punctuation(token);
            tokens.push_back(std::move(token));
        }
    }

private:
    bool at_end() const { return index_ >= source_.size(); }
    unsigned char peek(size_t ahead = 0) const
    {
        return index_ + ahead < source_.size() ? static_cast<unsigned char>(source_[index_ + ahead]) : 0;
    }
    void advance()
    {
        // A newline starts the next line at column 1. For a two-byte UTF-8 character such as "é",
        // the column grows once, at the lead byte.
        if (source_[index_] == '\n') {
            ++position_.line;
            position_.column = 1;
        } else if ((static_cast<unsigned char>(source_[index_]) & 0xC0) != 0x80) {
            ++position_.column;  // columns count characters, not UTF-8 continuation bytes
        }
        ++index_;
    }
    [[noreturn]] void fail(const std::string& message) const { throw CompileError(position_, message); }

    void skip_space_and_comments()
    {
        while (!at_end()) {
            if (std::isspace(peek())) {
                advance();
            } else if (peek() == '/' && peek(1) == '/') {
                while (!at_end() && peek() != '\n')
                    advance();
            } else if (peek() == '/' && peek(1) == '*') {
                const SourcePosition start = position_;
                advance(), advance();
                while (!at_end() && !(peek() == '*' && peek(1) == '/'))
                    advance();
                if (at_end())
                    throw CompileError(start, "comment is not closed");
                advance(), advance();
            } else {
                return;
            }
        }
    }

    void read_number(Token& token)
    {
        token.kind = TokenKind::integer;
        const size_t start = index_;
        int base = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            base = 16;
            advance(), advance();
        }
        uint64_t value = 0;
        size_t digits = 0;
        // Hexadecimal letters are taken only in base 16. In "12ab" the decimal read stops at 'a'
        // and the check below rejects it as malformed; "0x" with no digits leaves digits at 0.
        while (!at_end() && std::isxdigit(peek()) && (base == 16 || std::isdigit(peek()))) {
            const int digit = std::isdigit(peek()) ? peek() - '0' : std::tolower(peek()) - 'a' + 10;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            // Checked after every digit, so the 64-bit accumulator can never overflow before the
            // 32-bit limit is reached.
            if (value > 0xFFFFFFFFull)
                throw CompileError(token.position, "number is too large");
            advance();
            ++digits;
        }
        if (digits == 0 || (!at_end() && is_identifier_char(peek())))
            throw CompileError(token.position, "malformed number");
        // Hexadecimal numbers name 32-bit patterns (0xFFAF5CA6 is negative);
        // decimal numbers must fit a signed 32-bit value once negated.
        if (base == 16 && value > 0x7FFFFFFF)
            token.number = static_cast<int32_t>(static_cast<uint32_t>(value));
        else if (value > 0x80000000ull)
            throw CompileError(token.position, "number is too large");
        else
            token.number = static_cast<int64_t>(value);
        // The text is kept as written, for example "0x10" rather than 16.
        token.text.assign(source_.substr(start, index_ - start));
    }

    void read_identifier(Token& token)
    {
        token.kind = TokenKind::identifier;
        const size_t start = index_;
        // Bytes 0x80 and above count as identifier characters, so UTF-8 names are read whole.
        // Keywords are not told apart at this stage.
        while (!at_end() && is_identifier_char(peek()))
            advance();
        token.text.assign(source_.substr(start, index_ - start));
    }

    void read_quoted(Token& token, char quote)
    {
        advance();
        for (;;) {
            // A string may not span lines, and the error points at its opening quote.
            if (at_end() || peek() == '\n')
                throw CompileError(token.position, quote == '"' ? "string is not closed" : "quoted name is not closed");
            const char c = static_cast<char>(peek());
            // This also rejects a literal tab and a raw 0x7F. In token.text, 0x7F can therefore
            // only come from a \x escape, and the marker cannot be mistaken.
            if (peek() < 0x20 || peek() == 0x7F)
                fail("control character inside quotes: write it as \\x");
            if (c == quote) {
                advance();
                return;
            }
            if (c != '\\') {
                token.text += c;
                advance();
                continue;
            }
            advance();
            const char escape = static_cast<char>(peek());
            if (at_end())
                fail("unfinished escape");
            advance();
            switch (escape) {
            case 'n': token.text += '\n'; break;
            case 't': token.text += '\t'; break;
            case 'r': token.text += '\r'; break;
            case '\\': case '"': case '`': token.text += escape; break;
            case 'x': {
                int value = 0;
                for (int i = 0; i < 2; ++i) {
                    if (!std::isxdigit(peek()))
                        fail("\\x needs two hexadecimal digits");
                    value = value * 16 + (std::isdigit(peek()) ? peek() - '0' : std::tolower(peek()) - 'a' + 10);
                    advance();
                }
                if (value == 0)
                    fail("a string cannot hold a NUL byte");
                // Raw bytes are marked so that the parser passes them through
                // unconverted (see raw_byte_marker in script_parser.cpp).
                token.text += '\x7F';
                token.text += static_cast<char>(value);
                break;
            }
            default: fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    void read_punctuation(Token& token)
    {
        token.kind = TokenKind::punctuation;
        // The first match wins, so the two-character entries must stay ahead of their
        // one-character prefixes: "<=" is found before "<".
        for (std::string_view p : kPunctuation) {
            if (source_.substr(index_, p.size()) == p) {
                token.text = p;
                for (size_t i = 0; i < p.size(); ++i)
                    advance();
                return;
            }
        }
        fail(std::string("unexpected character '") + static_cast<char>(peek()) + "'");
    }

    std::string_view source_;
    size_t index_ = 0;
    SourcePosition position_;
};

}  // namespace

// Any byte of 0x80 or more qualifies, which admits every byte of a multi-byte UTF-8 character.
bool is_identifier_start(unsigned char c) { return std::isalpha(c) || c == '_' || c == '@' || c == '$' || c >= 0x80; }
bool is_identifier_char(unsigned char c) { return is_identifier_start(c) || std::isdigit(c); }

std::vector<Token> tokenize(std::string_view source) { return Lexer(source).run(); }

}  // namespace r72::script
