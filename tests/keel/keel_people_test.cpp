// keel on people files it generates: info, check and dump in every order.

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "tests/keel/keel_fixture.h"
#include "text/locale.h"

namespace norvane::keel::testing {
namespace {

// Every test here starts from this many people. Several bounds derive from it: 1500 / 3 = 500 of
// each gender, 1500 / 10 = 150 last names.
constexpr int kPeople = 1500;

// Takes the first column of each record, in dump order. std::stoi throws on text that does not
// start with a number, which fails the test.
std::vector<int> Ids(const std::vector<std::vector<std::string>>& records) {
  std::vector<int> ids;
  for (const auto& record : records) ids.push_back(std::stoi(record.at(0)));
  return ids;
}

class KeelPeopleTest : public KeelTest {
 protected:
  // The base SetUp has to come first, since it makes the directory that KeelOk runs in. Each test
  // gets its own PEOPLE file, so those that add records do not disturb the others, and the fixed
  // seed gives them all the same people.
  void SetUp() override {
    KeelTest::SetUp();
    const KeelRun run = KeelOk({"gen-people", "PEOPLE", std::to_string(kPeople), "--seed", "5"});
    EXPECT_NE(run.out.find(std::to_string(kPeople) + " people added, ids 1 to " + std::to_string(kPeople)),
              std::string::npos)
        << run.out;
  }
};

TEST_F(KeelPeopleTest, InfoShowsCountsAndCompleteKeys) {
  const KeelRun run = KeelOk({"info", "PEOPLE"});
  const std::string people = std::to_string(kPeople);
  EXPECT_NE(run.out.find("table UNNAMED (number 1): " + people + " records"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("key PEO:KEYID (unique, optional, nocase) on PEO:ID: " + people + " entries, complete"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("key PEO:KEYLASTNAME (duplicates, nocase) on PEO:LASTNAME: " + people +
                         " entries, complete"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("size: " + std::to_string(std::filesystem::file_size(Path("PEOPLE.KBF")))),
            std::string::npos) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\n  class \d+ \(\d+ bytes\): \d+ pages\n)"))) << run.out;
}

TEST_F(KeelPeopleTest, CheckFindsNoFault) {
  const KeelRun run = KeelOk({"check", "PEOPLE.KBF"});
  EXPECT_NE(run.out.find("0 faults in 1 table with " + std::to_string(kPeople) + " records"),
            std::string::npos) << run.out;
  // The summary's "0 faults in" does not match this text, because an "s" stands before any colon.
  EXPECT_EQ(run.out.find("fault:"), std::string::npos) << run.out;
}

TEST_F(KeelPeopleTest, GeneratedPeopleLookReal) {
  const auto records = DumpRecords(KeelOk({"dump", "PEOPLE"}).out);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kPeople));
  std::map<std::string, int> genders;
  std::set<std::string> last_names;
  for (const auto& record : records) {
    // Fatal, because the lines below index up to record[3].
    ASSERT_EQ(record.size(), 4u);
    EXPECT_FALSE(record[1].empty());
    ++genders[record[3]];
    last_names.insert(record[2]);
  }
  // Must come before the two lookups below: operator[] inserts a missing gender, so a count taken
  // after them would be 2 even if one never occurred.
  EXPECT_EQ(genders.size(), 2u);
  EXPECT_GT(genders["M"], kPeople / 3);
  EXPECT_GT(genders["F"], kPeople / 3);
  // Many people share a last name.
  EXPECT_GT(last_names.size(), 50u);
  // Fewer than 150 names for 1500 people means that more than ten share a name on average.
  EXPECT_LT(last_names.size(), static_cast<std::size_t>(kPeople / 10));
}

TEST_F(KeelPeopleTest, DumpsInRecordAndKeyOrders) {
  // One dump serves both halves of the test: the "#" lines are searched here, and DumpRecords
  // drops them further down.
  const std::string structure = KeelOk({"dump", "PEOPLE"}).out;
  EXPECT_NE(structure.find("# key PEO:KEYLASTNAME (duplicates, nocase) on PEO:LASTNAME\n"),
            std::string::npos) << structure.substr(0, 800);
  EXPECT_NE(structure.find("# columns: PEO:ID,PEO:FIRSTNAME,PEO:LASTNAME,PEO:GENDER\n"),
            std::string::npos);

  std::vector<int> ascending(kPeople);
  for (int i = 0; i < kPeople; ++i) ascending[i] = i + 1;
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  // Without --key the dump follows record order, which equals id order because the people were
  // added by ascending id.
  EXPECT_EQ(Ids(DumpRecords(structure)), ascending);
  EXPECT_EQ(Ids(DumpRecords(KeelOk({"dump", "PEOPLE", "--reverse"}).out)), descending);
  // The label is spelled in another case than PEO:KEYID here and below, so these runs also show
  // that case does not matter in --key.
  EXPECT_EQ(Ids(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "peo:keyid"}).out)), ascending);
  EXPECT_EQ(Ids(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KeyId", "--reverse"}).out)),
            descending);

  // By last name without regard to case; equal names by record number (here the id).
  const auto by_name = DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KeyLastName"}).out);
  ASSERT_EQ(by_name.size(), static_cast<std::size_t>(kPeople));
  for (std::size_t i = 1; i < by_name.size(); ++i) {
    // Compared in upper case to match the nocase key; in a plain comparison a small "a" (97) would
    // sort after "Z" (90).
    const std::string before = views::ToUpper(by_name[i - 1][2]);
    const std::string now = views::ToUpper(by_name[i][2]);
    ASSERT_LE(before, now) << "at " << i;
    if (before == now) {
      // Compared as numbers, since as text "10" would come before "9".
      ASSERT_LT(std::stoi(by_name[i - 1][0]), std::stoi(by_name[i][0])) << "at " << i;
    }
  }
  // Turned round, the reverse dump must equal the forward one record for record, so equal names
  // have to come out in descending record number too.
  auto reversed = DumpRecords(KeelOk({"dump", "PEOPLE", "--reverse", "--key", "PEO:KeyLastName"}).out);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(reversed, by_name);
}

