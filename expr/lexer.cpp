/*
 * Turns expression text into tokens, one per call of Next. Next skips blanks, picks a reader by
 * the first character, and that reader moves cursor_ past what it took; the cursor is the state
 * that links one call to the next. After an error token the cursor may stand before or behind the
 * bad text, so a caller should stop there. The lexer holds a view, so the text must outlive it.
 */
#include "expr/lexer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "expr/binding.h"
#include "text/locale.h"

namespace norvane::views {

namespace {

constexpr int kMaxExponent = 400;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return IsLetter(static_cast<unsigned char>(c)); }
// The colon counts as a name character, so I:3 is one name; a slice bound that is a name needs a
// blank before the colon, as in [I :3].
bool IsNameChar(char c) { return IsLetterChar(c) || IsDecimalDigit(c) || c == '_' || c == ':'; }

int DigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

int BaseOfSuffix(char c) {
  switch (c) {
    case 'H': case 'h': return 16;
    case 'O': case 'o': return 8;
    case 'B': case 'b': return 2;
    default: return 10;
  }
}

bool AllDigitsOf(std::string_view digits, int base) {
  for (char c : digits) {
    if (DigitValue(c) >= base) return false;
  }
  return true;
}

// Whether a digit string without leading zeros is small enough to be read as
// a 32-bit integer in its base (decimal values above 2^31 - 1 are then made reals).
bool FitsInteger(std::string_view digits, int base) {
  // Digit counts stand in for a value check. Octal 37777777777 has eleven digits and equals 2^32 -
  // 1, while a first digit of 4 would need a 33rd bit. Ten decimal digits starting with 2 may
  // still exceed 2^31 - 1, which IntegerNumber checks afterwards.
  switch (base) {
    case 2: return digits.size() <= 31;
    case 8: return digits.size() < 11 || (digits.size() == 11 && digits[0] <= '3');
    case 16: return digits.size() <= 8;
    default: return digits.size() < 10 || (digits.size() == 10 && digits[0] <= '2');
  }
}

Token ErrorAt(std::size_t position) {
  Token token;
  token.kind = TokenKind::kError;
  token.position = position;
  return token;
}

Token IntegerNumber(std::string_view digits, int base) {
  // Leading zeros must go first because FitsInteger counts digits. For 000 the search finds
  // nothing, min turns npos into the full length, and the empty rest reads as 0.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  Token token;
  if (FitsInteger(digits, base)) {
    std::uint64_t value = 0;
    for (char c : digits) value = value * base + DigitValue(c);
    // Other bases may set the sign bit: 0FFFFFFFFH gives 4294967295, which the casts wrap to -1.
    // Decimal 2147483648 is refused here and becomes a real.
    if (base != 10 || value <= std::numeric_limits<std::int32_t>::max()) {
      token.kind = TokenKind::kInteger;
      token.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
      return token;
    }
  }
  double value = 0.0;
  for (char c : digits) value = value * base + DigitValue(c);
  token.kind = TokenKind::kReal;
  token.real = value;
  return token;
}

// Reads the exponent digits at `i` with saturation.
int ExponentValue(std::string_view text, std::size_t& i) {
  int value = 0;
  while (i < text.size() && IsDecimalDigit(text[i])) {
    // Clamping one above kMaxExponent prevents int overflow and still lets RealNumber see that the
    // exponent is out of range.
    value = std::min(value * 10 + (text[i] - '0'), kMaxExponent + 1);
    ++i;
  }
  return value;
}

double RealNumber(std::string_view integer_part, std::string_view fraction, int exponent) {
  if (exponent > kMaxExponent) return std::numeric_limits<double>::max();
  if (exponent < -kMaxExponent) return 0.0;
  std::string text(integer_part.empty() ? "0" : integer_part);
  text += '.';
  text += fraction;
  text += 'e';
  text += std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves value untouched here and does not tell overflow from underflow, so the
  // decimal magnitude decides: 12.0E399 gives 2 + 399 = 401 and the largest double, 0.5E-399 gives
  // 0 - 399 and 0.0.
  if (error == std::errc::result_out_of_range) {
    // Overflow when the digits before the point reach beyond the exponent's reach.
    const std::size_t leading_zeros = std::min(integer_part.find_first_not_of('0'), integer_part.size());
    const auto magnitude = static_cast<std::int64_t>(integer_part.size() - leading_zeros) + exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
  }
  return value;
}

}  // namespace

