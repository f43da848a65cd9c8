#include "server/server_cursor.h"

#include <algorithm>

#include "drivers/error_codes.h"
#include "server/server_kept_rows.h"

namespace norvane::server {
namespace {

// The first page after a start is short (a single GET-like read is common);
// pages then grow while the reading goes on.
constexpr int kFirstPage = 8;
constexpr int kLargestPage = 256;

struct Term {
  std::string column;
  std::string parameter;
  bool descending = false;
};

// Rows after the terms' values in the order (before them when backward);
// `inclusive` takes the equal row too. When every term runs the same way
// the condition is one row comparison, which the key's index answers
// directly; mixed directions need the spelled-out form.
std::string Following(const std::vector<Term>& terms, bool backward, bool inclusive) {
  const bool one_way = std::all_of(terms.begin(), terms.end(),
                                   [&](const Term& term) { return term.descending == terms[0].descending; });
  if (one_way) {
    std::string columns;
    std::string parameters;
    for (const Term& term : terms) {
      columns += (columns.empty() ? "" : ", ") + term.column;
      parameters += (parameters.empty() ? "" : ", ") + term.parameter;
    }
    const char* beyond = terms[0].descending != backward ? " <" : " >";
    return "(ROW(" + columns + ")" + beyond + (inclusive ? "= " : " ") + "ROW(" + parameters + "))";
  }
  std::string any;
  std::string equal;
  for (const Term& term : terms) {
    const char* beyond = term.descending != backward ? " < " : " > ";
    any += (any.empty() ? "(" : " OR (") + equal + term.column + beyond + term.parameter + ")";
    equal += term.column + " = " + term.parameter + " AND ";
  }
  if (inclusive) any += " OR (" + equal + "TRUE)";
  return "(" + any + ")";
}

}  // namespace

void ServerCursor::StartAt(int key, Start start, std::vector<Parameter> values, std::int64_t rec,
                           bool then_by_number) {
  Clear();
  key_ = key;
  start_ = start;
  values_ = std::move(values);
  rec_ = rec;
  then_by_number_ = then_by_number;
}

void ServerCursor::KeepRows(const drivers::RowCondition* kept) {
  kept_.reset();
  if (kept) kept_ = *kept;
  entry_unfiltered_ = kept_ && (start_ == Start::kEntry || start_ == Start::kRecord);
}

std::string ServerCursor::KeptCondition(const Connection& connection, const ServerTable& table,
                                        std::vector<Parameter>& parameters) const {
  if (!kept_ || entry_unfiltered_) return {};
  return KeptRowsCondition(*kept_, table, connection.UpperCasesAsLocale(), parameters);
}

std::string ServerCursor::Condition(const ServerTable& table, bool backward,
                                    std::vector<Parameter>& parameters) const {
  const std::string rec_parameter = "$" + std::to_string(parameters.size() + 1) + "::bigint";
  if (key_ < 0) {
    if (start_ == Start::kEnds) return "TRUE";
    parameters.push_back(std::to_string(rec_));
    const bool inclusive = start_ != Start::kContinue;
    return std::string("rec ") + (backward ? "<" : ">") + (inclusive ? "= " : " ") + rec_parameter;
  }
  const TableKey& key = table.keys()[key_];
  std::string condition = table.InKey(key);
  if (start_ == Start::kEnds) return condition;
  std::vector<Term> terms;
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    parameters.push_back(i < values_.size() ? values_[i] : Parameter(""));
    terms.push_back({table.ComponentOnColumn(key, key.components[i]),
                     table.ComponentOnParameter(key, key.components[i], static_cast<int>(parameters.size())),
                     key.components[i].descending});
  }
  if (start_ != Start::kKeyValue) {
    parameters.push_back(std::to_string(rec_));
    terms.push_back({"rec", "$" + std::to_string(parameters.size()) + "::bigint", false});
  }
  return condition + " AND " + Following(terms, backward, start_ != Start::kContinue);
}

int ServerCursor::Locate(Connection& connection, const ServerTable& table, bool backward,
                         Rows& rows, int& row) {
  if (ahead_backward_ == backward && next_ < ahead_.count()) {
    rows = ahead_;
    row = next_++;
    return 0;
  }
  if (ahead_backward_ == backward && ahead_complete_) return drivers::error::kRecordNotAvailable;
  std::vector<Parameter> parameters;
  std::string condition = Condition(table, backward, parameters);
  const std::string kept = KeptCondition(connection, table, parameters);
  if (!kept.empty()) condition += " AND " + kept;
  const std::string order = key_ < 0 ? (backward ? "rec DESC" : "rec")
                                     : table.KeyOrder(table.keys()[key_], backward);
  const bool continuing = ahead_backward_ == backward && ahead_.count() > 0;
  page_ = continuing ? std::min(page_ * 2, kLargestPage) : kFirstPage;
  // The entry alone, then pages that grow as after any start.
  if (entry_unfiltered_) page_ = 1;
  const std::string sql = "SELECT " + table.select_list() + " FROM " + table.name() + " WHERE " +
                          condition + " ORDER BY " + order + " LIMIT " + std::to_string(page_);
  Rows page;
  if (int error = connection.Run(sql, parameters, &page)) return error;
  ahead_ = page;
  ahead_backward_ = backward;
  ahead_complete_ = page.count() < page_;
  next_ = 0;
  if (page.count() == 0) return drivers::error::kRecordNotAvailable;
  rows = ahead_;
  row = next_++;
  return 0;
}

void ServerCursor::MoveTo(const ServerTable& table, const Rows& rows, int row) {
  start_ = Start::kContinue;
  if (entry_unfiltered_) {
    entry_unfiltered_ = false;
    Forget();
  }
  rec_ = rows.number(row, kRecColumn);
  if (then_by_number_) {
    key_ = -1;
    then_by_number_ = false;
    Forget();
  }
  if (key_ >= 0) values_ = KeyValues(table.keys()[key_], rows, row);
}

std::vector<Parameter> ServerCursor::KeyValues(const TableKey& key, const Rows& rows, int row) {
  std::vector<Parameter> values;
  for (const KeyComponent& component : key.components) {
    values.emplace_back(std::string(rows.cell(row, kFirstFieldColumn + component.column)));
  }
  return values;
}

}  // namespace norvane::server
