// keel on tables of any structure (taken from the file), import of
// delimited text, and the command line's usage errors.

#include <algorithm>
#include <cstring>

#include "drivers/driver.h"
#include "drivers/error_state.h"
#include "store/keelbase_driver.h"
#include "tests/keel/keel_fixture.h"

namespace norvane::keel::testing {
namespace {

using drivers::FieldDeclaration;
using drivers::FieldType;
using drivers::Operation;

// A stock table unlike the people file: a descending unique code, a C
// string, a packed decimal DECIMAL(7,2), a real, a short and a memo.
constexpr std::uint32_t kCodeAt = 0, kNameAt = 4, kPriceAt = 16, kWeightAt = 20, kQuantityAt = 28;
// Room for 11 characters and the closing zero.
constexpr std::uint32_t kNameSize = 12;
// The fields lie without gaps: 4 + 12 + 4 + 8 + 2 = 30, so the last one starts at 28.
constexpr std::uint32_t kStockLength = 30;

// Builds a table by calling the driver inside the test process. The declaration refers to record_
// and notes_ of this same object, so it must not be copied or moved. The tests keep it in a block
// of its own, so that the destructor has run before keel opens the file.
class StockTable {
 public:
  explicit StockTable(const std::string& name) : name_(name) {
    file_.driver = &store::KeelbaseEntry;
    file_.name = drivers::Text(name_.c_str());
    file_.attributes = drivers::kDeclCreate;
    file_.record_length = kStockLength;
    file_.record = record_;
    auto field = [](FieldType type, std::uint32_t offset, std::uint32_t size, const char* label) {
      FieldDeclaration declared;
      declared.type = type;
      declared.offset = offset;
      declared.size = size;
      declared.label = label;
      return declared;
    };
    // The group comes first and spans the whole record; the five fields after it are its members,
    // which group_fields states below. A field added here changes that count and the numbers used
    // by the keys.
    file_.fields = {field(FieldType::kGroup, 0, kStockLength, "STK:RECORD"),
                    field(FieldType::kLong, kCodeAt, 4, "STK:CODE"),
                    field(FieldType::kCString, kNameAt, kNameSize, "STK:NAME"),
                    field(FieldType::kDecimal, kPriceAt, 4, "STK:PRICE"),
                    field(FieldType::kReal, kWeightAt, 8, "STK:WEIGHT"),
                    field(FieldType::kShort, kQuantityAt, 2, "STK:QUANTITY")};
    file_.fields[0].group_fields = 5;
    // Index 3, counted from 0, is STK:PRICE. Seven digits and a sign nibble make eight nibbles,
    // hence its 4 bytes.
    file_.fields[3].digits = 7;
    file_.fields[3].decimal_places = 2;
    // Key parts number the fields from 1, unlike the indexes above, and a negative number means
    // descending: ~1 is -2, so STK:CODE descending, and 3 is STK:NAME.
    file_.keys = {drivers::KeyDeclaration{"STK:KEYCODE", "", 0, {~1}},
                  drivers::KeyDeclaration{"STK:KEYNAME", "", drivers::kKeyDeclDup | drivers::kKeyDeclNoCase, {3}}};
    file_.memos = {drivers::MemoDeclaration{"STK:NOTES", "", 100, 0, notes_}};
    // The table has to exist before it can be opened, and Add needs it open.
    Run(Operation::kCREATE);
    Run(Operation::kOPEN, {0x42});
  }
  ~StockTable() { Run(Operation::kDESTROY); }

