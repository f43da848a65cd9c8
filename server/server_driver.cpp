#include "server/server_driver.h"

#include <chrono>
#include <map>
#include <thread>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "drivers/record_fields.h"
#include "platform/clock.h"
#include "server/connection.h"
#include "server/server_cursor.h"
#include "server/server_table.h"
#include "text/big_endian.h"

namespace norvane::server {
namespace {

namespace error = drivers::error;
using drivers::DriverCall;
using drivers::DriverFileState;
using drivers::FieldType;
using drivers::FileDeclaration;
using drivers::Operation;
using Start = ServerCursor::Start;

constexpr auto kHoldRetryPause = std::chrono::milliseconds(50);

std::vector<Operation> SupportedOperations() {
  using Op = Operation;
  return {Op::kADD, Op::kBUILDfile, Op::kAPPEND, Op::kBUILDkey, Op::kCLOSE, Op::kCOMMIT,
          Op::kCREATE, Op::kDELETE, Op::kDUPLICATE, Op::kEMPTY, Op::kGETfilekey,
          Op::kGETfileptr, Op::kGETkeyptr, Op::kHOLDfile, Op::kHOLDfilesec, Op::kLOGOUT,
          Op::kNAME, Op::kNEXT, Op::kOPEN, Op::kPACK, Op::kPOINTERfile, Op::kPOINTERkey,
          Op::kFLUSH, Op::kPUT, Op::kPREVIOUS, Op::kRECORDSfile, Op::kRECORDSkey, Op::kRELEASE,
          Op::kREMOVE, Op::kROLLBACK, Op::kSETfile, Op::kSETfilekey, Op::kSETfileptr,
          Op::kSETkey, Op::kSETkeykey, Op::kSETkeyptr, Op::kSETkeykeyptr, Op::kSHARE,
          Op::kSTREAM, Op::kDUPLICATEkey, Op::kWATCH, Op::kSEND, Op::kPOSITIONfile,
          Op::kPOSITIONkey, Op::kRESETfile, Op::kRESETkey, Op::kNOMEMO, Op::kREGETfile,
          Op::kREGETkey, Op::kSET_PROPERTY, Op::kGET_PROPERTY, Op::kQUERY_KEY, Op::kQUERY_VIEW,
          Op::kCLEAR, Op::kINVIEW, Op::kENDVIEW, Op::kCOUNTRECORDS, Op::kGETSTATE,
          Op::kRESTORESTATE, Op::kFREESTATE, Op::kDESTROY};
}

const drivers::DriverDescriptor kDescriptor{
    "SERVER",
    SupportedOperations(),
    {FieldType::kByte, FieldType::kShort, FieldType::kUShort, FieldType::kDate, FieldType::kTime,
     FieldType::kLong, FieldType::kULong, FieldType::kSReal, FieldType::kReal, FieldType::kString,
     FieldType::kCString, FieldType::kGroup},
    "Database server (libpq)",
    ServerEntry};

// What GETSTATE keeps and RESTORESTATE brings back.
struct SavedPosition {
  ServerCursor cursor;
  std::optional<std::int64_t> current;
  std::int64_t version = 0;
  std::vector<char> buffer;
  std::uint32_t state_bits = 0;
};

constexpr std::uint32_t kPositionBits =
    drivers::kHasRecord | drivers::kPositioned | drivers::kFilePositioned;

struct ServerFileState final : DriverFileState {
  ServerFileState() { tests_kept_rows = true; }

