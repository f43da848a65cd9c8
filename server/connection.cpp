#include "server/connection.h"

#include <atomic>
#include <charconv>

#include "drivers/error_codes.h"
#include "text/locale.h"

namespace norvane::server {
namespace {

namespace error = drivers::error;

// The driver error a server failure stands for; failures of the connection
// and everything not listed are the driver's own (90, with the server's text).
int CodeOfState(std::string_view state) {
  if (state == "23505") return error::kDuplicateKey;
  if (state == "42P01") return error::kFileNotFound;
  if (state == "42501" || state.substr(0, 2) == "28") return error::kAccessDenied;
  if (state == "55P03") return error::kFileAlreadyLocked;
  return error::kFileSystemError;
}

// A connection never waits for ever on an unreachable server, and notices
// one that went away.
constexpr const char* kKeywords[] = {"connect_timeout", "keepalives", "keepalives_idle",
                                     "application_name", "client_encoding", "dbname", nullptr};

std::atomic<std::uint64_t> rows_received{0};

// Every character but NUL, in byte order.
std::string EveryCharacter() {
  std::string every;
  for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
  return every;
}

}  // namespace

std::uint64_t RowsReceived() { return rows_received.load(); }

std::int64_t Rows::number(int row, int column) const {
  std::string_view text = cell(row, column);
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int Rows::affected() const {
  if (!result_) return 0;
  std::string_view text = PQcmdTuples(result_.get());
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Connection::~Connection() { Close(); }

namespace {

// A connection string that carries a password would keep it in the clear
// in the settings; libpq's password file or environment supplies one.
bool HoldsPassword(const std::string& conninfo) {
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
  bool found = false;
  for (PQconninfoOption* option = options; option && option->keyword; ++option) {
    if (std::string_view(option->keyword) == "password" && option->val && *option->val) found = true;
  }
  PQconninfoFree(options);
  return found;
}

}  // namespace

int Connection::Open(const std::string& conninfo) {
  Close();
  if (HoldsPassword(conninfo)) {
    failure_ = {error::kAccessDenied, "28000",
                "the connection text holds a password; keep it in the password file instead"};
    return failure_.code;
  }
  // Text travels byte for byte: every byte is a character in LATIN1.
  const char* values[] = {"10", "1", "30", "norvane", "LATIN1", conninfo.c_str(), nullptr};
  conn_ = PQconnectdbParams(kKeywords, values, /*expand_dbname=*/1);
  if (PQstatus(conn_) == CONNECTION_OK) {
    // The server's notices ("table does not exist, skipping") are not the user's concern.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    LearnUpperCase();
    return 0;
  }
  failure_ = {error::kFileSystemError, "08001", PQerrorMessage(conn_)};
  Close();
  return failure_.code;
}

// A server whose upper() cannot give a character back in LATIN1 fails the
// statement: then it folds no text as the locale does.
void Connection::LearnUpperCase() {
  Rows rows;
  upper_case_.clear();
  if (Run("SELECT upper($1::text)", {EveryCharacter()}, &rows) == 0 && rows.count() == 1)
    upper_case_ = rows.cell(0, 0);
  failure_ = {};
}

bool Connection::UpperCasesAsLocale() const {
  return !upper_case_.empty() && upper_case_ == views::ToUpper(EveryCharacter());
}

void Connection::Close() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  upper_case_.clear();
  in_transaction_ = false;
}

int Connection::Fail(PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  failure_.state = state ? state : "08006";
  failure_.message = result && *PQresultErrorMessage(result) ? PQresultErrorMessage(result)
                                                             : PQerrorMessage(conn_);
  failure_.code = PQstatus(conn_) == CONNECTION_OK ? CodeOfState(failure_.state)
                                                   : error::kFileSystemError;
  if (result) PQclear(result);
  return failure_.code;
}

int Connection::Run(const std::string& sql, const std::vector<Parameter>& parameters, Rows* rows) {
  if (!conn_) {
    failure_ = {error::kFileSystemError, "08003", "not connected to the server"};
    return failure_.code;
  }
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const Parameter& parameter : parameters) values.push_back(parameter ? parameter->c_str() : nullptr);
  PGresult* result = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) return Fail(result);
  failure_ = {};
  if (status == PGRES_TUPLES_OK) rows_received += static_cast<std::uint64_t>(PQntuples(result));
  if (rows) *rows = Rows(result);
  else PQclear(result);
  return 0;
}

int Connection::RunStep(const std::string& sql, const std::vector<Parameter>& parameters,
                        Rows* rows) {
  if (!in_transaction_) return Run(sql, parameters, rows);
  if (int error = Run("SAVEPOINT step", {})) return error;
  if (int error = Run(sql, parameters, rows)) {
    const ServerFailure failed = failure_;
    Run("ROLLBACK TO SAVEPOINT step", {});
    failure_ = failed;
    return error;
  }
  return Run("RELEASE SAVEPOINT step", {});
}

int Connection::Begin() {
  if (int error = Run("BEGIN", {})) return error;
  in_transaction_ = true;
  return 0;
}

// A transaction a failed statement spoiled would end in a silent rollback:
// that is reported, never taken for a commit.
int Connection::Commit() {
  in_transaction_ = false;
  if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
    Run("ROLLBACK", {});
    failure_ = {error::kFileSystemError, "25P02", "the transaction failed and was rolled back"};
    return failure_.code;
  }
  return Run("COMMIT", {});
}

int Connection::Rollback() {
  in_transaction_ = false;
  return Run("ROLLBACK", {});
}

std::string Connection::Quote(std::string_view identifier) const {
  char* quoted = conn_ ? PQescapeIdentifier(conn_, identifier.data(), identifier.size()) : nullptr;
  if (!quoted) return {};
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

}  // namespace norvane::server
