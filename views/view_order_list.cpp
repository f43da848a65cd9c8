/*
 * Splits an order text into terms by letting the expression parser find where each one ends, and
 * records offsets so that a term's text can be cut out again later.
 */
#include "views/view_order_list.h"

#include "expr/parser.h"

namespace norvane::views {

std::vector<OrderTerm> ParseOrderText(std::string_view text) {
  std::vector<OrderTerm> terms;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    OrderTerm term;
    term.offset = at;
    std::size_t expression = at;
    if (text[at] == '+' || text[at] == '-') {
      term.descending = text[at] == '-';
      ++expression;
    }
    ParseResult parsed = ParseListItem(text.substr(expression));
    if (!parsed) break;
    term.tree = std::move(parsed.tree);
    // The parser counts from after the sign. In "A,-B" the second term has offset 2 and expression
    // 3, so end is 4 and length 2, sign included.
    const std::size_t end = expression + parsed.end;
    term.length = end - term.offset;
    terms.push_back(std::move(term));
    if (end >= text.size() || text[end] != ',') break;
    at = end + 1;
  }
  return terms;
}

std::string_view OrderTermText(std::string_view text, const OrderTerm& term) {
  if (term.offset >= text.size()) return {};
  return text.substr(term.offset, term.length);
}

}  // namespace norvane::views
