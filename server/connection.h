#pragma once
// One connection to the database server over libpq: statements go out with
// their values as bound parameters only, and every failure comes back as a
// driver error code with the server's own words kept for FILEERROR.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::server {

// The rows every connection of the process has received so far.
std::uint64_t RowsReceived();

// A value sent with a statement; none is SQL NULL.
using Parameter = std::optional<std::string>;

// The rows a statement returned, in text form.
class Rows {
 public:
  Rows() = default;
  explicit Rows(PGresult* result) : result_(result, PQclear) {}

  int count() const { return result_ ? PQntuples(result_.get()) : 0; }
  bool null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
  std::string_view cell(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
  }
  std::int64_t number(int row, int column) const;
  // The number of rows an UPDATE or DELETE touched.
  int affected() const;

 private:
  std::shared_ptr<PGresult> result_;
};

// The failure of the last statement: its driver error code (0: none), the
// SQLSTATE and the server's message.
struct ServerFailure {
  int code = 0;
  std::string state;
  std::string message;
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects with a libpq connection string; 0 or an error code.
  int Open(const std::string& conninfo);
  void Close();
  bool is_open() const { return conn_ != nullptr; }

  // Runs one statement; 0 and its rows, or an error code (see failure()).
  int Run(const std::string& sql, const std::vector<Parameter>& parameters, Rows* rows = nullptr);
  // Runs a statement as one step of a server transaction: inside one, a
  // failing statement is undone alone, and the transaction goes on.
  int RunStep(const std::string& sql, const std::vector<Parameter>& parameters,
              Rows* rows = nullptr);

  int Begin();
  int Commit();
  int Rollback();
  bool in_transaction() const { return in_transaction_; }

  // True when the server's upper() turns every character into what the
  // locale's case table does (the server is asked once, when connecting).
  bool UpperCasesAsLocale() const;

  // The identifier quoted by libpq for use in a statement.
  std::string Quote(std::string_view identifier) const;
  const ServerFailure& failure() const { return failure_; }

 private:
  int Fail(PGresult* result);
  void LearnUpperCase();

  PGconn* conn_ = nullptr;
  bool in_transaction_ = false;
  ServerFailure failure_;
  std::string upper_case_;  // upper() of every character but NUL; empty when unknown
};

}  // namespace norvane::server
