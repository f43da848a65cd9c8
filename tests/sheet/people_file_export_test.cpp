// The export of a real people file of the record store, in record order and
// in the order of each of its keys.

#include <gtest/gtest.h>

#include "drivers/error_state.h"
#include "platform/text_rules.h"
#include "sheet/export_fields.h"
#include "sheet/export_job.h"
#include "sheet/file_record_source.h"
#include "drivers/file_statement.h"
#include "drivers/people_record.h"
#include "store/keelbase_driver.h"
#include "tests/sheet/people_records.h"
#include "tests/sheet/sheet_fixture.h"
#include "expr/convert.h"

namespace norvane::sheet {
namespace {

using drivers::Operation;
using testing::Person;
using testing::RunReader;
using testing::TempDir;

// The people file as the data dictionary declares it.
class PeopleFile {
 public:
  // The file's name is taken from the member, since the parameter has already been moved from. The
  // member outlasts the destructor's body, where the file is destroyed.
  explicit PeopleFile(std::string name) : name_(std::move(name)) {
    drivers::DeclarePeopleFile(file, record);
    file.driver = &store::KeelbaseEntry;
    file.name = drivers::Text(name_.c_str());
  }
  ~PeopleFile() {
    // A test may only declare the file and never create it; then there is no state and nothing to
    // destroy.
    if (file.state) RunStatement(file, Operation::kDESTROY);
  }

  drivers::FileDeclaration file;
  char record[testing::kPeopleRecordSize] = {};

 private:
  std::string name_;
};

TEST(PeopleFileExport, ExportsInRecordOrderAndInKeyOrder) {
  SKIP_WITHOUT_READER();
  TempDir dir;
  PeopleFile people(dir / "PEOPLE");
  people.file.attributes = drivers::kDeclCreate;
  ASSERT_EQ(RunStatement(people.file, Operation::kCREATE), 0);
  ASSERT_EQ(RunStatement(people.file, {Operation::kOPEN, nullptr, {0x42}}), 0);
  // Added in an order that neither key gives, so an export that ignored the order asked for would
  // fail. The lower-case "beta" tells the comparisons apart: by bytes it would come after "Zeta",
  // without regard to case it is second.
  for (const Person& person : std::vector<Person>{{3, "Cy", "Zeta", "M"},
                                                  {1, "Al", "beta", "M"},
                                                  {2, "Bo", "Alpha", "F"},
                                                  {0, "Zed", "Gamma", "F"}}) {
    testing::StorePerson(person, people.record);
    ASSERT_EQ(RunStatement(people.file, Operation::kADD), 0) << person.id;
  }

  struct Case {
    const char* order;
    std::vector<std::string> ids;
  };
  // The last order is written in lower case, so key names must be found without regard to case.
  const std::vector<Case> cases = {
      {"By Record Number", {"3", "1", "2", "0"}},
      {"PEO:KeyId", {"1", "2", "3"}},             // leaves out the identifier 0
      {"peo:keylastname", {"2", "1", "0", "3"}},  // last names without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const std::string delimited = dir / "people_exp.csv";
    // The source reads into people.record, the same record the exported fields refer to. It must
    // live until the export has ended, as RunExport gets only a pointer to it.
    auto records = SourceInOrder(people.file, c.order);
    ASSERT_TRUE(records);
    const ExportResult result = RunExport(testing::PeopleFields(people.record), &*records,
                                          {delimited, dir / "people.xls"}, nullptr);
    EXPECT_EQ(result.status, ExportStatus::kDone) << result.message;
    EXPECT_EQ(result.rows, static_cast<int>(c.ids.size()));
    int status = 0;
    const auto lines = RunReader("delimited", delimited, status);
    // Stops the test on a wrong count, because the loop below indexes the lines; the extra one is
    // the header.
    ASSERT_EQ(lines.size(), c.ids.size() + 1);
    // Compares the bracket, the identifier and both its quotes, hence size + 3: for "3" the four
    // characters ["3". The closing quote keeps 1 from matching 10.
    for (std::size_t i = 0; i < c.ids.size(); ++i)
      EXPECT_EQ(lines[i + 1].substr(0, c.ids[i].size() + 3), "[\"" + c.ids[i] + "\"");
  }
  // An order that cannot be had gives no source at all, with no falling back to record order.
  EXPECT_FALSE(SourceInOrder(people.file, "PEO:KeyFirstName"));
  EXPECT_EQ(RunStatement(people.file, Operation::kCLOSE), 0);
}

TEST(PeopleFileExport, TheFieldsOfADeclarationReferToItsRecord) {
  TempDir dir;
  PeopleFile people(dir / "PEOPLE");
  // Index 3 is the last name here, because the declaration counts the record's group as field 0;
  // among the exported fields it is index 2.
  people.file.fields[3].picture = "@s3";
  testing::StorePerson({42, "Ann", "Smith", "F"}, people.record);
  const std::vector<ExportField> fields = FieldsOfDeclaration(people.file);
  ASSERT_EQ(fields.size(), 4u) << "the record's group is no field of its own";
  struct Expected {
    const char *name, *header, *picture, *value;
  };
  // Headers are the names without "PEO:". The last name takes the picture set above, yet its value
  // is still the whole "Smith", since the picture does not cut the field's value itself.
  const Expected expected[] = {{"PEO:Id", "Id", "@S10", "42"},
                               {"PEO:FirstName", "FirstName", "@s30", "Ann"},
                               {"PEO:LastName", "LastName", "@s3", "Smith"},
                               {"PEO:Gender", "Gender", "@S1", "F"}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].name, expected[i].name);
    EXPECT_EQ(fields[i].header, expected[i].header);
    EXPECT_EQ(fields[i].picture, expected[i].picture);
    EXPECT_TRUE(fields[i].ticked);
    EXPECT_EQ(std::string(platform::TrimRight(fields[i].value.Text())), expected[i].value);
  }
}

}  // namespace
}  // namespace norvane::sheet