  Connection connection;
  ServerTable table;
  ServerCursor cursor;
  std::optional<std::int64_t> current;  // the record pointer of the record read or added
  std::int64_t version = 0;             // its version when it was read
  std::optional<std::int64_t> held;
  int hold_seconds = -1;
  std::map<std::int32_t, SavedPosition> saved;
  std::int32_t next_saved = 1;
};

// ---- Positions: the record pointer, then each key value with its length ----

std::string EncodePosition(std::int64_t rec, const std::vector<Parameter>& values) {
  std::string position;
  views::AppendU32(position, static_cast<std::uint32_t>(rec));
  for (const Parameter& value : values) {
    views::AppendU32(position, static_cast<std::uint32_t>(value->size()));
    position += *value;
  }
  return position;
}

// The values of a key position; none when the text is not one.
std::optional<std::vector<Parameter>> DecodeValues(std::string_view position, std::size_t count) {
  std::vector<Parameter> values;
  std::size_t at = 4;
  for (std::size_t i = 0; i < count; ++i) {
    if (at + 4 > position.size()) return std::nullopt;
    const std::size_t length = views::ReadU32(position.substr(at));
    at += 4;
    if (at + length > position.size()) return std::nullopt;
    values.emplace_back(std::string(position.substr(at, length)));
    at += length;
  }
  return values;
}

// ---- Rows and the record buffer ----

std::vector<Parameter> FieldValues(const FileDeclaration& file, const ServerFileState& state) {
  std::vector<Parameter> values;
  for (std::size_t c = 0; c < state.table.columns().size(); ++c) {
    values.push_back(state.table.Value(file.record, static_cast<int>(c)));
  }
  return values;
}

std::vector<Parameter> BufferKeyValues(const FileDeclaration& file, const ServerFileState& state,
                                       const TableKey& key) {
  std::vector<Parameter> values;
  for (const KeyComponent& component : key.components) {
    values.push_back(state.table.Value(file.record, component.column));
  }
  return values;
}

void TakeRow(FileDeclaration& file, ServerFileState& state, const Rows& rows, int row) {
  for (std::size_t c = 0; c < state.table.columns().size(); ++c) {
    const int cell = kFirstFieldColumn + static_cast<int>(c);
    state.table.Store(file.record, static_cast<int>(c), rows.cell(row, cell), rows.null(row, cell));
  }
  state.current = rows.number(row, kRecColumn);
  state.version = rows.number(row, kVersionColumn);
}

int ReadRow(ServerFileState& state, std::int64_t rec, Rows& rows) {
  return state.connection.Run("SELECT " + state.table.select_list() + " FROM " +
                                  state.table.name() + " WHERE rec = $1::bigint",
                              {std::to_string(rec)}, &rows);
}

// ---- Holds: a session advisory lock on (table, record) ----

const char* const kTryLock = "SELECT pg_try_advisory_lock(hashtext($1), $2::integer)";
const char* const kUnlock = "SELECT pg_advisory_unlock(hashtext($1), $2::integer)";

int TryLock(ServerFileState& state, std::int64_t rec, bool& locked) {
  Rows rows;
  if (int error = state.connection.Run(kTryLock, {state.table.plain_name(), std::to_string(rec)}, &rows))
    return error;
  locked = rows.count() == 1 && rows.cell(0, 0) == "t";
  return 0;
}

int Unlock(ServerFileState& state, std::int64_t rec) {
  return state.connection.Run(kUnlock, {state.table.plain_name(), std::to_string(rec)});
}

void ReleaseHeld(ServerFileState& state) {
  if (!state.held) return;
  Unlock(state, *state.held);
  state.held.reset();
}

// Takes the hold, trying again until the hold time has passed (without one:
// until it succeeds).
int HoldRecord(ServerFileState& state, std::int64_t rec) {
  const std::uint64_t started = platform::MillisecondsSinceStart();
  for (;;) {
    bool locked = false;
    if (int error = TryLock(state, rec, locked)) return error;
    if (locked) break;
    const std::uint64_t waited = platform::MillisecondsSinceStart() - started;
    if (state.hold_seconds >= 0 && waited >= std::uint64_t(state.hold_seconds) * 1000) {
      return error::kRecordHeld;
    }
    std::this_thread::sleep_for(kHoldRetryPause);
  }
  state.held = rec;
  return 0;
}

int HeldByAnother(ServerFileState& state, std::int64_t rec, bool& held) {
  held = false;
  if (state.held == rec) return 0;
  bool locked = false;
  if (int error = TryLock(state, rec, locked)) return error;
  held = !locked;
  return locked ? Unlock(state, rec) : 0;
}

// The row found by a read becomes the current record, held first when a
// hold is pending (and then read again: waiting lets others change it).
int TakeFound(FileDeclaration& file, ServerFileState& state, const Rows& found, int row, int missing) {
  ReleaseHeld(state);
  state.current.reset();
  if (row < 0) return missing;
  if (!state.has(drivers::kHoldPending)) {
    TakeRow(file, state, found, row);
    return 0;
  }
  const std::int64_t rec = found.number(row, kRecColumn);
  if (int error = HoldRecord(state, rec)) return error;
  Rows fresh;
  if (int error = ReadRow(state, rec, fresh)) return error;
  if (fresh.count() == 0) {
    ReleaseHeld(state);
    return missing;
  }
  TakeRow(file, state, fresh, 0);
  return 0;
}

int TakeByPointer(FileDeclaration& file, ServerFileState& state, std::int64_t rec) {
  Rows rows;
  if (int error = ReadRow(state, rec, rows)) return error;
  return TakeFound(file, state, rows, rows.count() > 0 ? 0 : -1, error::kRecordNotFound);
}

const TableKey* KeyOfCall(const FileDeclaration& file, const ServerFileState& state,
                          const DriverCall& call, int& index) {
  index = file.KeyIndex(call.key);
  if (index < 0 || index >= static_cast<int>(state.table.keys().size())) return nullptr;
  return &state.table.keys()[index];
}

// ---- Opening and creating ----

int Connect(ServerFileState& state, const FileDeclaration& file) {
  if (state.connection.is_open()) return 0;
  if (int error = state.connection.Open(state.options)) return error;
  return state.table.Describe(file, state.connection, state.name);
}

// The stored columns must be the declaration's, in its order.
int CheckColumns(ServerFileState& state) {
  Rows rows;
  if (int error = state.connection.Run(
          "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
          "AND table_name = $1 ORDER BY ordinal_position",
          {state.table.plain_name()}, &rows)) {
    return error;
  }
  if (rows.count() == 0) return error::kFileNotFound;
  const auto& columns = state.table.columns();
  if (rows.count() != static_cast<int>(columns.size()) + kFirstFieldColumn) return error::kInvalidDeclaration;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (state.connection.Quote(rows.cell(kFirstFieldColumn + static_cast<int>(c), 0)) != columns[c].name)
      return error::kInvalidDeclaration;
  }
  return 0;
}

int Open(FileDeclaration& file, ServerFileState& state) {
  int error = Connect(state, file);
  if (!error) error = CheckColumns(state);
  if (error) state.connection.Close();
  state.cursor.Clear();
  state.current.reset();
  return error;
}

// Replaces the table with an empty one; the connection stays only when the
// file was open.
int Create(FileDeclaration& file, ServerFileState& state) {
  if (!(state.attributes & drivers::kAttrCreate)) return error::kNoCreateAttribute;
  const bool was_open = state.connection.is_open();
  int error = Connect(state, file);
  const bool own_transaction = !error && !state.connection.in_transaction();
  if (own_transaction) error = state.connection.Begin();
  if (!error) error = state.connection.Run("DROP TABLE IF EXISTS " + state.table.name(), {});
  for (const std::string& statement : state.table.CreateStatements()) {
    if (!error) error = state.connection.Run(statement, {});
  }
  if (own_transaction) {
    const int ended = error ? state.connection.Rollback() : state.connection.Commit();
    if (!error) error = ended;
  }
  if (!was_open) state.connection.Close();
  return error;
}

int Close(ServerFileState& state) {
  ReleaseHeld(state);
  // Closing the connection ends an unfinished transaction on the server
  // with a rollback.
  state.connection.Close();
  state.cursor.Clear();
  state.current.reset();
  state.saved.clear();
  state.state = 0;
  return 0;
}

// ---- Writing ----

int Add(FileDeclaration& file, ServerFileState& state) {
  const auto& columns = state.table.columns();
  std::string names;
  std::string parameters;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    names += (c ? ", " : "") + columns[c].name;
    parameters += (c ? ", $" : "$") + std::to_string(c + 1);
  }
  Rows rows;
  state.cursor.Forget();
  if (int error = state.connection.RunStep("INSERT INTO " + state.table.name() + " (" + names +
                                               ") VALUES (" + parameters + ") RETURNING rec, version",
                                           FieldValues(file, state), &rows)) {
    return error;
  }
  ReleaseHeld(state);
  state.current = rows.number(0, 0);
  state.version = rows.number(0, 1);
  return 0;
}