  // `price` in cents.
  void Add(std::int32_t code, const char* name, int price, double weight, std::int16_t quantity) {
    // Clears what the previous record left. The name's closing zero and the empty price nibbles
    // rely on this.
    std::memset(record_, 0, sizeof record_);
    std::memcpy(record_ + kCodeAt, &code, sizeof code);
    // Copies at most 11 characters, so the twelfth byte stays zero from the memset; a longer name
    // is cut.
    std::strncpy(record_ + kNameAt, name, kNameSize - 1);
    // The sign nibble, then seven digits, the most significant first.
    unsigned char* packed = reinterpret_cast<unsigned char*>(record_ + kPriceAt);
    // The high half of the first byte is the sign, 1 for a negative price; its low half holds the
    // top digit.
    packed[0] = price < 0 ? 0x10 : 0;
    int digits = price < 0 ? -price : price;
    // Fills from the last digit backwards; nibble 7 is the low half of byte 3. For -1250 the
    // digits 0, 5, 2, 1 go to nibbles 7 to 4, which gives the bytes 10 00 12 50 in hex, dumped as
    // -12.50. Digits beyond the seventh would be dropped.
    for (int nibble = 7; nibble >= 1; --nibble, digits /= 10) {
      unsigned char& byte = packed[nibble / 2];
      // Replaces one half of the byte and keeps the other. The loop stops at nibble 1, so the sign
      // in nibble 0 survives.
      byte = static_cast<unsigned char>(nibble % 2 ? (byte & 0xF0) | digits % 10
                                                   : (byte & 0x0F) | (digits % 10) << 4);
    }
    std::memcpy(record_ + kWeightAt, &weight, sizeof weight);
    std::memcpy(record_ + kQuantityAt, &quantity, sizeof quantity);
    // The memo buffer has a fixed size: the text is padded with spaces to 100 bytes and has no
    // closing zero.
    std::memset(notes_, ' ', sizeof notes_);
    std::memcpy(notes_, "a note", 6);
    Run(Operation::kADD);
  }

 private:
  // A function of its own because ASSERT_EQ returns from where it stands, which needs a void
  // function and is not allowed in a constructor or destructor. A failure ends this call, and the
  // caller goes on.
  void Run(Operation operation, std::vector<std::int64_t> numbers = {}) {
    drivers::DriverCall call;
    call.numbers = std::move(numbers);
    file_.driver(operation, file_, call);
    ASSERT_EQ(drivers::CurrentError().code, 0) << drivers::OperationName(operation);
  }

  std::string name_;
  drivers::FileDeclaration file_;
  char record_[kStockLength] = {};
  char notes_[100] = {};
};

using Records = std::vector<std::vector<std::string>>;

TEST_F(KeelTest, DumpsAnyTableByItsStoredStructure) {
  {
    // The driver runs in the test process, whose current directory is not the test's, so it needs
    // the full path; keel is started in that directory and takes the bare name. The codes are
    // added out of order, so that record order differs from both key orders.
    StockTable stock(Path("STOCK\\!items").string());
    stock.Add(20, "Bolt", 125, 0.5, 300);
    stock.Add(10, "anchor", -1250, 12.25, 4);
    stock.Add(30, "Chain \"x\"", 99999, 3.0, -2);
  }
  const KeelRun dump = KeelOk({"dump", "STOCK\\!ITEMS"});
  // The 6 fields include the group STK:RECORD, while the columns line leaves out the group and the
  // memo.
  for (const char* line : {"# record 30 bytes, 6 fields, 1 memos, 2 keys\n",
                           "# field STK:NAME CSTRING at 4, 12 bytes\n",
                           "# field STK:PRICE DECIMAL(7,2) at 16, 4 bytes\n",
                           "# memo STK:NOTES, 100 bytes\n",
                           "# key STK:KEYCODE (unique) on -STK:CODE\n",
                           "# key STK:KEYNAME (duplicates, nocase) on STK:NAME\n",
                           "# columns: STK:CODE,STK:NAME,STK:PRICE,STK:WEIGHT,STK:QUANTITY\n"})
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << dump.out;
  // In the order of adding. Prices show their two decimals, so 125 cents is 1.25, and SplitLine
  // has already undone the doubled quotes around the x.
  EXPECT_EQ(DumpRecords(dump.out), (Records{{"20", "Bolt", "1.25", "0.500000", "300"},
                                            {"10", "anchor", "-12.50", "12.250000", "4"},
                                            {"30", "Chain \"x\"", "999.99", "3.000000", "-2"}}));

  // Runs keel and returns the first column, the code, in the order of the dump.
  const auto codes = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    for (const auto& record : DumpRecords(KeelOk(arguments).out)) result.push_back(record[0]);
    return result;
  };
  // The key is descending, so a forward walk gives the highest code first.
  EXPECT_EQ(codes({"dump", "STOCK\\!ITEMS", "--key", "STK:KEYCODE"}),
            (std::vector<std::string>{"30", "20", "10"}));
  // Without regard to case: anchor, Bolt, Chain. By plain character codes "anchor" would come
  // last.
  EXPECT_EQ(codes({"dump", "STOCK\\!ITEMS", "--key", "STK:KEYNAME"}),
            (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(codes({"dump", "STOCK\\!ITEMS", "--key", "STK:KEYNAME", "--reverse"}),
            (std::vector<std::string>{"30", "20", "10"}));
  KeelOk({"check", "STOCK"});
}

TEST_F(KeelTest, ImportedDumpGivesTheSameRecords) {
  {
    StockTable stock(Path("STOCK\\!items").string());
    // The prices run from -363 to 1080 cents, so both signs occur (negative up to part 10).
    // Quarters are exact in binary and fit the six decimals of a dump, so the weights survive the
    // trip through text.
    for (int i = 1; i <= 40; ++i)
      stock.Add(i, ("part " + std::to_string(i)).c_str(), i * 37 - 400, i / 4.0, static_cast<std::int16_t>(i));
  }
  { StockTable copy(Path("COPY\\!items").string()); }
  const KeelRun dump = KeelOk({"dump", "STOCK\\!ITEMS"});
  // The dump is written out whole, so the import also has to pass over its "#" lines.
  WriteWholeFile(Path("stock.csv"), dump.out);
  const KeelRun import = KeelOk({"import", "COPY\\!ITEMS", "stock.csv"});
  EXPECT_NE(import.out.find(": 40 records added\n"), std::string::npos) << import.out;
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "COPY\\!ITEMS"}).out), DumpRecords(dump.out));
  KeelOk({"check", "COPY"});

  // The semicolon-delimited file of an export, its header and padding
  // columns included, imports back to the same records.
  { StockTable exported(Path("EXPORTED\\!items").string()); }
  KeelOk({"export", "STOCK\\!ITEMS", "stock.xls", "--delimited", "stock_exp.csv"});
  KeelOk({"import", "EXPORTED\\!ITEMS", "stock_exp.csv"});
  EXPECT_EQ(DumpRecords(KeelOk({"dump", "EXPORTED\\!ITEMS"}).out), DumpRecords(dump.out));

  // Importing the same codes again: every line is refused by the unique key.
  const KeelRun again = Keel({"import", "COPY\\!ITEMS", "stock.csv"});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.out.find("0 records added, 40 lines not added"), std::string::npos) << again.out;
  // The structure lines come first, each with one "#", and no record here holds that character;
  // the count plus one is therefore the line of the first record.
  const auto first_record_line = std::count(dump.out.begin(), dump.out.end(), '#') + 1;
  // Position 0, so the refusal of the first record must open the error output.
  EXPECT_EQ(again.err.find("stock.csv:" + std::to_string(first_record_line) +
                           ": not added: error 40 (Creates Duplicate Key)\n"),
            0u) << again.err;
  KeelOk({"check", "COPY"});
}