TEST_F(KeelPeopleTest, MorePeopleFollowTheHighestId) {
  // The file exists already, so this run appends to it: the new ids are 1501 to 1520.
  KeelOk({"gen-people", "PEOPLE", "20"});
  const std::vector<int> ids = Ids(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYID"}).out));
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kPeople + 20));
  EXPECT_EQ(ids.back(), kPeople + 20);
  // Looks for the first neighbours that are not consecutive. No such pair, together with 1520 ids
  // ending in 1520, means that they start at 1 and have no gap.
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), [](int a, int b) { return b != a + 1; }) ==
              ids.end());
  KeelOk({"check", "PEOPLE"});
}

TEST_F(KeelPeopleTest, SameSeedSamePeople) {
  // Same count and seed as in SetUp, so OTHER must repeat PEOPLE exactly; THIRD differs in the
  // seed alone.
  KeelOk({"gen-people", "OTHER", std::to_string(kPeople), "--seed", "5"});
  KeelOk({"gen-people", "THIRD", std::to_string(kPeople), "--seed", "6"});
  const auto people = DumpRecords(KeelOk({"dump", "PEOPLE"}).out);
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "OTHER"}).out), people);
  EXPECT_NE(DumpRecords(KeelOk({"dump", "THIRD"}).out), people);
}

TEST_F(KeelPeopleTest, NamedTablesLiveSideBySide) {
  // The part after "\!" names a table inside the file, so this adds a second table to PEOPLE.KBF.
  // Its name is shown in upper case and found in either case.
  KeelOk({"gen-people", "PEOPLE\\!archive", "7"});
  const KeelRun info = KeelOk({"info", "PEOPLE"});
  EXPECT_NE(info.out.find("table ARCHIVE (number "), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("): 7 records"), std::string::npos) << info.out;
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "PEOPLE\\!ARCHIVE"}).out).size(), 7u);
  EXPECT_NE(KeelOk({"check", "PEOPLE"}).out.find("0 faults in 2 tables with " + std::to_string(kPeople + 7) + " records"),
            std::string::npos);
}

TEST_F(KeelPeopleTest, BuildAndPackKeepTheFileWhole) {
  // Read through the last name key, so that the comparison at the end covers the rebuilt key's
  // order as well as the records.
  const auto people = DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"}).out);
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"build", "PEOPLE"}, "keys built"},
      {{"build", "PEOPLE", "--key", "PEO:KEYLASTNAME"}, "key PEO:KEYLASTNAME built"},
      {{"build", "PEOPLE", "--full"}, "keys built"},
      {{"build", "PEOPLE", "--key", "peo:keyid", "--full"}, "key PEO:KEYID built"},
      {{"pack", "PEOPLE"}, "packed"},
  };
  // The commands run one after another on the same file, each on what the one before left. The
  // check after each shows which of them did damage.
  for (const auto& c : cases) {
    const KeelRun run = KeelOk(c.arguments);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    KeelOk({"check", "PEOPLE"});
  }
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYLASTNAME"}).out), people);
}

TEST_F(KeelPeopleTest, ExportsToWorkbookAndDelimitedFile) {
  // Without --delimited the delimited file gets a name made from the table's, here PEOPLE_exp.csv,
  // beside the workbook.
  const KeelRun run = KeelOk({"export", "PEOPLE", "people.xls", "--key", "PEO:KeyLastName"});
  EXPECT_NE(run.out.find(std::to_string(kPeople) + " records exported to people.xls and .\\PEOPLE_exp.csv"),
            std::string::npos)
      << run.out;
  EXPECT_GT(std::filesystem::file_size(Path("people.xls")), kPeople * 20u);
  std::istringstream lines(ReadWholeFile(Path("PEOPLE_exp.csv")));
  std::vector<std::string> ids;
  // Keeps the text before the first semicolon, with its quotes: the id column.
  for (std::string line; std::getline(lines, line);) ids.push_back(line.substr(0, line.find(';')));
  const auto by_name = DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KeyLastName"}).out);
  // One line more than the records, for the header. Fatal, as the loop below reads ids[i + 1].
  ASSERT_EQ(ids.size(), by_name.size() + 1);
  EXPECT_EQ(ids[0], "\"ID\"");
  for (std::size_t i = 0; i < by_name.size(); ++i) ASSERT_EQ(ids[i + 1], "\"" + by_name[i][0] + "\"");

  KeelOk({"export", "PEOPLE", "again.xls", "--delimited", "plain.csv"});
  EXPECT_TRUE(std::filesystem::exists(Path("plain.csv")));
}

}  // namespace
}  // namespace norvane::keel::testing