int Put(FileDeclaration& file, ServerFileState& state) {
  if (!state.current) return error::kRecordNotAvailable;
  const std::int64_t rec = *state.current;
  bool held = false;
  if (int error = HeldByAnother(state, rec, held)) return error;
  if (held) {
    ReleaseHeld(state);
    return error::kAccessDenied;
  }
  const auto& columns = state.table.columns();
  std::vector<Parameter> parameters = FieldValues(file, state);
  std::string sql = "UPDATE " + state.table.name() + " SET version = version + 1";
  for (std::size_t c = 0; c < columns.size(); ++c) sql += ", " + columns[c].name + " = $" + std::to_string(c + 1);
  parameters.push_back(std::to_string(rec));
  sql += " WHERE rec = $" + std::to_string(parameters.size()) + "::bigint";
  const bool watched = state.has(drivers::kWatched);
  if (watched) {
    parameters.push_back(std::to_string(state.version));
    sql += " AND version = $" + std::to_string(parameters.size()) + "::bigint";
  }
  Rows rows;
  state.cursor.Forget();
  int error = state.connection.RunStep(sql + " RETURNING version", parameters, &rows);
  if (!error && rows.count() == 1) {
    state.version = rows.number(0, 0);
  } else if (!error) {
    Rows still;
    error = ReadRow(state, rec, still);
    if (!error) error = watched && still.count() > 0 ? error::kChangedByAnotherStation : error::kRecordNotAvailable;
  }
  ReleaseHeld(state);
  return error;
}

