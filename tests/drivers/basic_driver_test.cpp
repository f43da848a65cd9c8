// The delimited-text driver on real files.

#include "drivers/basic_driver.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drivers/field_values.h"
#include "platform/charset.h"
#include "platform/file.h"
#include "tests/drivers/flat_file_fixture.h"

namespace norvane::drivers {
namespace {

using Op = Operation;
using FT = FieldType;
using testing::DeclaredFile;
using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Drives the delimited-text driver through a declared record buffer and compares the result with
// literal file bytes or buffer contents. Tests that write call Create, fill the record, add it,
// close the file and then read the raw bytes; tests that read hand literal bytes to Reading and
// step with kNEXT. Both routes go through Declare, which names the same data.csv, so declarations
// made within one test share one file. Fields and options are set before the first operation, and
// kSETfile must come before sequential reads.
class BasicDriverTest : public ::testing::Test {
 protected:
  std::unique_ptr<DeclaredFile> Declare(std::uint32_t length, const std::string& options = "") {
    auto file = std::make_unique<DeclaredFile>(&BasicDriverEntry, dir / "data.csv", length);
    // An empty string leaves SetOptions uncalled, so such a declaration runs on the driver's
    // defaults: commas, quoted text and CR LF line ends.
    if (!options.empty()) file->SetOptions(options);
    return file;
  }
  // A LONG, two 8-character STRINGs and a LONG.
  std::unique_ptr<DeclaredFile> DeclarePerson(const std::string& options = "") {
    // The four fields fill the record without gaps: 4 + 8 + 8 + 4 = 24 bytes. The order of the
    // AddField calls is also the order of the columns in a line.
    auto file = Declare(24, options);
    file->AddField(FT::kLong, 0, 4);
    file->AddField(FT::kString, 4, 8);
    file->AddField(FT::kString, 12, 8);
    file->AddField(FT::kLong, 20, 4);
    return file;
  }
  // data.csv holding `bytes`, open and positioned at its start.
  std::unique_ptr<DeclaredFile> Reading(const std::string& bytes, const std::string& options = "",
                                        std::int64_t mode = platform::kReadWriteDenyNone) {
    // The bytes are put in place before the open. Tests that call this in a loop replace the
    // previous round's contents here.
    WriteAll(dir / "data.csv", bytes);
    auto file = DeclarePerson(options);
    file->Expect(Op::kOPEN, 0, {mode});
    // kSETfile places the file before its first line; a kNEXT without it is refused with 33.
    file->Expect(Op::kSETfile, 0);
    return file;
  }
  // kCREATE leaves the file closed, so an open has to follow before the first kADD. Attributes
  // such as kDeclOem are set on the declaration before this is called.
  void Create(DeclaredFile& file) {
    file.Expect(Op::kCREATE, 0);
    file.Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
  }
  static void SetLong(DeclaredFile& file, std::uint32_t offset, std::int32_t value) {
    // memcpy works at any offset, whereas a cast to an integer pointer would demand an aligned
    // address.
    std::memcpy(file.record() + offset, &value, 4);
  }
  static std::int32_t Long(DeclaredFile& file, std::uint32_t offset) {
    std::int32_t value;
    std::memcpy(&value, file.record() + offset, 4);
    return value;
  }
  static std::string Text(DeclaredFile& file, std::uint32_t offset, std::uint32_t size) {
    // The explicit size keeps padding blanks and zero bytes in the result, so comparisons must
    // spell out the padding too.
    return std::string(file.record() + offset, size);
  }