void Lexer::SkipBlanks() {
  while (cursor_ < text_.size() && IsWhiteSpace(text_[cursor_])) ++cursor_;
}

Token Lexer::Next() {
  SkipBlanks();
  const std::size_t start = cursor_;
  Token token;
  token.position = start;
  if (start >= text_.size()) return token;
  const char c = text_[start];
  // A '?' starts a name if a letter follows; otherwise it falls through to OperatorToken and
  // becomes an error.
  if (IsLetterChar(c) || c == '_' || (c == '?' && start + 1 < text_.size() && IsLetterChar(text_[start + 1]))) {
    token = NameToken(start);
  } else if (IsDecimalDigit(c) || c == '.') {
    token = NumberToken(start);
  } else if (c == '\'') {
    token = StringToken(start);
  } else if (c == '@') {
    token = PictureToken(start);
  } else if (std::string_view("()[],:").find(c) != std::string_view::npos) {
    token.kind = TokenKind::kPunct;
    token.punct = c;
    cursor_ = start + 1;
  } else {
    token = OperatorToken(start);
  }
  token.position = start;
  return token;
}

Token Lexer::NameToken(std::size_t start) {
  std::size_t i = start + 1;
  while (i < text_.size() && IsNameChar(text_[i])) ++i;
  if (At(i, '"') || At(i, '#') || At(i, '$')) ++i;
  cursor_ = i;
  Token token;
  token.kind = TokenKind::kName;
  // Characters past kMaxNameLength are consumed but dropped, a closing mark included, so long
  // names with the same beginning give the same text.
  token.text = std::string(text_.substr(start, std::min(i - start, kMaxNameLength)));
  return token;
}

Token Lexer::NumberToken(std::size_t start) {
  std::size_t i = start;
  while (i < text_.size() && (IsLetterChar(text_[i]) || IsDecimalDigit(text_[i]))) ++i;
  const std::string_view word = text_.substr(start, i - start);
  if (!At(i, '.')) {
    cursor_ = i;
    const int base = BaseOfSuffix(word.back());
    // 1BH is 1B in base 16, or 27, and 101B is 5. In 19B the 9 does not fit base 2, so the word
    // falls through to the decimal test and fails there on the B.
    if (base != 10 && word.size() > 1 && AllDigitsOf(word.substr(0, word.size() - 1), base)) {
      return IntegerNumber(word.substr(0, word.size() - 1), base);
    }
    if (!AllDigitsOf(word, 10)) return ErrorAt(start);
    return IntegerNumber(word, 10);
  }
  // A decimal point may follow only a decimal integer part.
  if (!AllDigitsOf(word, 10)) return ErrorAt(start);
  std::size_t j = i + 1;
  while (j < text_.size() && IsDecimalDigit(text_[j])) ++j;
  const std::string_view fraction = text_.substr(i + 1, j - i - 1);
  if (word.empty() && fraction.empty()) return ErrorAt(start);
  int exponent = 0;
  if (At(j, 'E') || At(j, 'e')) {
    ++j;
    const bool negative = At(j, '-');
    if (At(j, '-') || At(j, '+')) ++j;
    // Once an E follows the fraction, digits are required, so 1.5E+ is an error rather than 1.5
    // and a name.
    if (j >= text_.size() || !IsDecimalDigit(text_[j])) return ErrorAt(start);
    exponent = ExponentValue(text_, j);
    if (negative) exponent = -exponent;
  }
  cursor_ = j;
  Token token;
  token.kind = TokenKind::kReal;
  token.real = RealNumber(word, fraction, exponent);
  return token;
}

Token Lexer::StringToken(std::size_t start) {
  Token token;
  token.kind = TokenKind::kString;
  std::size_t i = start + 1;
  while (true) {
    const std::size_t quote = text_.find('\'', i);
    if (quote == std::string_view::npos) return ErrorAt(start);
    token.text.append(text_.substr(i, quote - i));
    // A doubled quote stands for one quote and continues the string, so 'it''s' yields it's.
    if (!At(quote + 1, '\'')) {
      cursor_ = quote + 1;
      return token;
    }
    token.text += '\'';
    i = quote + 2;
  }
}

