#pragma once
// The lexer of the expression language: names, numbers in four bases,
// string and picture constants, punctuation and operators.

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/node.h"

namespace norvane::views {

enum class TokenKind {
  kEnd,
  kError,
  kName,      // text: the name (significant part)
  kInteger,   // integer
  kReal,      // real
  kString,    // text: the string with quotes resolved
  kPicture,   // text: the picture without '@'
  kPunct,     // punct: ( ) [ ] , :
  kOperator,  // op: a binary operator, or kNot for a prefix '~'
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  Operator op = Operator::kAdd;
  char punct = 0;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string text;
  std::size_t position = 0;  // offset of the token in the text
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token Next();
  // The raw text from the current position up to the ')' that closes an
  // already opened parenthesis (parentheses inside quotes do not count),
  // consuming that ')'. False when there is none.
  bool RawTextToClosingParenthesis(std::string& raw);

 private:
  void SkipBlanks();
  Token NameToken(std::size_t start);
  Token NumberToken(std::size_t start);
  Token StringToken(std::size_t start);
  Token PictureToken(std::size_t start);
  Token OperatorToken(std::size_t start);
  bool At(std::size_t i, char c) const { return i < text_.size() && text_[i] == c; }

  std::string_view text_;
  std::size_t cursor_ = 0;
};

}  // namespace norvane::views