  // GoogleTest builds a new fixture for each test, so tests do not see each other's data.csv;
  // rounds of a loop inside one test do.
  TempDir dir;
};

TEST_F(BasicDriverTest, SemicolonExportLine) {
  // 59 is the character code of the semicolon. The record is 4 + 30 + 1 = 35 bytes.
  auto file = Declare(35, "/COMMA=59");
  file->AddField(FT::kLong, 0, 4);
  file->AddField(FT::kString, 4, 30);
  file->AddField(FT::kString, 34, 1);
  Create(*file);
  file->SetRecord("");
  // SetRecord supplies no number, so the LONG has to be stored separately before the add.
  SetLong(*file, 0, 12);
  std::memcpy(file->record() + 4, "Smith", 5);
  file->Expect(Op::kADD, 0);
  // The count covers the whole line with its end: 12 is 2, the delimiters 1 each, the quoted name
  // 7, the empty pair of quotes 2 and CR LF 2, which makes 15.
  EXPECT_EQ(file->Call(Op::kBYTES), 15);
  file->Expect(Op::kCLOSE, 0);
  // Trailing blanks are dropped before quoting: the 30-character field yields five letters, and
  // the blank one-character field yields an empty pair of quotes.
  EXPECT_EQ(ReadAll(file->path()), "12;\"Smith\";\"\"\r\n");
}

// With ALWAYSQUOTE off, a text is quoted only where it holds a delimiter, a quote or a line break.
// A quote inside the text is doubled in either mode, and /QUOTE=39 moves both roles to the
// apostrophe, so it's becomes 'it''s'.
TEST_F(BasicDriverTest, QuotingOfTextFields) {
  struct Case {
    const char* options;
    const char* text;
    // Holds the field alone; the check appends the CR LF that ends the line.
    const char* written;
  };
  const Case cases[] = {
      {"/ALWAYSQUOTE=OFF", "a,b", "\"a,b\""},
      {"/ALWAYSQUOTE=OFF", "ab", "ab"},
      {"/ALWAYSQUOTE=OFF", "", ""},
      {"", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"/ALWAYSQUOTE=OFF", "a\"b", "\"a\"\"b\""},
      {"/ALWAYSQUOTE=OFF", "a\r\nb", "\"a\r\nb\""},
      {"/QUOTE=39", "it's", "'it''s'"},
  };
  for (const Case& c : cases) {
    auto file = Declare(12, c.options);
    file->AddField(FT::kString, 0, 12);
    // kCREATE empties what the previous case left in data.csv, so the file holds one line per
    // case.
    Create(*file);
    file->SetRecord(c.text);
    file->Expect(Op::kADD, 0);
    file->Expect(Op::kCLOSE, 0);
    EXPECT_EQ(ReadAll(file->path()), std::string(c.written) + "\r\n") << c.options << " " << c.text;
    // Opening without a new kCREATE keeps the line just written, so the same declaration has to
    // undo its own quoting.
    file->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
    file->Expect(Op::kSETfile, 0);
    file->Expect(Op::kNEXT, 0);
    // Only as many characters as the case text has are compared, which leaves the padding up to 12
    // out of the check.
    EXPECT_EQ(file->Record().substr(0, std::strlen(c.text)), c.text) << "read back";
  }
}

// The first line covers a doubled quote and an empty column, the second blanks around unquoted
// values and a missing last column, the third a line with one column.
TEST_F(BasicDriverTest, ReadsQuotedAndBlankFields) {
  auto file = Reading("7,\"x\"\"y\",,9\r\n  -3 , plain text ,\"a,b\"\r\n1\r\n");
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Long(*file, 0), 7);
  EXPECT_EQ(Text(*file, 4, 8), "x\"y     ");
  EXPECT_EQ(Text(*file, 12, 8), "        ");
  EXPECT_EQ(Long(*file, 20), 9);
  // The bytes are counted as they stand in the file, not as decoded: 7 and its comma are 2, the
  // quoted text 6, two commas 2, the 9 is 1 and CR LF 2, together 13.
  EXPECT_EQ(file->Call(Op::kBYTES), 13);
  file->Expect(Op::kNEXT, 0);
  // Blanks around an unquoted value are ignored, for the number as well as for the text that
  // follows it.
  EXPECT_EQ(Long(*file, 0), -3);
  EXPECT_EQ(Text(*file, 4, 8), "plain te") << "unquoted text is cut to the field";
  // The comma lies inside quotes and so does not end the column.
  EXPECT_EQ(Text(*file, 12, 8), "a,b     ");
  // The line stops after three columns, so the last LONG must be 0 and not the 9 left by the
  // record before.
  EXPECT_EQ(Long(*file, 20), 0);
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Long(*file, 0), 1) << "fields not reached stay blank";
  EXPECT_EQ(Text(*file, 4, 16), std::string(16, ' '));
  // The end is reported as soon as the last line has been read, before a read fails; the kNEXT
  // after it then gives 33.
  EXPECT_EQ(file->Call(Op::kEOF), 1);
  file->Expect(Op::kNEXT, 33);
}

// The quoted text has 14 characters and the field takes 8. The other six, a comma among them, must
// be passed over up to the closing quote, or the next column would start at klm.
TEST_F(BasicDriverTest, LongQuotedTextIsSkippedToItsClosingQuote) {
  auto file = Reading("1,\"abcdefghij,klm\",\"z\",2,extra,fields\r\n3\r\n");
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Text(*file, 4, 8), "abcdefgh");
  EXPECT_EQ(Text(*file, 12, 8), "z       ");
  EXPECT_EQ(Long(*file, 20), 2);
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Long(*file, 0), 3) << "the rest of a long line is skipped";
}