int Delete(ServerFileState& state) {
  if (!state.current) return error::kRecordNotAvailable;
  const std::int64_t rec = *state.current;
  bool held = false;
  if (int error = HeldByAnother(state, rec, held)) return error;
  if (held) return error::kRecordNotAvailable;
  Rows rows;
  state.cursor.Forget();
  int error = state.connection.RunStep("DELETE FROM " + state.table.name() + " WHERE rec = $1::bigint",
                                       {std::to_string(rec)}, &rows);
  if (!error && rows.affected() == 0) error = error::kRecordNotAvailable;
  ReleaseHeld(state);
  state.current.reset();
  return error;
}

int Clear(FileDeclaration& file, DriverCall& call) {
  const std::int64_t n = call.Number(0);
  if (n == 0) {
    std::vector<char> blank = drivers::BlankRecord(drivers::RecordElements(file.fields), file.record_length);
    std::copy(blank.begin(), blank.end(), file.record);
  } else {
    std::fill_n(file.record, file.record_length, n > 0 ? '\xFF' : '\0');
  }
  return 0;
}

// ---- Reading ----

// The condition "every key component equals the buffer's" from parameter $1.
std::string KeyEquals(const ServerTable& table, const TableKey& key) {
  std::string condition = table.InKey(key);
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    condition += " AND " + table.ComponentOnColumn(key, key.components[i]) + " = " +
                 table.ComponentOnParameter(key, key.components[i], static_cast<int>(i) + 1);
  }
  return condition;
}

int GetByKey(FileDeclaration& file, ServerFileState& state, const DriverCall& call) {
  int index = 0;
  const TableKey* key = KeyOfCall(file, state, call, index);
  if (!key) return error::kRecordNotFound;
  Rows rows;
  if (int error = state.connection.Run("SELECT " + state.table.select_list() + " FROM " +
                                           state.table.name() + " WHERE " + KeyEquals(state.table, *key) +
                                           " ORDER BY " + state.table.KeyOrder(*key, false) + " LIMIT 1",
                                       BufferKeyValues(file, state, *key), &rows)) {
    return error;
  }
  return TakeFound(file, state, rows, rows.count() > 0 ? 0 : -1, error::kRecordNotFound);
}

int ReadInSequence(FileDeclaration& file, ServerFileState& state, bool backward) {
  Rows rows;
  int row = -1;
  int error = state.cursor.Locate(state.connection, state.table, backward, rows, row);
  if (error == error::kRecordNotAvailable) {
    ReleaseHeld(state);
    state.current.reset();
    state.cursor.Clear();
  }
  if (error) return error;
  if (int taken = TakeFound(file, state, rows, row, error::kRecordNotAvailable)) return taken;
  state.cursor.MoveTo(state.table, rows, row);
  return 0;
}

