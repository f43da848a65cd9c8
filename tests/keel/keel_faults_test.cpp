// keel's failures are never reported as success and nothing wrong is
// stored: imports stopped by a full disk, import lines read strictly,
// outputs that would overwrite their input, writes that fail, files another
// program has open.

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "store/keelbase_driver.h"
#include "tests/keel/keel_fixture.h"

namespace norvane::keel::testing {
namespace {

using drivers::Operation;

// A store file held open by this process as the application opens it.
class OpenElsewhere {
 public:
  // The path is stored in `name_` before the body hands its characters to the file declaration.
  explicit OpenElsewhere(const std::filesystem::path& path) : name_(path.string()) {
    file_.driver = &store::KeelbaseEntry;
    file_.name = drivers::Text(name_.c_str());
    Run(Operation::kOPEN, {0x42});
    // A failed open is reported here, as otherwise a case would run without the other program it
    // is meant to have beside it and blame keel for the result.
    EXPECT_EQ(drivers::CurrentError().code, 0) << drivers::CurrentError().text;
  }
  // Closes the file and then lets the driver drop what it keeps for the declaration, while `name_`
  // and `file_` still exist.
  ~OpenElsewhere() {
    Run(Operation::kCLOSE);
    Run(Operation::kDESTROY);
  }

 private:
  void Run(Operation operation, std::vector<std::int64_t> numbers = {}) {
    drivers::DriverCall call;
    call.numbers = std::move(numbers);
    file_.driver(operation, file_, call);
  }

  std::string name_;
  drivers::FileDeclaration file_;
};

class KeelFaultsTest : public KeelTest {
 public:
  using KeelTest::Path;
  // Public, like Path, because the `prepare` functions of the cases call it from outside the
  // class. P.KBF must exist by then, so it may run only after Reset.
  void HoldOpen() { held_.emplace(Path("P.KBF")); }

 protected:
  // The ids of P's records, in record order.
  std::vector<std::string> Ids() {
    // The first column of a dumped record is the id. The order is kept, so a comparison with these
    // ids also shows records stored in the wrong order.
    std::vector<std::string> ids;
    for (const auto& record : DumpRecords(KeelOk({"dump", "P"}).out)) ids.push_back(record[0]);
    return ids;
  }
  // Gives each case an empty directory and a new P with the ids 1, 2 and 3. The hold on the old
  // file is released first, so that this process does not keep a deleted file open.
  void Reset() {
    held_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      // A case may have taken away rights, and a directory can be emptied only by someone who may
      // write to it.
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
      std::filesystem::remove_all(entry.path());
    }
    KeelOk({"gen-people", "P", "3"});
  }