// With the option on, a line break inside quotes is part of the text. With it off, the same bytes
// split into three records: the opening line, the rest from lines onward, and 5.
TEST_F(BasicDriverTest, EndOfRecordInsideQuotes) {
  const std::string bytes = "1,\"two\r\nlines\",x,4\r\n5\r\n";
  for (bool kept : {true, false}) {
    auto file = Reading(bytes, kept ? "" : "/ENDOFRECORDINQUOTE=OFF");
    file->Expect(Op::kNEXT, 0);
    if (kept) {
      // CR and LF count as two characters, so 3 + 2 + 3 fills the 8-character field and the rest
      // is cut.
      EXPECT_EQ(Text(*file, 4, 8), "two\r\nlin");
      EXPECT_EQ(Long(*file, 20), 4);
    } else {
      EXPECT_EQ(Text(*file, 4, 8), "two     ");
      // The record ended at the break, so the columns after it are blank.
      EXPECT_EQ(Text(*file, 12, 8), "        ");
      file->Expect(Op::kNEXT, 0);
      // The first column of this record is not a number, and it is read as 0 without an error.
      EXPECT_EQ(Long(*file, 0), 0) << "the text after the break is a record of its own";
    }
    // Both branches meet here: this is the second read when the break was kept and the third when
    // it split the line.
    file->Expect(Op::kNEXT, 0);
    EXPECT_EQ(Long(*file, 0), 5);
  }
}

TEST_F(BasicDriverTest, OtherDelimitersAndEndOfRecord) {
  // The first number is the count of characters and the rest are their codes: 1,9 is a single tab
  // and 1,10 a single line feed.
  auto file = DeclarePerson("/FIELDDELIMITER=1,9/ENDOFRECORD=1,10/ALWAYSQUOTE=OFF");
  Create(*file);
  file->SetRecord("");
  SetLong(*file, 0, 1);
  std::memcpy(file->record() + 4, "a b", 3);
  SetLong(*file, 20, -2);
  file->Expect(Op::kADD, 0);
  // An add leaves the buffer as it was, so the second call appends an identical line.
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kCLOSE, 0);
  // A blank text without quotes writes nothing, which leaves two tabs side by side.
  EXPECT_EQ(ReadAll(file->path()), "1\ta b\t\t-2\n1\ta b\t\t-2\n");
  file->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
  file->Expect(Op::kSETfile, 0);
  // Clearing the buffer makes sure the values checked below come from the file and not from the
  // adds.
  file->SetRecord("");
  file->Expect(Op::kNEXT, 0);
  // Reaching the second line shows that the bare line feed was recognised as the end of the first.
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Text(*file, 4, 8), "a b     ");
  EXPECT_EQ(Long(*file, 20), -2);
}

// The Ctrl-Z byte follows a complete line. By default it ends the data there; with the option off
// it is ordinary text and forms one more record, although no line end follows it.
TEST_F(BasicDriverTest, CtrlZEndsTheFile) {
  for (bool ends : {true, false}) {
    auto file = Reading("1\r\n\x1a", ends ? "" : "/CTRLZISEOF=OFF");
    file->Expect(Op::kNEXT, 0);
    EXPECT_EQ(file->Call(Op::kEOF), ends ? 1 : 0);
    file->Expect(Op::kNEXT, ends ? 33 : 0);
  }
}

TEST_F(BasicDriverTest, ArrayOfFortyTextsIsFortyFields) {
  auto file = Declare(40);
  // One declaration with 40 elements produces 40 columns, not a single 40-character one.
  file->AddField(FT::kString, 0, 1, {40});
  Create(*file);
  file->SetRecord("");
  // Index 1 is the second element, so the x must appear in the second column.
  file->record()[1] = 'x';
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kCLOSE, 0);
  std::string expected = "\"\",\"x\"";
  // Two columns are already in the string; the loop adds the other 38, all blank.
  for (int i = 2; i < 40; ++i) expected += ",\"\"";
  EXPECT_EQ(ReadAll(file->path()), expected + "\r\n");
}

