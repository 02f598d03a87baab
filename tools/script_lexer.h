// Tokens of the script language. Source files are UTF-8; identifiers and
// strings are turned into Shift-JIS bytes by the parser.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace r72::script {

struct SourcePosition {
    int line = 1;
    int column = 1;
};

// A compile error with the position it points at; the command line adds
// the file name.
class CompileError : public std::runtime_error {
public:
    CompileError(SourcePosition position, const std::string& message)
        : std::runtime_error(message), position_(position) {}
    SourcePosition position() const { return position_; }

private:
    SourcePosition position_;
};

enum class TokenKind {
    identifier,  // also a `quoted` name (quoted = true)
    integer,
    string,
    punctuation,  // operators and separators, text holds them
    end,
};

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;     // identifier or punctuation as written; string contents after escapes (UTF-8 with raw bytes)
    int64_t number = 0;   // integer value
    bool quoted = false;  // identifier written in backquotes: never a keyword or code name
    SourcePosition position;

    bool is(std::string_view punctuation) const { return kind == TokenKind::punctuation && text == punctuation; }
    bool is_word(std::string_view word) const { return kind == TokenKind::identifier && !quoted && text == word; }
};

// Splits the whole source; throws CompileError on a bad character, an
// unterminated string or comment, or a number out of range.
std::vector<Token> tokenize(std::string_view source);

// Identifier characters: letters, digits, '_', '@', '$' and any byte of a
// multi-byte character; the first may not be a digit.
bool is_identifier_start(unsigned char c);
bool is_identifier_char(unsigned char c);

}  // namespace r72::script
