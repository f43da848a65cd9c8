#include "server/server_kept_rows.h"

#include <optional>

namespace norvane::server {
namespace {

using drivers::RowCondition;
using Test = RowCondition::Test;

class Translator {
 public:
  Translator(const ServerTable& table, bool upper_agrees, std::vector<Parameter>& parameters)
      : table_(table), upper_agrees_(upper_agrees), parameters_(parameters) {}

  // Empty: the part keeps every row.
  std::string Condition(const RowCondition& kept) {
    switch (kept.kind) {
      case RowCondition::Kind::kAll:
      case RowCondition::Kind::kAny: return Joined(kept);
      case RowCondition::Kind::kCompare:
        return kept.is_text ? TextComparison(kept) : NumberComparison(kept);
      case RowCondition::Kind::kBegins: return Begins(kept);
    }
    return {};
  }

 private:
  std::string Joined(const RowCondition& kept) {
    const bool all = kept.kind == RowCondition::Kind::kAll;
    const std::size_t bound_before = parameters_.size();
    std::string joined;
    for (const RowCondition& operand : kept.operands) {
      std::string part = Condition(operand);
      if (part.empty()) {
        if (all) continue;
        // One alternative keeps every row, so the whole does.
        parameters_.resize(bound_before);
        return {};
      }
      joined += (joined.empty() ? "" : all ? " AND " : " OR ") + part;
    }
    return joined.empty() ? joined : "(" + joined + ")";
  }

  std::string Bound(std::string value, const char* cast) {
    parameters_.emplace_back(std::move(value));
    return "$" + std::to_string(parameters_.size()) + cast;
  }

  static const char* Symbol(Test test) {
    switch (test) {
      case Test::kEqual: return " = ";
      case Test::kNotEqual: return " <> ";
      case Test::kLess: return " < ";
      case Test::kLessEqual: return " <= ";
      case Test::kGreater: return " > ";
      default: return " >= ";
    }
  }

  const Column* ColumnOf(const RowCondition& leaf, ColumnKind kind) const {
    const int index = table_.ColumnOfField(leaf.field);
    if (index < 0 || table_.columns()[index].kind != kind) return nullptr;
    return &table_.columns()[index];
  }

  std::string NumberComparison(const RowCondition& leaf) {
    const Column* column = ColumnOf(leaf, ColumnKind::kInteger);
    if (!column) return {};
    return "(" + column->name + Symbol(leaf.test) + Bound(std::to_string(leaf.number), "::bigint") + ")";
  }

  // The column as the leaf compares it, in byte order; empty when the
  // server cannot compare it so.
  std::string TextOperand(const RowCondition& leaf, std::size_t& size) const {
    const Column* column = ColumnOf(leaf, ColumnKind::kText);
    if (!column || (leaf.upper && !upper_agrees_)) return {};
    size = column->size;
    return table_.TextExpression(column->name, leaf.upper);
  }

  // The view pads the shorter text with blanks; the server keeps texts
  // without trailing blanks and takes the shorter text as the lesser. The
  // two agree on equality, and on order except where a text goes on after
  // the other with characters below the blank. So an upper bound becomes
  // "not after the bound padded to the field's size" and a lower bound
  // "not before the bound's part ahead of its first blank or control
  // character": both hold for every text the view's test admits.
  std::string TextComparison(const RowCondition& leaf) {
    std::size_t size = 0;
    const std::string operand = TextOperand(leaf, size);
    if (operand.empty()) return {};
    std::string value = leaf.text;
    value.erase(value.find_last_not_of(' ') + 1);
    switch (leaf.test) {
      case Test::kEqual:
      case Test::kNotEqual: break;
      case Test::kLess:
      case Test::kLessEqual:
        if (value.size() < size) value.resize(size, ' ');
        return "(" + operand + " <= " + Bound(std::move(value), "::text") + ")";
      default:
        value = AheadOfBlank(value);
        if (value.empty()) return {};
        return "(" + operand + " >= " + Bound(std::move(value), "::text") + ")";
    }
    return "(" + operand + Symbol(leaf.test) + Bound(std::move(value), "::text") + ")";
  }

  // Texts that begin with the leaf's text lie between it and its successor
  // in byte order; the part ahead of a blank or control character is as far
  // as the view's padded comparison is sure to agree.
  std::string Begins(const RowCondition& leaf) {
    std::size_t size = 0;
    const std::string operand = TextOperand(leaf, size);
    const std::string prefix = AheadOfBlank(leaf.text);
    if (operand.empty() || prefix.empty()) return {};
    std::string condition = "(" + operand + " >= " + Bound(prefix, "::text");
    if (std::optional<std::string> successor = ByteSuccessor(prefix))
      condition += " AND " + operand + " < " + Bound(std::move(*successor), "::text");
    return condition + ")";
  }

  static std::string AheadOfBlank(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
    return text.substr(0, end);
  }

  // The least text after every text that begins with `text`.
  static std::optional<std::string> ByteSuccessor(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) == 0xFF) text.pop_back();
    if (text.empty()) return std::nullopt;
    text.back() = static_cast<char>(static_cast<unsigned char>(text.back()) + 1);
    return text;
  }

  const ServerTable& table_;
  bool upper_agrees_;
  std::vector<Parameter>& parameters_;
};

}  // namespace

std::string KeptRowsCondition(const RowCondition& kept, const ServerTable& table,
                              bool upper_agrees, std::vector<Parameter>& parameters) {
  return Translator(table, upper_agrees, parameters).Condition(kept);
}

}  // namespace norvane::server