TEST_F(KeelTest, ImportsDelimitedTextIntoPeople) {
  KeelOk({"gen-people", "PEOPLE", "5"});
  WriteWholeFile(Path("new.csv"),
                 "# people to add\r\n"
                 "100,\"Ann\",\"O'Brien\",\"F\"\r\n"
                 "\n"
                 "101,\"Bob, Jr\",\"Smith\",\"M\"\n"
                 "3,\"Taken\",\"Id\",\"M\"\n"
                 "102,\"Quote \"\"q\"\"\",Unquoted,F\n"
                 "103,\"Short\"\n");
  const KeelRun import = Keel({"import", "PEOPLE", "new.csv"});
  EXPECT_EQ(import.status, 2);
  EXPECT_NE(import.out.find("3 records added, 2 lines not added"), std::string::npos) << import.out;
  EXPECT_NE(import.err.find("new.csv:5: not added: error 40"), std::string::npos) << import.err;
  EXPECT_NE(import.err.find("new.csv:7: not added: 2 fields, the table has 4"), std::string::npos)
      << import.err;
  Records people = DumpRecords(KeelOk({"dump", "PEOPLE", "--key", "PEO:KEYID"}).out);
  ASSERT_EQ(people.size(), 8u);
  // Drops the generated people, ids 1 to 5, which come first by id. The size check above must be
  // fatal for this to stay in range.
  people.erase(people.begin(), people.begin() + 5);
  EXPECT_EQ(people, (Records{{"100", "Ann", "O'Brien", "F"},
                             {"101", "Bob, Jr", "Smith", "M"},
                             {"102", "Quote \"q\"", "Unquoted", "F"}}));
  KeelOk({"check", "PEOPLE"});
}