std::optional<std::int64_t> PositivePointer(std::int64_t pointer) {
  if (pointer <= 0 || pointer > 0xFFFFFFFF) return std::nullopt;
  return pointer;
}

// SETkeyptr: from that record's entry in the key; from the key's end when it is gone.
int StartAtKeyRecord(ServerFileState& state, int index, std::int64_t rec) {
  Rows rows;
  if (int error = ReadRow(state, rec, rows)) return error;
  if (rows.count() == 0) {
    state.cursor.StartAt(index, Start::kEnds);
    return 0;
  }
  state.cursor.StartAt(index, Start::kEntry,
                       ServerCursor::KeyValues(state.table.keys()[index], rows, 0), rec);
  return 0;
}

int StartSequence(Operation operation, FileDeclaration& file, ServerFileState& state,
                  const DriverCall& call) {
  const std::optional<std::int64_t> pointer = PositivePointer(call.Number(0));
  switch (operation) {
    case Operation::kSETfile: state.cursor.StartAt(-1, Start::kEnds); return 0;
    case Operation::kSETfileptr:
      state.cursor.StartAt(-1, pointer ? Start::kRecord : Start::kEnds, {}, pointer.value_or(0));
      return 0;
    case Operation::kRESETfile: {
      std::string_view position = call.Text(0);
      if (position.size() < 4) return error::kRecordNotFound;
      state.cursor.StartAt(-1, Start::kRecord, {}, views::ReadU32(position));
      return 0;
    }
    default: break;
  }
  int index = 0;
  const TableKey* key = KeyOfCall(file, state, call, index);
  if (!key) return error::kInvalidKeyFile;
  switch (operation) {
    case Operation::kSETfilekey:
    case Operation::kSETkeykey:
      state.cursor.StartAt(index, Start::kKeyValue, BufferKeyValues(file, state, *key), 0,
                           operation == Operation::kSETfilekey);
      return 0;
    case Operation::kSETkey: state.cursor.StartAt(index, Start::kEnds); return 0;
    case Operation::kSETkeyptr:
      if (!pointer) {
        state.cursor.StartAt(index, Start::kEnds);
        return 0;
      }
      return StartAtKeyRecord(state, index, *pointer);
    case Operation::kSETkeykeyptr:
      state.cursor.StartAt(index, Start::kEntry, BufferKeyValues(file, state, *key), pointer.value_or(0));
      return 0;
    default: {  // RESETkey
      std::string_view position = call.Text(0);
      std::optional<std::vector<Parameter>> values = DecodeValues(position, key->components.size());
      if (!values) return error::kRecordNotFound;
      state.cursor.StartAt(index, Start::kEntry, std::move(*values), views::ReadU32(position));
      return 0;
    }
  }
}

int PositionKey(FileDeclaration& file, ServerFileState& state, DriverCall& call) {
  int index = 0;
  const TableKey* key = KeyOfCall(file, state, call, index);
  if (!key) return error::kRecordNotFound;
  call.text = EncodePosition(state.current.value_or(0), BufferKeyValues(file, state, *key));
  return 0;
}

int Count(ServerFileState& state, const std::string& condition, std::int64_t& count) {
  Rows rows;
  if (int error = state.connection.Run("SELECT count(*) FROM " + state.table.name() + " WHERE " + condition,
                                       {}, &rows)) {
    return error;
  }
  count = rows.number(0, 0);
  return 0;
}

int CountRecords(FileDeclaration& file, ServerFileState& state, DriverCall& call, bool in_key) {
  int index = 0;
  const TableKey* key = in_key ? KeyOfCall(file, state, call, index) : nullptr;
  if (in_key && !key) return 0;
  std::int64_t count = 0;
  if (int error = Count(state, key ? state.table.InKey(*key) : "TRUE", count)) return error;
  call.result = static_cast<std::int32_t>(count);
  return 0;
}

