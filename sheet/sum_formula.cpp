/*
 * Turns the text of a sum into the token bytes of a worksheet formula, in two steps.
 * ParseSumFormula matches the text against a range and a list pattern, cuts out what stands
 * between the brackets and reads each part as a zero-based reference; SumTokens then encodes that
 * result. The patterns check only the shape, so a matching text can still be turned down for one
 * of its references or for their number.
 */
#include "sheet/sum_formula.h"

#include <cctype>

#include "platform/text_rules.h"
#include "sheet/biff_bytes.h"
#include "expr/convert.h"
#include "expr/match.h"

namespace norvane::sheet {
namespace {

constexpr std::string_view kRangePattern =
    R"re(^=SUM\([a-z,A-Z]?[0-9][0-9]?[0-9]?:[a-z,A-Z]?[0-9][0-9]?[0-9]?\)$)re";
constexpr std::string_view kListPattern =
    R"re(^=SUM\([a-z,A-Z]?[0-9][0-9]?[0-9]?{,[a-z,A-Z]?[0-9][0-9]?[0-9]?}+\)$)re";
constexpr std::string_view kOpening = "=SUM(";

constexpr unsigned kTokenRef = 0x24;
constexpr unsigned kTokenArea = 0x25;
constexpr unsigned kTokenAttr = 0x19;
constexpr unsigned kAttrSum = 0x10;
constexpr unsigned kTokenFuncVarValue = 0x42;
constexpr unsigned kFunctionSum = 4;
constexpr unsigned kRelativeRowAndColumn = 0xC000;

bool Matches(std::string_view text, std::string_view pattern) {
  return views::MatchText(text, pattern, views::kMatchRegex) == 1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One reference: an optional letter and one to three digits, a row from 1.
// The patterns let a comma stand where the letter would be; such a text is
// no reference.
std::optional<CellReference> ParseReference(std::string_view text, int own_column) {
  // Without a letter the caller's column stays: in column 3 the text 12 gives row 11, column 2,
  // while B12 gives row 11, column 1.
  CellReference reference{0, own_column - 1};
  if (!text.empty() && IsLetter(text.front())) {
    reference.column = std::toupper(static_cast<unsigned char>(text.front())) - 'A';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    reference.row = reference.row * 10 + (c - '0');
  }
  if (reference.row == 0) return std::nullopt;
  --reference.row;
  return reference;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // Two separators in a row give an empty part, which ParseReference refuses.
  for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  return parts;
}

// A parsed row is at most 998, so the flag bits never overlap it: row 2 becomes 0xC002.
unsigned TokenRow(const CellReference& reference) {
  return static_cast<unsigned>(reference.row) | kRelativeRowAndColumn;
}

}  // namespace

std::optional<SumFormula> ParseSumFormula(std::string_view text, int own_column) {
  text = platform::TrimRight(text);
  SumFormula formula;
  if (Matches(text, kRangePattern)) {
    formula.range = true;
  } else if (!Matches(text, kListPattern)) {
    return std::nullopt;
  }
  // Of the 11 characters of =SUM(A1:B3) this keeps the 5 between the brackets.
  const std::string_view arguments =
      text.substr(kOpening.size(), text.size() - kOpening.size() - 1);
  for (std::string_view part : Split(arguments, formula.range ? ':' : ',')) {
    const auto reference = ParseReference(part, own_column);
    if (!reference) return std::nullopt;
    formula.references.push_back(*reference);
  }
  if (formula.references.size() > kMaxSumReferences) return std::nullopt;
  return formula;
}

std::string SumTokens(const SumFormula& formula) {
  BiffBytes tokens;
  const auto& refs = formula.references;
  if (formula.range) {
    // Needs both corners; a parsed range has them, since its pattern holds exactly one colon.
    tokens.U8(kTokenArea).U16(TokenRow(refs[0])).U16(TokenRow(refs[1]));
    tokens.U8(refs[0].column).U8(refs[1].column);
    tokens.U8(kTokenAttr).U8(kAttrSum).U8(0);
  } else {
    // Each cell takes 4 bytes and the call 3, so the 19 cells allowed make 79, which fits a
    // one-byte length.
    for (const CellReference& reference : refs)
      tokens.U8(kTokenRef).U16(TokenRow(reference)).U8(reference.column);
    tokens.U8(kTokenFuncVarValue).U8(static_cast<unsigned>(refs.size())).U8(kFunctionSum);
  }
  return tokens.bytes();
}

}  // namespace norvane::sheet
