/*
 * Parses an expression by recursive descent into an ExprNode tree, with one token of lookahead.
 * Each binary level parses its operands at the next tighter level, and Advance reads a token and
 * looks up its name in one step, so token_ and symbol_ belong together. The first failure stays in
 * error_; from then on Advance stands still and the failure travels up to Run, which reports it
 * with the position of the current token.
 */
#include "expr/parser.h"

#include <optional>

#include "expr/binding.h"
#include "expr/error.h"
#include "expr/lexer.h"

namespace norvane::views {

namespace {

// Binding levels from loosest to tightest.
enum Level : int {
  // The numeric order matters, as ParseLevel climbs by adding 1. NOT is looser than comparison, so
  // NOT A = B negates the whole comparison; signs are tighter than power, so -2^2 is (-2)^2, or 4.
  kOrLevel = 1, kAndLevel, kNotLevel, kCompareLevel, kConcatLevel,
  kAddLevel, kMultiplyLevel, kPowerLevel, kSignLevel, kPrimaryLevel,
};

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  ParseResult Run(bool stop_at_comma) {
    ParseResult result;
    Advance();
    ExprTree tree = ParseLevel(kOrLevel);
    const bool at_end = token_.kind == TokenKind::kEnd ||
                        (stop_at_comma && IsPunct(','));
    // A tree can come back although reading the token after it failed, so error_ is tested as
    // well.
    if (tree && at_end && error_ == 0) {
      result.tree = std::move(tree);
    } else if (error_ == 0) {
      error_ = kInvalidExpressionError;
    }
    result.error = result.tree ? 0 : error_;
    result.end = token_.position;
    return result;
  }

 private:
  ExprTree Fail(int error = kInvalidExpressionError) {
    // The first error wins, so callers can use Fail again on the way up without hiding
    // kNoBindError behind the general code.
    if (error_ == 0) error_ = error;
    return nullptr;
  }
  bool Failed() const { return error_ != 0; }

  // Reads the next token and resolves a name through the scopes.
  void Advance() {
    if (Failed()) return;
    token_ = lexer_.Next();
    symbol_.reset();
    if (token_.kind == TokenKind::kError) {
      Fail();
    } else if (token_.kind == TokenKind::kName) {
      symbol_ = LookupName(token_.text);
      if (!symbol_) {
        RaiseExprError(kNoBindError, token_.text);
        Fail(kNoBindError);
      }
    }
  }

  bool IsPunct(char c) const { return token_.kind == TokenKind::kPunct && token_.punct == c; }
  bool IsOperator(Operator op) const {
    return token_.kind == TokenKind::kOperator && token_.op == op;
  }
  bool IsKeyword(Operator op) const {
    return symbol_ && symbol_->kind == SymbolKind::kKeyword && symbol_->keyword == op;
  }
  bool Expect(char c) {
    if (!IsPunct(c)) {
      Fail();
      return false;
    }
    Advance();
    return !Failed();
  }

  // The operator of `level` at the current token, if any.
  std::optional<Operator> BinaryOperatorAt(int level) const {
    if (level == kOrLevel || level == kAndLevel) {
      // AND, OR and XOR arrive as names, so they are tested before the check for operator tokens.
      // Comparing the two conditions gives AND its own level and leaves OR and XOR sharing the
      // loosest.
      for (Operator op : {Operator::kOr, Operator::kXor, Operator::kAnd}) {
        if (IsKeyword(op) && (op == Operator::kAnd) == (level == kAndLevel)) return op;
      }
      return std::nullopt;
    }
    if (token_.kind != TokenKind::kOperator) return std::nullopt;
    const Operator op = token_.op;
    switch (level) {
      case kCompareLevel: if (IsComparison(op)) return op; break;
      case kConcatLevel: if (op == Operator::kConcat) return op; break;
      case kAddLevel: if (op == Operator::kAdd || op == Operator::kSubtract) return op; break;
      case kMultiplyLevel:
        if (op == Operator::kMultiply || op == Operator::kDivide || op == Operator::kModulo) return op;
        break;
      case kPowerLevel: if (op == Operator::kPower) return op; break;
    }
    return std::nullopt;
  }

  ExprTree Checked(ExprTree node) {
    if (Failed() || !node) return Fail();
    // A chain such as A+A+A is built in a loop without nesting, yet each operator makes the tree
    // one higher, so nesting_ alone would not bound it.
    if (node->height > kMaxTreeHeight) return Fail();
    return node;
  }

  ExprTree ParseLevel(int level) {
    if (Failed()) return nullptr;
    if (level == kNotLevel) return ParseNot();
    if (level == kSignLevel) return ParseSign();
    if (level == kPrimaryLevel) return ParsePrimary();
    ExprTree left = ParseLevel(level + 1);
    // Looping makes operators of one level group to the left: 2^3^2 is (2^3)^2, or 64.
    while (left) {
      const std::optional<Operator> op = BinaryOperatorAt(level);
      if (!op) break;
      Advance();
      ExprTree right = ParseLevel(level + 1);
      if (!right) return Fail();
      left = Checked(MakeBinary(*op, std::move(left), std::move(right)));
    }
    return left;
  }