// DUPLICATEkey: another record has the buffer's value in the unique key.
int IsDuplicate(FileDeclaration& file, ServerFileState& state, const TableKey& key, bool& duplicate) {
  duplicate = false;
  if (!key.unique) return 0;
  std::vector<Parameter> values = BufferKeyValues(file, state, key);
  values.push_back(std::to_string(state.current.value_or(0)));
  Rows rows;
  if (int error = state.connection.Run(
          "SELECT 1 FROM " + state.table.name() + " WHERE " + KeyEquals(state.table, key) + " AND rec <> $" +
              std::to_string(values.size()) + "::bigint LIMIT 1",
          values, &rows)) {
    return error;
  }
  duplicate = rows.count() > 0;
  return 0;
}

int Duplicate(FileDeclaration& file, ServerFileState& state, DriverCall& call, bool of_call_key) {
  int index = 0;
  const TableKey* only = of_call_key ? KeyOfCall(file, state, call, index) : nullptr;
  if (of_call_key && !only) return 0;
  for (const TableKey& key : state.table.keys()) {
    if (only && &key != only) continue;
    bool duplicate = false;
    if (int error = IsDuplicate(file, state, key, duplicate)) return error;
    if (duplicate) call.result = 1;
  }
  return 0;
}

int SavePosition(FileDeclaration& file, ServerFileState& state, DriverCall& call) {
  SavedPosition saved{state.cursor, state.current, state.version,
                      std::vector<char>(file.record, file.record + file.record_length),
                      state.state & kPositionBits};
  saved.cursor.Forget();
  call.result = state.next_saved++;
  state.saved.emplace(call.result, std::move(saved));
  return 0;
}

int RestorePosition(FileDeclaration& file, ServerFileState& state, const DriverCall& call) {
  auto found = state.saved.find(static_cast<std::int32_t>(call.Number(0)));
  if (found == state.saved.end()) return 0;
  const SavedPosition& saved = found->second;
  state.cursor = saved.cursor;
  state.current = saved.current;
  state.version = saved.version;
  std::copy(saved.buffer.begin(), saved.buffer.end(), file.record);
  state.state = (state.state & ~kPositionBits) | saved.state_bits;
  return 0;
}

int GetProperty(FileDeclaration& file, ServerFileState& state, DriverCall& call) {
  const int code = drivers::PropertyCode(call.Text(0));
  drivers::CommonProperty(file, state, kDescriptor, {code, call.Number(0)}, call.text);
  return 0;
}

class ServerDriver final : public drivers::Driver {
 public:
  ServerDriver() : Driver(kDescriptor) {}

  std::unique_ptr<DriverFileState> NewState() override { return std::make_unique<ServerFileState>(); }

  int Bind(const FileDeclaration& file, DriverFileState&) override {
    if (int error = drivers::CheckFieldTypes(file, kDescriptor)) return error;
    return file.record ? drivers::CheckRecordLayout(file) : error::kInvalidDeclaration;
  }

  int Perform(Operation operation, FileDeclaration& file, DriverFileState& common, DriverCall& call) override {
    auto& state = static_cast<ServerFileState&>(common);
    const int error = Dispatch(operation, file, state, call);
    if (error != error::kFileSystemError) return error;
    // The server's own failure: its SQLSTATE and words go with error 90.
    const ServerFailure& failure = state.connection.failure();
    drivers::PostFileSystemError(state.name, &file, failure.state, failure.message);
    return -1;
  }

 private:
  static int Dispatch(Operation operation, FileDeclaration& file, ServerFileState& state, DriverCall& call) {
    switch (operation) {
      case Operation::kOPEN:
      case Operation::kSHARE: return Open(file, state);
      case Operation::kCREATE: return Create(file, state);
      case Operation::kCLOSE: return Close(state);
      case Operation::kREMOVE: {
        if (int error = Connect(state, file)) return error;
        const int error = state.connection.Run("DROP TABLE " + state.table.name(), {});
        if (!state.has(drivers::kOpen)) state.connection.Close();
        return error;
      }
      case Operation::kNAME: call.text = state.name; return 0;
      case Operation::kSEND: return 0;
      case Operation::kGET_PROPERTY: return GetProperty(file, state, call);
      case Operation::kSET_PROPERTY: drivers::SetCommonProperty(state, drivers::PropertyCode(call.Text(0)), call.Text(1)); return 0;
      case Operation::kCLEAR: return Clear(file, call);
      case Operation::kBUILDkey:
      case Operation::kBUILDfile:
      case Operation::kPACK: return 0;  // the server keeps its indexes itself
      default: break;
    }
    if (!state.connection.is_open()) return error::kFileNotOpen;
    return DispatchOpen(operation, file, state, call);
  }