TEST_F(BasicDriverTest, ArrayOfGroupsGivesEachElementsMembersInTurn) {
  auto file = Declare(10);
  auto field = [](FT type, std::uint32_t offset, std::uint32_t size, std::uint16_t members,
                  std::vector<std::uint32_t> dimensions) {
    FieldDeclaration declared;
    declared.type = type;
    declared.offset = offset;
    declared.size = size;
    // Counts the fields that follow in the list and belong to the group, nested ones included: the
    // outer group has 3, the inner group and its two members, and the inner group has 2.
    declared.group_fields = members;
    declared.dimensions = std::move(dimensions);
    return declared;
  };
  // The member offsets describe the first element. The inner group is 5 bytes long and repeats
  // twice, so the second element's members lie 5 bytes further on, at 5 and 6.
  file->file.fields = {field(FT::kGroup, 0, 10, 3, {}), field(FT::kGroup, 0, 5, 2, {2}),
                       field(FT::kByte, 0, 1, 0, {}), field(FT::kString, 1, 4, 0, {})};
  Create(*file);
  // The literals are split because a and b are hex digits and would be taken into the \x01 escape.
  // The length is passed as 10, two elements of 1 + 4 bytes.
  file->SetRecord(std::string("\x01" "ab  " "\x02" "cd  ", 10));
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(file->path()), "1,\"ab\",2,\"cd\"\r\n");
}

// The 14 fields lie end to end and fill the 64 bytes exactly. The record is built by the value
// writers, exported, checked as text, then read back and compared byte for byte.
TEST_F(BasicDriverTest, NumbersOfEveryTypeRoundTrip) {
  auto file = Declare(64);
  file->AddField(FT::kByte, 0, 1);
  file->AddField(FT::kShort, 1, 2);
  file->AddField(FT::kUShort, 3, 2);
  file->AddField(FT::kDate, 5, 4);
  file->AddField(FT::kULong, 9, 4);
  file->AddField(FT::kSReal, 13, 4);
  file->AddField(FT::kReal, 17, 8);
  file->AddField(FT::kDecimal, 25, 4, {}, 2);
  file->AddField(FT::kPDecimal, 29, 3, {}, 0);
  file->AddField(FT::kBFloat4, 32, 4);
  file->AddField(FT::kBFloat8, 36, 8);
  file->AddField(FT::kCString, 44, 8);
  file->AddField(FT::kPString, 52, 8);
  file->AddField(FT::kLong, 60, 4);
  Create(*file);

  std::vector<char> record(64, 0);
  const FileDeclaration& d = file->file;
  // Entry 0 stands for the record as a whole, so the first AddField is entry 1.
  auto field = [&d](int i) -> const FieldDeclaration& { return d.fields[i]; };
  WriteInteger(field(1), &record[0], 200);
  WriteInteger(field(2), &record[1], -5);
  WriteInteger(field(3), &record[3], 65535);
  WriteInteger(field(4), &record[5], 80000);
  // 4000000000 does not fit a signed 32-bit number, so it comes out right only if the field is
  // treated as unsigned.
  WriteInteger(field(5), &record[9], 4000000000LL);
  WriteReal(field(6), &record[13], 1.5);
  WriteReal(field(7), &record[17], -2.25);
  WritePackedDecimal(&record[25], 4, 2, -12.5);
  // Three packed bytes hold five digits and a sign, so 12345 uses the field to its last digit.
  WritePackedDecimal(&record[29], 3, 0, 12345);
  WriteReal(field(10), &record[32], 0.75);
  WriteReal(field(11), &record[36], -1e10);
  // Five bytes include the terminating zero. The three bytes after it stay zero from the vector's
  // initial fill.
  std::memcpy(&record[44], "cstr", 5);
  // The first byte is the length, 7, followed by seven characters, which fills all 8 bytes.
  std::memcpy(&record[52], "\x07pstring", 8);
  WriteInteger(field(14), &record[60], -7);
  std::copy(record.begin(), record.end(), file->record());
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kCLOSE, 0);
  // Floating-point types are written with six decimals, while the decimal with two places keeps
  // two, so -12.5 becomes -12.50.
  EXPECT_EQ(ReadAll(file->path()),
            "200,-5,65535,80000,4000000000,1.500000,-2.250000,-12.50,12345,0.750000,"
            "-10000000000.000000,\"cstr\",\"pstring\",-7\r\n");

  file->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
  // Pointers count bytes from 1, so this reads the first line without a kSETfile.
  file->Expect(Op::kGETfileptr, 0, {1});
  // Comparing the whole buffer also checks the unused tails of the text fields, which must come
  // back as zeros.
  EXPECT_EQ(file->Record(), std::string(record.begin(), record.end()));
}

