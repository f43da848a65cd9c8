/*
 * Drives the people file through its driver, one statement per step, to carry out the benchmark's
 * workloads. Rows travel through the single record buffer owned by `file_`: a workload writes a
 * person or key value there, issues a statement, and reads the answer back from the same bytes.
 * Statement hands back the error code where a failure may be expected, while Require turns it into
 * a BenchFailure. The filtered workload goes through a view on the same file, so its rows arrive
 * in that buffer too. A workload needs the file open, which Recreate takes care of. The last-name
 * build is a sequence: DropLastNameEntries, BuildLastNameKey, EndLastNameBuild.
 */
#include "bench/keel_people_store.h"

#include <cstring>
#include <fstream>

#include "drivers/error_codes.h"
#include "drivers/error_state.h"
#include "drivers/people_record.h"
#include "expr/binding.h"
#include "platform/file.h"
#include "store/file_header.h"
#include "store/page.h"
#include "store/store_names.h"
#include "views/view_declaration.h"
#include "views/view_driver.h"

namespace norvane::bench {
namespace {

using drivers::Operation;
using drivers::kPeopleFirstNameOffset;
using drivers::kPeopleGenderOffset;
using drivers::kPeopleIdOffset;
using drivers::kPeopleLastNameOffset;

// Takes code and text from the current error, so call it before another statement can replace
// them.
std::string Failure(Operation operation) {
  const drivers::ErrorState& error = drivers::CurrentError();
  return "store: " + std::string(drivers::OperationName(operation)) + " failed with " +
         std::to_string(error.code) + " " + error.text;
}

// One statement on a view that must succeed.
void RequireOnView(views::ViewFile& view, Operation operation,
                   std::initializer_list<std::int64_t> numbers = {},
                   std::initializer_list<std::string> texts = {}) {
  drivers::DriverCall call;
  call.numbers = numbers;
  call.texts = texts;
  view.driver(operation, view, call);
  if (drivers::CurrentError().code != 0) throw BenchFailure(Failure(operation));
}

// The change count in the header of the store file `path`; every commit
// raises it twice (the logged header, then the clean one).
std::uint64_t ChangeCount(const std::filesystem::path& path) {
  // The buffer starts as zeros, so a file shorter than a header leaves zeros at its end; Decode
  // then decides whether the header is accepted.
  std::string bytes(store::kHeaderBytes, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  store::FileHeader header;
  if (!store::FileHeader::Decode(bytes, header)) throw BenchFailure("store: cannot read the header of " + path.string());
  return header.change_count;
}

// Turns a rise of the change count into commits: from 10 to 16 is (16 - 10) / 2 = 3.
constexpr std::uint64_t kCountsPerCommit = 2;

// The name range is half open: a last name equal to `low` passes, one equal to `high` does not.
std::string FilterText(const ViewFilter& filter) {
  return "PEO:Gender = '" + filter.gender + "' AND PEO:LastName >= '" + filter.low +
         "' AND PEO:LastName < '" + filter.high + "'";
}

}  // namespace

// `file_` must be built from `directory_`, as the parameter has been moved from by then. That
// relies on `directory_` being declared before `file_` in the class.
KeelPeopleStore::KeelPeopleStore(std::filesystem::path directory)
    : directory_(std::move(directory)), file_((directory_ / "PEOPLE").string()) {
  char* record = file_.record();
  // The view's order and filter are texts that name fields, so these names are tied to places in
  // the record buffer.
  views::BIND("PEO:Id", views::ValueRef(views::VarType::kLong, record + kPeopleIdOffset, 4));
  views::BIND("PEO:LastName",
              views::ValueRef(views::VarType::kString, record + kPeopleLastNameOffset, people::kNameSize));
  views::BIND("PEO:Gender", views::ValueRef(views::VarType::kString, record + kPeopleGenderOffset, 1));
}

KeelPeopleStore::~KeelPeopleStore() {
  // Statement and not Require, because an exception leaving a destructor ends the program.
  if (open_) Statement(Operation::kCLOSE);  // on the way out of a failure: nothing to report to
}

// `call_` is reused, so its key, numbers and texts are all reset here; otherwise the arguments of
// an earlier Require would go along with this statement.
int KeelPeopleStore::Statement(Operation operation, const drivers::KeyDeclaration* key) {
  call_.key = key;
  call_.numbers.clear();
  call_.texts.clear();
  file_.declaration().driver(operation, file_.declaration(), call_);
  return drivers::CurrentError().code;
}

void KeelPeopleStore::Require(Operation operation, const drivers::KeyDeclaration* key,
                              std::initializer_list<std::int64_t> numbers,
                              std::initializer_list<std::string> texts) {
  call_.key = key;
  call_.numbers = numbers;
  call_.texts = texts;
  file_.declaration().driver(operation, file_.declaration(), call_);
  if (drivers::CurrentError().code != 0) throw BenchFailure(Failure(operation));
}

void KeelPeopleStore::Open(std::int64_t mode) {
  Require(Operation::kOPEN, nullptr, {mode});
  // Set after the statement has succeeded, so a failed open leaves nothing for Close or the
  // destructor to close.
  open_ = true;
}

void KeelPeopleStore::Close() {
  if (!open_) return;
  // Cleared before the statement: if CLOSE fails and throws, the destructor does not try it again.
  open_ = false;
  Require(Operation::kCLOSE);
}

void KeelPeopleStore::Recreate() {
  // The file is closed before its directory is removed, and the directory must exist again before
  // CREATE. CREATE is followed by an explicit open, which leaves the file shared.
  Close();
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  Require(Operation::kCREATE);
  Open(platform::kReadWriteDenyNone);
}

// Leaves the commits to the caller: the same ADDs run inside a transaction, in stream mode or
// outside both.
void KeelPeopleStore::AddAll(const std::vector<people::Person>& people) {
  for (const people::Person& person : people) {
    people::StorePerson(person, file_.record());
    if (Statement(Operation::kADD) != 0) throw BenchFailure(Failure(Operation::kADD));
  }
}

// `commits` is for the peer: the store paces its own commits.
std::uint64_t KeelPeopleStore::Load(const std::vector<people::Person>& people, LoadMode mode,
                                    std::uint64_t) {
  const bool stream = mode == LoadMode::kStream;
  const std::filesystem::path path = directory_ / ("PEOPLE" + std::string(store::kDefaultExtension));
  // An empty file has no header to decode, so its count starts from 0.
  const std::uint64_t count_before = std::filesystem::file_size(path) == 0 ? 0 : ChangeCount(path);
  Require(stream ? Operation::kSTREAM : Operation::kLOGOUT);
  AddAll(people);
  Require(stream ? Operation::kFLUSH : Operation::kCOMMIT);
  // Read after COMMIT or FLUSH, so that the header includes the last commit.
  return (ChangeCount(path) - count_before) / kCountsPerCommit;
}

void KeelPeopleStore::InsertEachDurably(const std::vector<people::Person>& people) {
  AddAll(people);  // outside a transaction and stream mode every ADD commits
}

Tally KeelPeopleStore::LookUp(const std::vector<std::int32_t>& ids) {
  char* record = file_.record();
  Tally tally;
  for (std::int32_t id : ids) {
    // The id goes into the key field of the buffer, where the GET looks for it; a found row then
    // overwrites the buffer.
    std::memcpy(record + kPeopleIdOffset, &id, sizeof id);
    const int error = Statement(Operation::kGETfilekey, &file_.key_id());
    // An id without a person is an answer and not a failure: it adds nothing to the tally.
    if (error == drivers::error::kRecordNotFound) continue;
    if (error != 0) throw BenchFailure(Failure(Operation::kGETfilekey));
    ++tally.rows;
    // The tally takes the id the store returned and not the one asked for, so a wrong row would
    // change the digest.
    std::int32_t found = 0;
    std::memcpy(&found, record + kPeopleIdOffset, sizeof found);
    tally.Add(static_cast<std::uint64_t>(found));
    tally.AddField(record + kPeopleFirstNameOffset, people::kNameSize);
  }
  return tally;
}

void KeelPeopleStore::AddRow(Tally& tally) {
  const char* record = file_.record();
  ++tally.rows;
  tally.AddField(record + kPeopleLastNameOffset, people::kNameSize);
  std::int32_t id = 0;
  std::memcpy(&id, record + kPeopleIdOffset, sizeof id);
  tally.Add(static_cast<std::uint64_t>(id));
}

Tally KeelPeopleStore::ScanByLastName(Direction direction) {
  const Operation step = direction == Direction::kForwards ? Operation::kNEXT : Operation::kPREVIOUS;
  // One SET serves both directions; whether the scan runs up or down the key depends on the
  // statement repeated below.
  Require(Operation::kSETkey, &file_.key_last_name());
  Tally tally;
  int error = 0;
  while ((error = Statement(step)) == 0) AddRow(tally);
  // The loop stops at any error, and running out of records is the one that means the scan is
  // complete.
  if (error != drivers::error::kRecordNotAvailable) throw BenchFailure(Failure(step));
  return tally;
}

Tally KeelPeopleStore::FilteredRows(const ViewFilter& filter) {
  views::ViewDeclaration declaration;
  // The view reads through the declaration of `file_`, which is why AddRow finds the view's rows
  // in the usual record buffer.
  declaration.primary.file = &file_.declaration();
  views::ViewFile view(std::move(declaration), "PeopleView");
  RequireOnView(view, Operation::kOPEN, {platform::kReadDenyNone});
  // Order and filter are given to the open view before SET starts the reading. The property number
  // travels as text, ahead of its value.
  RequireOnView(view, Operation::kSET_PROPERTY, {0},
                {std::to_string(drivers::prop::kOrder), "PEO:LastName"});
  RequireOnView(view, Operation::kSET_PROPERTY, {0},
                {std::to_string(drivers::prop::kFilter), FilterText(filter)});
  RequireOnView(view, Operation::kSETview);
  Tally tally;
  // NEXT is issued directly and not through RequireOnView, which would throw at the normal end of
  // the rows.
  drivers::DriverCall call;
  while (view.driver(Operation::kNEXT, view, call), drivers::CurrentError().code == 0) AddRow(tally);
  if (drivers::CurrentError().code != drivers::error::kRecordNotAvailable) throw BenchFailure(Failure(Operation::kNEXT));
  RequireOnView(view, Operation::kCLOSE);
  return tally;
}

// The records again in a new file through APPEND, which maintains no key;
// then the id key is built, so that only the last-name key is left to build.
void KeelPeopleStore::DropLastNameEntries(const std::vector<people::Person>& stored) {
  Recreate();
  Require(Operation::kLOGOUT);
  for (const people::Person& person : stored) {
    people::StorePerson(person, file_.record());
    if (Statement(Operation::kAPPEND) != 0) throw BenchFailure(Failure(Operation::kAPPEND));
  }
  Require(Operation::kCOMMIT);
  // A key build needs the file to itself. The file is opened afresh after
  // the id key's build, so that the last-name build starts from a cold cache.
  Close();
  Open(platform::kReadWriteDenyAll);
  Require(Operation::kBUILDkey, &file_.key_id());
  Close();
  Open(platform::kReadWriteDenyAll);
}

// Expects the file as DropLastNameEntries leaves it: open with all others denied.
void KeelPeopleStore::BuildLastNameKey() { Require(Operation::kBUILDkey, &file_.key_last_name()); }

void KeelPeopleStore::EndLastNameBuild() {
  Close();
  Open(platform::kReadWriteDenyNone);
}

void KeelPeopleStore::ChangeLastNames(const std::vector<NameChange>& changes) {
  char* record = file_.record();
  Require(Operation::kLOGOUT);
  for (const NameChange& change : changes) {
    std::memcpy(record + kPeopleIdOffset, &change.id, sizeof change.id);
    // Unlike in LookUp, an id that is not found is a failure here.
    if (Statement(Operation::kGETfilekey, &file_.key_id()) != 0) {
      throw BenchFailure(Failure(Operation::kGETfilekey));
    }
    // The whole person is loaded and stored again, so the first name and gender survive the PUT.
    people::Person person = people::LoadPerson(record);
    person.last_name = change.last_name;
    people::StorePerson(person, record);
    if (Statement(Operation::kPUT) != 0) throw BenchFailure(Failure(Operation::kPUT));
  }
  Require(Operation::kCOMMIT);
}

}  // namespace norvane::bench