  static int DispatchOpen(Operation operation, FileDeclaration& file, ServerFileState& state, DriverCall& call) {
    switch (operation) {
      case Operation::kADD:
      case Operation::kAPPEND: return Add(file, state);
      case Operation::kPUT: return Put(file, state);
      case Operation::kDELETE: return Delete(state);
      case Operation::kGETfilekey: return GetByKey(file, state, call);
      case Operation::kGETfileptr:
      case Operation::kGETkeyptr: return TakeByPointer(file, state, PositivePointer(call.Number(0)).value_or(0));
      case Operation::kREGETfile:
      case Operation::kREGETkey: {
        std::string_view position = call.Text(0);
        if (position.size() < 4) return error::kRecordNotFound;
        return TakeByPointer(file, state, views::ReadU32(position));
      }
      case Operation::kSETfile:
      case Operation::kSETfileptr:
      case Operation::kRESETfile:
      case Operation::kSETfilekey:
      case Operation::kSETkey:
      case Operation::kSETkeykey:
      case Operation::kSETkeyptr:
      case Operation::kSETkeykeyptr:
      case Operation::kRESETkey: {
        const int error = StartSequence(operation, file, state, call);
        if (!error) state.cursor.KeepRows(call.kept_rows);
        return error;
      }
      case Operation::kNEXT: return ReadInSequence(file, state, false);
      case Operation::kPREVIOUS: return ReadInSequence(file, state, true);
      case Operation::kPOSITIONfile: call.text = EncodePosition(state.current.value_or(0), {}); return 0;
      case Operation::kPOSITIONkey: return PositionKey(file, state, call);
      case Operation::kPOINTERfile:
      case Operation::kPOINTERkey: call.result = static_cast<std::int32_t>(state.current.value_or(0)); return 0;
      case Operation::kDUPLICATE: return Duplicate(file, state, call, false);
      case Operation::kDUPLICATEkey: return Duplicate(file, state, call, true);
      case Operation::kRECORDSfile: return CountRecords(file, state, call, false);
      case Operation::kRECORDSkey: return CountRecords(file, state, call, true);
      case Operation::kCOUNTRECORDS: {
        std::int64_t count = 0;
        if (int error = Count(state, "TRUE", count)) return error;
        call.result = count > call.Number(0);
        return 0;
      }
      case Operation::kQUERY_KEY: call.result = state.cursor.key() + 1; return 0;
      case Operation::kHOLDfile: state.hold_seconds = -1; return 0;
      case Operation::kHOLDfilesec: state.hold_seconds = static_cast<int>(call.Number(0)); return 0;
      case Operation::kRELEASE: ReleaseHeld(state); return 0;
      case Operation::kEMPTY:
        state.cursor.Forget();
        return state.connection.RunStep("DELETE FROM " + state.table.name(), {});
      case Operation::kLOGOUT: return state.connection.Begin();
      case Operation::kCOMMIT: return state.connection.Commit();
      case Operation::kROLLBACK: state.cursor.Forget(); return state.connection.Rollback();
      case Operation::kGETSTATE: return SavePosition(file, state, call);
      case Operation::kRESTORESTATE: return RestorePosition(file, state, call);
      case Operation::kFREESTATE: state.saved.erase(static_cast<std::int32_t>(call.Number(0))); return 0;
      default: return 0;  // WATCH, NOMEMO, STREAM, FLUSH, INVIEW, ENDVIEW: nothing to do here
    }
  }
};

}  // namespace

const drivers::DriverDescriptor& ServerDescriptor() { return kDescriptor; }

std::int32_t ServerEntry(Operation operation, FileDeclaration& file, DriverCall& call) {
  static ServerDriver driver;
  return drivers::RunDriverCall(driver, operation, file, call);
}

}  // namespace norvane::server