TEST_F(BasicDriverTest, SendOptionsAnswerTheirValues) {
  auto file = DeclarePerson("/COMMA=59");
  Create(*file);
  struct Case {
    const char* option;
    const char* result;
  };
  // The cases run in order on one open file, so settings carry over: the semicolon given as COMMA
  // shows up under FIELDDELIMITER, and ALWAYSQUOTE still answers OFF after the case that turned it
  // off. A name alone asks, a name with a value sets and answers the new value. Three file buffers
  // answer 3 x 512 = 1536, and an unknown option gives an empty text.
  const Case cases[] = {
      {"COMMA", "59"},
      {"fielddelimiter", ";"},
      {"FIELDDELIMITER=2,44,32", ", "},
      {"ENDOFRECORD", "\r\n"},
      {"QUOTE", "34"},
      {"AlwaysQuote=off", "OFF"},
      {"ALWAYSQUOTE", "OFF"},
      {"ENDOFRECORDINQUOTE", "ON"},
      {"CTRLZISEOF=OFF", "OFF"},
      {"QUICKSCAN", "ON"},
      {"FILEBUFFERS=3", "1536"},
      {"BOGUS=1", ""},
  };
  for (const Case& c : cases) {
    file->Call(Op::kSEND, {}, {c.option});
    EXPECT_EQ(file->call.text, c.result) << c.option;
  }
  file->Call(Op::kGET_PROPERTY, {0}, {"29453"});
  EXPECT_EQ(file->call.text, "BASIC");
}

TEST_F(BasicDriverTest, UnsupportedOperations) {
  auto file = DeclarePerson();
  Create(*file);
  // The file is open and positioned, so the 80 below comes from the operation itself and not from
  // a state check.
  file->Expect(Op::kSETfile, 0);
  file->Expect(Op::kPREVIOUS, 80);
  file->Expect(Op::kRECORDSfile, 80);
}

TEST_F(BasicDriverTest, PutRewritesTheLineInPlace) {
  auto file = Reading("1,\"ab\",\"cd\",2\r\n3,\"ef\",\"gh\",4\r\n", "", platform::kReadWriteDenyAll);
  file->Expect(Op::kNEXT, 0);
  file->Expect(Op::kNEXT, 0);
  // The first line takes 13 characters and CR LF, 15 bytes, so the second starts at byte 16
  // counted from 1.
  EXPECT_EQ(file->Call(Op::kPOINTERfile), 16);
  // The new text is as long as the old one, so the rewritten line fits its place exactly.
  std::memcpy(file->record() + 4, "EF", 2);
  file->Expect(Op::kPUT, 0);
  file->Expect(Op::kGETfileptr, 0, {1});
  // The neighbouring line has to be intact after the rewrite.
  EXPECT_EQ(Long(*file, 20), 2);
  file->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(file->path()), "1,\"ab\",\"cd\",2\r\n3,\"EF\",\"gh\",4\r\n");
}

TEST_F(BasicDriverTest, OemFilesHoldTextInTheOemCharacterSet) {
  auto file = DeclarePerson("/ALWAYSQUOTE=OFF");
  // The attribute is set before the first operation on the declaration.
  file->file.attributes |= kDeclOem;
  Create(*file);
  file->SetRecord("");
  SetLong(*file, 0, 0);
  SetLong(*file, 20, 0);
  const std::string text = "\xC4pfel";
  std::memcpy(file->record() + 4, text.data(), text.size());
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kGETfileptr, 0, {1});
  // Reading converts back, so the record holds the ANSI text again although the file does not.
  EXPECT_EQ(Text(*file, 4, 5), text);
  file->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(file->path()), "0," + platform::AnsiToOem(text) + ",,0\r\n");
}

TEST_F(BasicDriverTest, SharedReaderSeesLinesAppendedByAnotherProcess) {
  auto reader = DeclarePerson();
  reader->Expect(Op::kCREATE, 0);
  reader->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyNone});
  reader->Expect(Op::kSETfile, 0);
  // The reader has met the end of an empty file before the other process writes, so a remembered
  // end would show up below.
  EXPECT_EQ(reader->Call(Op::kEOF), 1);
  const int status = testing::InChildProcess([this] {
    auto writer = DeclarePerson();
    writer->Call(Op::kOPEN, {platform::kReadWriteDenyNone});
    writer->SetRecord("");
    SetLong(*writer, 0, 42);
    writer->Call(Op::kADD);
    // A failed check in the child would not reach this process's test results, so the error code
    // travels back as the exit status.
    return writer->Error();
  });
  ASSERT_EQ(status, 0);
  // The end has to be judged anew from the file, without reopening or repositioning.
  EXPECT_EQ(reader->Call(Op::kEOF), 0);
  reader->Expect(Op::kNEXT, 0);
  EXPECT_EQ(Long(*reader, 0), 42);
}

}  // namespace
}  // namespace norvane::drivers