  std::optional<OpenElsewhere> held_;
};

const std::vector<std::string> kMade = {"1", "2", "3"};
// Puts the three generated ids in front, as imported records follow them: MadeAnd({"11"}) is 1, 2,
// 3, 11.
std::vector<std::string> MadeAnd(std::vector<std::string> more) {
  more.insert(more.begin(), kMade.begin(), kMade.end());
  return more;
}

struct FaultCase {
  const char* what;
  std::string input;  // in.csv, when not empty
  std::vector<std::string> command;
  int status;
  std::string message;  // in what keel printed
  // The default says that nothing was added, so a case in which a run stores records must list
  // them here or judge them in `verify`.
  std::vector<std::string> ids = kMade;  // P's ids afterwards
  RunConditions conditions = {};
  // Runs after Reset and after the input is written, and before keel starts.
  std::function<void(KeelFaultsTest&)> prepare = {};
  // Checks the run and P's ids in place of `ids`, where they depend on the run.
  std::function<void(const KeelRun&, const std::vector<std::string>&)> verify = {};
};

// Must stay well above what fits under the limit below; if the whole input fitted, the import
// would succeed and the case would test nothing.
constexpr int kFullDiskLines = 20000;
constexpr rlim_t kFullDiskLimit = 300 * 1024;  // a few thousand of the lines fit

// A disk that fills during an import: what is counted is what is stored, a
// prefix of the input, and the message says where the import stopped.
void VerifyStoppedByAFullDisk(const KeelRun& run, const std::vector<std::string>& ids) {
  // At least one record must have been added, and further down fewer than the input holds. Without
  // these two limits an import that stored nothing, or everything, could pass as one that was
  // stopped midway.
  ASSERT_GT(ids.size(), kMade.size());
  const std::size_t stored = ids.size() - kMade.size();
  ASSERT_LT(stored, static_cast<std::size_t>(kFullDiskLines));
  EXPECT_NE(run.out.find(": " + std::to_string(stored) + " records added\n"), std::string::npos)
      << run.out;
  for (std::size_t i = 0; i < stored; ++i) ASSERT_EQ(ids[kMade.size() + i], std::to_string(100 + i));
  EXPECT_NE(run.err.find("up to line " + std::to_string(stored) + " are in the file, none after"),
            std::string::npos)
      << run.err;
}

TEST_F(KeelFaultsTest, FailuresAreReportedAndNothingWrongIsStored) {
  const std::vector<std::string> import = {"import", "P", "in.csv"};
  // One character more than the 30 that the last-name column holds.
  const std::string long_name(31, 'n');
  std::string many_lines;
  for (int i = 0; i < kFullDiskLines; ++i)
    many_lines += std::to_string(100 + i) + ",\"First " + std::to_string(i) + "\",\"Last\",\"F\"\n";
  // The cases leave out trailing members where the defaults fit. The first one gives an empty id
  // list, which is not used because its `verify` takes over. Where good and bad lines are mixed,
  // the expected status is 2 although the good lines are stored, so the id list and the status
  // have to be read together.
  const FaultCase cases[] = {
      // Imports commit in batches and count what is stored.
      {"an import stopped by a full disk", many_lines, import, 2, "error 339 (Handle Disk Full)", {},
       {"", kFullDiskLimit}, {}, VerifyStoppedByAFullDisk},
      // Import lines are read strictly against the table's columns.
      {"an open quote takes in no later line", "10,\"Ann,Lee,F\n11,\"Bob\",\"Lee\",\"M\"\n", import,
       2, "in.csv:1: not added: the quote that opens field 2 is not closed", MadeAnd({"11"})},
      {"a quote open to the end of the file", "12,\"Ann\",\"Lee\",\"F\"\n13,\"Bob", import, 2,
       "in.csv:2: not added: the quote that opens field 2 is not closed", MadeAnd({"12"})},
      {"text after a closing quote", "14,\"Ann\"x,\"Lee\",\"F\"\n", import, 2,
       "in.csv:1: not added: text follows the closing quote of field 2"},
      {"a number past the LONG range", "2147483648,\"A\",\"B\",\"F\"\n", import, 2,
       "field 1 (PEO:ID) \"2147483648\" is out of the column's range"},
      {"a number past every range", "100000000000000000000000,\"A\",\"B\",\"F\"\n", import, 2,
       "is out of the column's range"},
      {"a number that is not one",
       "abc,\"A\",\"B\",\"F\"\n15 x,\"A\",\"B\",\"F\"\n+-15,\"A\",\"B\",\"F\"\n", import, 2,
       "in.csv:2: not added: field 1 (PEO:ID) \"15 x\" is not a whole number"},
      {"lines of blanks carry no record", "  \n\t\n16,\"A\",\"B\",\"F\"\n", import, 0,
       "1 records added", MadeAnd({"16"})},
      {"a Ctrl-Z line inside the file", "\x1a\n17,\"A\",\"B\",\"F\"\n", import, 2,
       "in.csv:1: not added: 1 field, the table has 4", MadeAnd({"17"})},
      {"a Ctrl-Z that ends the file", "18,\"A\",\"B\",\"F\"\r\n\x1a", import, 0, "1 records added",
       MadeAnd({"18"})},
      {"too few fields", "19,\"A\",\"B\"\n", import, 2, "3 fields, the table has 4"},
      {"too many fields", "20,\"A\",\"B\",\"F\",\"x\"\n", import, 2, "5 fields, the table has 4"},
      {"empty fields after the last column", "21,\"A\",\"B\",\"F\",\"\",,\n", import, 0,
       "1 records added", MadeAnd({"21"})},
      {"a text longer than its column", "22,\"A\",\"" + long_name + "\",\"F\"\n", import, 2,
       "field 3 (PEO:LASTNAME) \"" + long_name + "\" holds 31 characters, the column 30"},
      {"a long text cut when asked", "23,\"A\",\"" + long_name + "\",\"F\"\n",
       {"import", "P", "in.csv", "--cut-texts"}, 0, "1 records added", MadeAnd({"23"})},
      {"lines ended by CR alone", "24,\"A\",\"B\",\"F\"\r25,\"C\",\"D\",\"M\"\r", import, 0,
       "2 records added", MadeAnd({"24", "25"})},
      {"the semicolon-delimited file of an export with its header",
       "\"ID\";\"FIRSTNAME\";\"LASTNAME\";\"GENDER\";\"\";\"\"\r\n\"26\";\"A\";\"B\";\"F\";\"\";\"\"\r\n",
       import, 0, "1 records added", MadeAnd({"26"})},
      {"a delimiter given", "27|A|B|F\n", {"import", "P", "in.csv", "--delimiter", "|"}, 0,
       "1 records added", MadeAnd({"27"})},
      {"a store file given as input", "", {"import", "P", "P.KBF"}, 2,
       "P.KBF: is not a text file (it holds NUL bytes); nothing imported"},
      // Outputs never overwrite the input and never stay half written.
      {"the workbook named as the store file", "", {"export", "P", "P.KBF"}, 2,
       "P.KBF: is the store file itself"},
      {"the delimited file named as the store file", "",
       {"export", "P", "out.xls", "--delimited", "P.KBF"}, 2, "P.KBF: is the store file itself"},
      {"an export that cannot be completed leaves no output", "",
       {"export", "P", "out.xls", "--delimited", "out.csv"}, 2, "export failed", kMade,
       {"", 600}},
      // Output that cannot be written is a failure.
      {"info to a full disk", "", {"info", "P"}, 2, "the output cannot be written", kMade,
       {"/dev/full"}},
      {"check to a full disk", "", {"check", "P"}, 2, "the output cannot be written", kMade,
       {"/dev/full"}},
      {"dump to a full disk", "", {"dump", "P"}, 2, "the output cannot be written", kMade,
       {"/dev/full"}},
      // Files another program has open, and files that are not store files.
      {"an import beside the application", "28,\"A\",\"B\",\"F\"\n", import, 0, "1 records added",
       MadeAnd({"28"}), {}, [](KeelFaultsTest& test) { test.HoldOpen(); }},
      {"a build while the application has the file", "", {"build", "P", "--wait", "1"}, 2,
       "P.KBF: another program has the file open; waited 1 s", kMade, {},
       [](KeelFaultsTest& test) { test.HoldOpen(); }},
      {"a repair while the application has the file", "", {"repair", "P", "--wait", "1"}, 2,
       "P.KBF: another program has the file open; waited 1 s", kMade, {},
       [](KeelFaultsTest& test) { test.HoldOpen(); }},
      {"a repair of a file the user may only read", "", {"repair", "P"}, 2,
       "P.KBF: you may not write this file", kMade, {"", 0, KeelUser::kReadOnly},
       [](KeelFaultsTest& test) { ::chmod(test.Path("P.KBF").c_str(), 0444); }},
      {"a directory as the store file", "30,\"A\",\"B\",\"F\"\n", {"import", "D", "in.csv"}, 2,
       "D.KBF: is a directory, not a store file", kMade, {},
       [](KeelFaultsTest& test) { std::filesystem::create_directory(test.Path("D.KBF")); }},
      {"a file the user may only read", "29,\"A\",\"B\",\"F\"\n", import, 2,
       "P.KBF: you may not write this file", kMade, {"", 0, KeelUser::kReadOnly},
       [](KeelFaultsTest& test) { ::chmod(test.Path("P.KBF").c_str(), 0444); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (!c.input.empty()) WriteWholeFile(Path("in.csv"), c.input);
    // Has to follow Reset, which would otherwise delete the file that was just opened, protected
    // or created.
    if (c.prepare) c.prepare(*this);
    const KeelRun run = Keel(c.command, c.conditions);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Both outputs are searched, since success messages and failure messages do not go to the same
    // one.
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
    // The hold and the write protection are lifted before the dump and the check below, so these
    // judge the content of P and not the conditions of the case.
    held_.reset();
    ::chmod(Path("P.KBF").c_str(), 0644);
    if (c.verify)
      c.verify(run, Ids());
    else
      EXPECT_EQ(Ids(), c.ids);
    // Also after a failed command the store must be sound, not merely hold the right ids.
    KeelOk({"check", "P"});
    // A failed export may leave neither output behind, not even the one it had finished. Where the
    // output was named P.KBF, the ids compared above show that the store survived.
    if (c.command[0] == "export" && c.status != 0)
      for (const char* output : {"out.xls", "out.csv"})
        EXPECT_FALSE(std::filesystem::exists(Path(output))) << output;
  }
}

// Imports side by side into one file, as the application shares it: every
// record is stored once and the file stays whole; a dump meanwhile states
// the count of the records it lists.
TEST_F(KeelFaultsTest, FourImportsAtOnceStoreEveryRecordOnce) {
  // This test makes its own P, as the fixture does not generate one before a test.
  Reset();
  constexpr int kImports = 4;
  constexpr int kLinesEach = 3000;
  std::vector<std::string> expected = kMade;
  for (int i = 0; i < kImports; ++i) {
    std::string input;
    for (int line = 0; line < kLinesEach; ++line) {
      // The id ranges do not overlap: the first import has 1000 to 3999 and the last 10000 to
      // 12999. A lost or doubled record therefore shows up as a difference in the ids.
      const std::string id = std::to_string(1000 + i * kLinesEach + line);
      input += id + ",\"Import " + std::to_string(i) + "\",\"Line " + id + "\",\"M\"\n";
      expected.push_back(id);
    }
    WriteWholeFile(Path("in" + std::to_string(i) + ".csv"), input);
  }
  std::vector<Started> imports;
  for (int i = 0; i < kImports; ++i)
    imports.push_back(Start({"import", "P", "in" + std::to_string(i) + ".csv"}));
  // Runs while the imports may still be going on, so the number of records is not known in
  // advance. What must hold is that the count it states equals the records it lists, even if more
  // arrive in between.
  const KeelRun dump = KeelOk({"dump", "P"});
  const std::size_t listed = DumpRecords(dump.out).size();
  EXPECT_NE(dump.out.find(": " + std::to_string(listed) + " records\n"), std::string::npos)
      << dump.out.substr(0, 200);
  for (const Started& import : imports) {
    const KeelRun run = Wait(import);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(": " + std::to_string(kLinesEach) + " records added\n"), std::string::npos)
        << run.out;
  }
  std::vector<std::string> ids = Ids();
  // The order of the records depends on how the imports took turns, so both lists are sorted. They
  // are sorted as text, which puts 10000 before 2000, but in the same way on both sides.
  std::sort(ids.begin(), ids.end());
  std::sort(expected.begin(), expected.end());
  // The lists have 3 + 4 * 3000 = 12003 ids, and comparing them whole also catches an id that is
  // stored twice.
  EXPECT_EQ(ids, expected);
  KeelOk({"check", "P"});
}

}  // namespace
}  // namespace norvane::keel::testing