  // Prefix NOT or '~'; repeated prefixes cancel in pairs.
  ExprTree ParseNot() {
    bool negate = false;
    while (IsKeyword(Operator::kNot) || IsOperator(Operator::kNot)) {
      negate = !negate;
      Advance();
    }
    // The right side of a comparison is parsed at a tighter level than NOT, so A = NOT B is
    // refused while A = (NOT B) is accepted.
    ExprTree operand = ParseLevel(kCompareLevel);
    if (!operand || !negate) return operand;
    return Checked(MakeUnary(Operator::kNot, std::move(operand)));
  }

  // Prefix '+' (ignored) and '-'; repeated minus signs cancel in pairs.
  ExprTree ParseSign() {
    bool negate = false;
    while (IsOperator(Operator::kAdd) || IsOperator(Operator::kSubtract)) {
      if (IsOperator(Operator::kSubtract)) negate = !negate;
      Advance();
    }
    ExprTree operand = ParsePrimary();
    if (!operand || !negate) return operand;
    return Checked(MakeUnary(Operator::kNegate, std::move(operand)));
  }

  ExprTree ParsePrimary() {
    if (Failed()) return nullptr;
    ExprTree node;
    switch (token_.kind) {
      case TokenKind::kInteger: node = MakeIntegerConstant(token_.integer); break;
      case TokenKind::kReal: node = MakeRealConstant(token_.real); break;
      case TokenKind::kString: node = MakeTextConstant(std::move(token_.text)); break;
      case TokenKind::kPicture:
        node = MakeTextConstant(std::move(token_.text), ValueClass::kPicture);
        break;
      case TokenKind::kPunct:
        // Groups, calls and variables read past their own last token and return directly;
        // constants go on to the Advance below.
        if (IsPunct('(')) return Nested([this] { return ParseGroup(); });
        return Fail();
      case TokenKind::kName:
        if (symbol_->kind == SymbolKind::kFunction) return Nested([this] { return ParseCall(); });
        if (symbol_->kind == SymbolKind::kVariable) return ParseVariable();
        return Fail();
      default:
        return Fail();
    }
    Advance();
    return node;
  }

  template <typename ParseFunction>
  ExprTree Nested(ParseFunction parse) {
    // Bounds the parser's own recursion, which deepens through parentheses, calls and subscripts.
    // The count is not restored on this path, as the failure ends the parse.
    if (++nesting_ > kMaxNesting) return Fail();
    ExprTree node = parse();
    --nesting_;
    return node;
  }

  ExprTree ParseGroup() {
    Advance();  // '('
    ExprTree inner = ParseLevel(kOrLevel);
    if (!inner || !Expect(')')) return Fail();
    return inner;
  }

  ExprTree ParseCall() {
    // Taken before Advance, which resets symbol_.
    const BuiltInInfo& function = *symbol_->function;
    Advance();
    if (!IsPunct('(')) return Fail();
    // Must run while '(' is the current token: one more Advance would look up the first SQL word
    // as a name and could fail with kNoBindError.
    if (function.id == BuiltIn::kSql) {
      std::string raw;
      if (!lexer_.RawTextToClosingParenthesis(raw)) return Fail();
      Advance();
      return Checked(MakeSqlCall(std::move(raw)));
    }
    Advance();
    std::vector<ExprTree> arguments;
    if (IsPunct(')')) {
      Advance();
    } else {
      while (true) {
        // Arguments can be left out at the end but not between commas: F(A,,B) fails here, as no
        // operand starts at the second comma.
        ExprTree argument = ParseLevel(kOrLevel);
        if (!argument) return Fail();
        arguments.push_back(std::move(argument));
        if (static_cast<int>(arguments.size()) > function.max_arguments) return Fail();
        if (IsPunct(',')) {
          Advance();
          continue;
        }
        if (!Expect(')')) return Fail();
        break;
      }
    }
    return Checked(MakeCall(function.id, std::move(arguments)));
  }

  // A variable, optionally followed by [index, ... [: last]].
  ExprTree ParseVariable() {
    ExprTree node = MakeVariable(symbol_->variable, symbol_->name);
    Advance();
    if (!IsPunct('[')) return node;
    return Nested([&]() -> ExprTree {
      Advance();
      while (true) {
        ExprTree index = ParseLevel(kOrLevel);
        if (!index) return Fail();
        if (IsPunct(':')) {
          Advance();
          ExprTree last = ParseLevel(kOrLevel);
          if (!last || !Expect(']')) return Fail();
          // A slice must come last in the brackets: A[2,3:5] is the slice from 3 to 5 of the
          // subscript A[2].
          return Checked(MakeSlice(std::move(node), std::move(index), std::move(last)));
        }
        node = Checked(MakeSubscript(std::move(node), std::move(index)));
        if (!node) return nullptr;
        if (IsPunct(',')) {
          Advance();
          continue;
        }
        if (!Expect(']')) return Fail();
        // node is captured by reference, so it is not moved implicitly, and a unique_ptr cannot be
        // copied.
        return std::move(node);
      }
    });
  }

  Lexer lexer_;
  Token token_;
  std::optional<SymbolEntry> symbol_;
  int error_ = 0;
  int nesting_ = 0;
};

}  // namespace

ParseResult ParseExpression(std::string_view text) { return Parser(text).Run(false); }

ParseResult ParseListItem(std::string_view text) { return Parser(text).Run(true); }

}  // namespace norvane::views
