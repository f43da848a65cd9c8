// keel server-copy FILE CONNECTION [--back]: copies the people table of a
// store file to the table "PEOPLE" on a database server (replacing it), or
// with --back from the server into the store file (replacing its table),
// so that a user can move the people file up to a server and down again.
// CONNECTION is a libpq connection string without a password. Records keep
// their order and their values; the server's table is filled in one
// transaction, so a failed copy leaves it empty rather than half filled.

#include <ostream>

#include "drivers/error_codes.h"
#include "drivers/people_record.h"
#include "platform/file.h"
#include "server/server_driver.h"
#include "tools/keel/commands.h"
#include "tools/keel/file_statement.h"
#include "tools/keel/keel_error.h"
#include "tools/people/people_file.h"

namespace norvane::keel {
namespace {

using drivers::Operation;

constexpr const char* kServerTable = "PEOPLE";

// The people file on the server, with its own record buffer.
class ServerPeople {
 public:
  explicit ServerPeople(const std::string& connection) : connection_(connection) {
    drivers::DeclarePeopleFile(file_, record_);
    file_.driver = server::ServerEntry;
    file_.name = drivers::Text(kServerTable);
    file_.options = drivers::Text(connection_.c_str());
  }
  ~ServerPeople() { RunStatement(file_, {Operation::kDESTROY}); }

  drivers::FileDeclaration& declaration() { return file_; }
  char* record() { return record_; }

 private:
  std::string connection_;
  char record_[drivers::kPeopleRecordSize] = {};
  drivers::FileDeclaration file_;
};

void Open(drivers::FileDeclaration& file, const std::string& name) {
  RequireStatement(file, name, {Operation::kOPEN, {platform::kReadWriteDenyWrite}});
}

// Reads `from` in record order and adds every record to `to`; the count.
std::int64_t CopyRecords(drivers::FileDeclaration& from, const std::string& from_name, char* from_record,
                         drivers::FileDeclaration& to, const std::string& to_name, char* to_record) {
  std::int64_t copied = 0;
  RequireStatement(from, from_name, {Operation::kSETfile});
  for (;;) {
    const int error = RunStatement(from, {Operation::kNEXT});
    if (error == drivers::error::kRecordNotAvailable) break;
    if (error != 0) FailWithPostedError(from_name);
    std::copy(from_record, from_record + drivers::kPeopleRecordSize, to_record);
    RequireStatement(to, to_name, {Operation::kAPPEND});
    ++copied;
  }
  return copied;
}

}  // namespace

int RunServerCopy(const CommandLine& line, std::ostream& out) {
  const std::string& file_name = line.operand(0);
  const std::string server_name = "server table " + std::string(kServerTable);
  const bool back = line.Has("--back");
  people::PeopleFile store(file_name);
  ServerPeople server(line.operand(1));
  drivers::FileDeclaration& store_file = store.declaration();
  drivers::FileDeclaration& server_file = server.declaration();
  std::int64_t copied = 0;
  if (back) {
    Open(server_file, server_name);
    RequireStatement(store_file, file_name, {Operation::kCREATE});
    Open(store_file, file_name);
    RequireStatement(store_file, file_name, {Operation::kSTREAM});
    copied = CopyRecords(server_file, server_name, server.record(), store_file, file_name, store.record());
    RequireStatement(store_file, file_name, {Operation::kBUILDfile});
    RequireStatement(store_file, file_name, {Operation::kFLUSH});
  } else {
    Open(store_file, file_name);
    RequireStatement(server_file, server_name, {Operation::kCREATE});
    Open(server_file, server_name);
    RequireStatement(server_file, server_name, {Operation::kLOGOUT, {0}});
    copied = CopyRecords(store_file, file_name, store.record(), server_file, server_name, server.record());
    RequireStatement(server_file, server_name, {Operation::kCOMMIT});
  }
  RequireStatement(store_file, file_name, {Operation::kCLOSE});
  RequireStatement(server_file, server_name, {Operation::kCLOSE});
  out << (back ? server_name + " -> " + file_name : file_name + " -> " + server_name) << ": " << copied
      << " records copied\n";
  return kExitSuccess;
}

}  // namespace norvane::keel