TEST_F(KeelTest, UsageErrorsExitWithTwo) {
  // No PEOPLE file exists in this test, so the arguments have to be refused before the file is
  // looked for.
  const std::vector<std::string> cases[] = {
      {},
      {"nothing"},
      {"info"},
      {"check", "A", "B"},
      {"dump", "PEOPLE", "--sideways"},
      {"dump", "PEOPLE", "--key"},
      {"import", "PEOPLE"},
      {"gen-people", "PEOPLE", "many"},
      {"gen-people", "PEOPLE", "0"},
      {"gen-people", "PEOPLE", "10", "--seed", "-1"},
      {"build", "PEOPLE", "--key"},
  };
  for (const auto& arguments : cases) {
    const KeelRun run = Keel(arguments);
    EXPECT_EQ(run.status, 2) << (arguments.empty() ? "" : arguments[0]);
    // The status alone would not do, since a missing file also ends with 2; the usage text tells
    // the two apart.
    EXPECT_NE(run.err.find("usage: keel "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_NE(KeelOk({"help"}).out.find("keel gen-people FILE N [--seed S]"), std::string::npos);
}

// The manual page lists every command of the usage text with the same
// arguments, so that the two cannot drift apart.
TEST_F(KeelTest, TheManualPageListsEveryCommandOfTheUsage) {
  const std::string manual = ReadWholeFile(NORVANE_SOURCE_DIR "/tools/keel/keel.1");
  std::istringstream usage(KeelOk({"help"}).out);
  int commands = 0;
  for (std::string line; std::getline(usage, line);) {
    // True for lines that start with this text, which passes over headings and other explanations.
    if (line.rfind("  keel ", 0) != 0) continue;
    ++commands;
    // "  keel dump FILE[\!TABLE] [--key LABEL]" is written in roff as
    // "\fBkeel dump\fR FILE[\e!TABLE] [\-\-key LABEL]".
    std::string roff;
    // Drops the two leading spaces and escapes the two characters that the page writes
    // differently: a backslash becomes "\e" and a hyphen "\-".
    for (char c : line.substr(2)) roff += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
    // The second space ends the command name, as after "keel dump". A listed command needs an
    // argument: with no second space the substr from name_end would throw.
    const std::size_t name_end = roff.find(' ', roff.find(' ') + 1);
    // The line break at the end makes the whole line count, so a page entry with further arguments
    // does not match.
    const std::string entry = ".TP\n\\fB" + roff.substr(0, name_end) + "\\fR" + roff.substr(name_end) + "\n";
    EXPECT_NE(manual.find(entry), std::string::npos) << "missing from keel.1: " << entry;
  }
  // Without a lower bound, a change in the usage text's indentation would leave the loop nothing
  // to compare and the test would pass.
  EXPECT_GE(commands, 8);  // the usage was read
}

TEST_F(KeelTest, FailuresNameTheFileAndTheError) {
  KeelOk({"gen-people", "PEOPLE", "3"});
  // Has the right extension but not the content of a data file, so opening it gives error 36 and
  // not error 2.
  WriteWholeFile(Path("TEXT.KBF"), std::string(600, 'x'));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"info", "MISSING"}, "keel info: MISSING.KBF: error 2 (File Not Found)"},
      {{"dump", "TEXT"}, "keel dump: TEXT: error 36 (Invalid Data File)"},
      {{"dump", "PEOPLE\\!NONE"}, "keel dump: PEOPLE.KBF: no table NONE"},
      {{"dump", "PEOPLE", "--key", "PEO:NOKEY"}, "no key PEO:NOKEY (keys: PEO:KEYID, PEO:KEYLASTNAME)"},
      {{"import", "PEOPLE", "missing.csv"}, "keel import: missing.csv: cannot be read"},
      {{"build", "PEOPLE", "--key", "PEO:NOKEY"}, "no key PEO:NOKEY"},
  };
  for (const auto& c : cases) {
    const KeelRun run = Keel(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  { StockTable stock(Path("STOCK").string()); }
  // STOCK is a sound table of another structure, so gen-people has to refuse it by its fields and
  // not by a failure to open it.
  const KeelRun not_people = Keel({"gen-people", "STOCK", "3"});
  EXPECT_EQ(not_people.status, 2);
  EXPECT_NE(not_people.err.find("STOCK: not a people file"), std::string::npos) << not_people.err;
}

}  // namespace
}  // namespace norvane::keel::testing