Token Lexer::PictureToken(std::size_t start) {
  const std::size_t letter_at = start + 1;
  if (letter_at >= text_.size() || !IsLetterChar(text_[letter_at])) return ErrorAt(start);
  const char letter = text_[letter_at];
  const char kind = static_cast<char>(ToUpper(static_cast<unsigned char>(letter)));
  std::size_t end = 0;  // one past the picture's last character
  // These two kinds end at their own letter in the case it was written, so @pAPBp ends at the
  // second small p, and blanks or commas inside are kept.
  if (kind == 'K' || kind == 'P') {
    const std::size_t close = text_.find(letter, letter_at + 1);
    if (close == std::string_view::npos) return ErrorAt(start);
    end = close + 1;
  } else {
    bool in_tilde = false;
    int depth = 0;
    std::size_t i = letter_at + 1;
    for (; i < text_.size(); ++i) {
      const char c = text_[i];
      // The order of the tests matters: text between tildes hides parentheses, and both hide the
      // characters that would end the picture.
      if (kind == 'N' && c == '~') {
        in_tilde = !in_tilde;
      } else if (in_tilde) {
        continue;
      } else if (kind == 'N' && c == '(') {
        ++depth;
      } else if (depth > 0) {
        if (c == ')') --depth;
      } else if (IsWhiteSpace(c) || c == ',' || c == ')') {
        break;
      } else if (c == 'B' || c == 'b') {
        // A B belongs to the picture as its last character, so it is stepped over before stopping:
        // @D1B) gives D1B and leaves the ')'.
        ++i;
        break;
      }
    }
    if (in_tilde || depth > 0) return ErrorAt(start);
    end = i;
  }
  cursor_ = end;
  Token token;
  token.kind = TokenKind::kPicture;
  token.text = std::string(text_.substr(letter_at, end - letter_at));
  return token;
}

Token Lexer::OperatorToken(std::size_t start) {
  const char c = text_[start];
  const char next = start + 1 < text_.size() ? text_[start + 1] : '\0';
  Token token;
  token.kind = TokenKind::kOperator;
  std::size_t length = 1;
  auto two = [&](Operator op) {
    token.op = op;
    length = 2;
  };
  switch (c) {
    case '+': token.op = Operator::kAdd; break;
    case '-': token.op = Operator::kSubtract; break;
    case '*': token.op = Operator::kMultiply; break;
    case '/': token.op = Operator::kDivide; break;
    case '%': token.op = Operator::kModulo; break;
    case '^': token.op = Operator::kPower; break;
    case '&': token.op = Operator::kConcat; break;
    case '=':
      if (next == '<') two(Operator::kLessEqual);
      else if (next == '>') two(Operator::kGreaterEqual);
      else token.op = Operator::kEqual;
      break;
    case '<':
      if (next == '>') two(Operator::kNotEqual);
      else if (next == '=') two(Operator::kLessEqual);
      else token.op = Operator::kLess;
      break;
    case '>':
      if (next == '=') two(Operator::kGreaterEqual);
      else token.op = Operator::kGreater;
      break;
    // A tilde joined to a comparison negates it, so ~> becomes kLessEqual and ~< becomes
    // kGreaterEqual. Alone it is the prefix kNot.
    case '~':
      if (next == '=') two(Operator::kNotEqual);
      else if (next == '>') two(Operator::kLessEqual);
      else if (next == '<') two(Operator::kGreaterEqual);
      else token.op = Operator::kNot;
      break;
    default:
      return ErrorAt(start);
  }
  cursor_ = start + length;
  return token;
}

// Needs cursor_ just behind the opening parenthesis, so the parser calls this while '(' is still
// its current token. A doubled quote inside a string toggles in_quotes twice and so leaves it set.
bool Lexer::RawTextToClosingParenthesis(std::string& raw) {
  int depth = 0;
  bool in_quotes = false;
  for (std::size_t i = cursor_; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '\'') {
      in_quotes = !in_quotes;
    } else if (in_quotes) {
      continue;
    } else if (c == '(') {
      // In F(1)) the first ')' lowers depth from 1 to 0; the second, met at 0, ends the raw text.
      ++depth;
    } else if (c == ')' && depth-- == 0) {
      raw = std::string(text_.substr(cursor_, i - cursor_));
      cursor_ = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace norvane::views
