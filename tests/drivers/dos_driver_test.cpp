// The binary driver on real files.

#include "drivers/dos_driver.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/file.h"
#include "tests/drivers/flat_file_fixture.h"

namespace norvane::drivers {
namespace {

using Op = Operation;
using testing::DeclaredFile;
using testing::ReadAll;
using testing::TempDir;
using testing::WriteAll;

// Checks the fixed-length binary driver by moving raw bytes between a record buffer and real
// files. Existing starts from given bytes opened read-only, and Created from an empty file in the
// mode a test picks; both use Declare for the record layout. Positions are byte pointers counted
// from 1, so with 10-byte records the second one starts at 11. Several tests open a second
// declaration, or a second process, on the same path to check sharing, locking and the view of
// appended data.
class DosDriverTest : public ::testing::Test {
 protected:
  // A 10-byte record: a 6-character STRING and a LONG.
  std::unique_ptr<DeclaredFile> Declare(const std::string& name, std::uint32_t length = 10) {
    auto file = std::make_unique<DeclaredFile>(&DosDriverEntry, dir / name, length);
    // Below 10 bytes a single STRING covers the whole record. From 10 up the layout is fixed, so a
    // 14-byte record has 4 bytes at its end that belong to no field.
    file->AddField(FieldType::kString, 0, length >= 10 ? 6 : length);
    if (length >= 10) file->AddField(FieldType::kLong, 6, 4);
    return file;
  }
  // data.bin holding `bytes`, open read-only.
  std::unique_ptr<DeclaredFile> Existing(const std::string& bytes) {
    WriteAll(dir / "data.bin", bytes);
    auto file = Declare("data.bin");
    // Opening for reading only makes any write through this declaration fail, so tests that write
    // start from Created.
    file->Expect(Op::kOPEN, 0, {platform::kReadDenyNone});
    return file;
  }
  std::unique_ptr<DeclaredFile> Created(const std::string& name, std::int64_t mode,
                                        std::uint32_t length = 10) {
    auto file = Declare(name, length);
    // kCREATE does not open the file, and it is refused with 52 on one already open, so it comes
    // first.
    file->Expect(Op::kCREATE, 0);
    file->Expect(Op::kOPEN, 0, {mode});
    return file;
  }

  TempDir dir;
};

TEST_F(DosDriverTest, AddFileLenAppendsExactlyTheGivenBytes) {
  auto file = Created("out.bin", platform::kReadWriteDenyAll, 14);
  file->SetRecord("ABCDEFGHIJKLMN");
  // Each add writes the given number of bytes from the start of the buffer, unpadded: 8 + 6 + 14 =
  // 28 bytes in the file.
  for (std::int64_t length : {8, 6, 14}) file->Expect(Op::kADDfilelen, 0, {length});
  file->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(file->path()), "ABCDEFGH" "ABCDEF" "ABCDEFGHIJKLMN");
}

TEST_F(DosDriverTest, ReadsByPointer) {
  auto file = Existing("0123456789abcdefghijklmno");  // 25 bytes
  // Byte 25 is the last one, so 26 lies past the end and gives 33, while 25 still reads a record
  // of one byte.
  file->Expect(Op::kGETfileptr, 33, {26});
  file->Expect(Op::kGETfileptr, 0, {25});
  // The missing part of a short record is filled by type: blanks in the STRING, zero bytes in the
  // LONG.
  EXPECT_EQ(file->Record(), std::string("o     ") + std::string(4, '\0'));
  // Gives the bytes really read, 1, and not the record length of 10.
  EXPECT_EQ(file->Call(Op::kBYTES), 1);
  EXPECT_EQ(file->Call(Op::kPOINTERfile), 25);
  // Pointer 3 with length 4 covers the third to sixth bytes, 2345; the rest of the STRING is
  // blanked.
  file->Expect(Op::kGETfileptrlen, 0, {3, 4});
  EXPECT_EQ(file->Record().substr(0, 6), "2345  ");
}

TEST_F(DosDriverTest, SequentialReadsOfTwoAndAHalfRecords) {
  auto file = Existing("0123456789abcdefghijKLMNO");
  // 25 bytes hold two whole records of 10; the 5 left over are not counted, although kNEXT still
  // delivers them below.
  EXPECT_EQ(file->Call(Op::kRECORDSfile), 2);
  file->Expect(Op::kNEXT, 33);  // not positioned
  file->Expect(Op::kSETfile, 0);
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(file->Record(), "0123456789");
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(file->Record(), "abcdefghij");
  // Five bytes remain after two records, so this is not yet the end.
  EXPECT_EQ(file->Call(Op::kEOF), 0);
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(file->Record(), std::string("KLMNO ") + std::string(4, '\0'));
  EXPECT_EQ(file->Call(Op::kBYTES), 5);
  EXPECT_EQ(file->Call(Op::kEOF), 1);
  file->Expect(Op::kNEXT, 33);
}

// Walking back starts at the end of the file and steps by whole record lengths: 25 - 10 = 15 gives
// fghijKLMNO, then 5 gives 56789abcde. The 5 bytes before that are less than a record, so the next
// step gives 33. The records therefore differ from those kNEXT finds.
TEST_F(DosDriverTest, PreviousWalksBackFromTheLastWholeRecord) {
  auto file = Existing("0123456789abcdefghijKLMNO");
  file->Expect(Op::kSETfile, 0);
  file->Expect(Op::kPREVIOUS, 0);
  EXPECT_EQ(file->Record(), "fghijKLMNO");
  file->Expect(Op::kPREVIOUS, 0);
  EXPECT_EQ(file->Record(), "56789abcde");
  file->Expect(Op::kPREVIOUS, 33);
}

TEST_F(DosDriverTest, PositionsRoundTrip) {
  auto file = Existing("0123456789abcdefghij");
  file->Expect(Op::kGETfileptr, 0, {11});
  file->Call(Op::kPOSITIONfile);
  const std::string position = file->call.text;
  // The position is the byte pointer in four bytes, lowest first: 11 is 0x0b. The length is given
  // because the text contains zero bytes.
  EXPECT_EQ(position, std::string("\x0b\0\0\0", 4));
  // Moves away first, so that the position has to bring the file back.
  file->Expect(Op::kGETfileptr, 0, {1});
  file->Expect(Op::kREGETfile, 0, {}, {position});
  EXPECT_EQ(file->Record(), "abcdefghij");
  // kRESETfile only positions; the kNEXT after it reads the record found there, whereas kREGETfile
  // reads at once.
  file->Expect(Op::kRESETfile, 0, {}, {position});
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(file->Record(), "abcdefghij");
  // A blank text is not a position and is refused with 35.
  file->Expect(Op::kRESETfile, 35, {}, {"  "});
}

TEST_F(DosDriverTest, SavedStateRestoresPositionAndBuffer) {
  auto file = Existing("0123456789abcdefghijABCDEFGHIJ");
  file->Expect(Op::kSETfile, 0);
  file->Expect(Op::kNEXT, 0);
  // The handle stands for the position and the record buffer as they are after the first read.
  const std::int32_t handle = file->Call(Op::kGETSTATE);
  file->Expect(Op::kNEXT, 0);
  file->Expect(Op::kRESTORESTATE, 0, {handle});
  EXPECT_EQ(file->Record(), "0123456789");
  // The second record comes again, which shows that the read position went back together with the
  // buffer.
  file->Expect(Op::kNEXT, 0);
  EXPECT_EQ(file->Record(), "abcdefghij");
  // Restoring does not use up the handle, so it still has to be freed.
  file->Expect(Op::kFREESTATE, 0, {handle});
}

TEST_F(DosDriverTest, PutRewritesTheCurrentRecord) {
  auto file = Created("data.bin", platform::kReadWriteDenyAll);
  file->Expect(Op::kPUT, 33);  // no current record yet
  for (const char* record : {"first_AAAA", "secondBBBB", "third_CCCC"}) {
    file->SetRecord(record);
    file->Expect(Op::kADD, 0);
  }
  // Reading at 11 makes the second 10-byte record current, and the kPUT that follows goes back to
  // that place with the new buffer.
  file->Expect(Op::kGETfileptr, 0, {11});
  file->SetRecord("SECONDbbbb");
  file->Expect(Op::kPUT, 0);
  file->SetRecord("THIRD_");
  // Six bytes at 21 replace only the start of the third record; CCCC stays because the length
  // stops short of it.
  file->Expect(Op::kPUTfileptrlen, 0, {21, 6});
  file->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(file->path()), "first_AAAASECONDbbbbTHIRD_CCCC");
}

TEST_F(DosDriverTest, ReadOnlyOpenRefusesWrites) {
  auto file = Existing("0123456789");
  file->Expect(Op::kADD, 5);         // the state rule: no write access
  file->Expect(Op::kADDfilelen, 5, {4});  // the driver: opened read-only
  file->Expect(Op::kCLOSE, 0);
  // The contents show that neither refusal came after a partial write.
  EXPECT_EQ(ReadAll(file->path()), "0123456789");
}

TEST_F(DosDriverTest, OpenAndCreateFailures) {
  auto missing = Declare("missing.bin");
  missing->Expect(Op::kOPEN, 2, {platform::kReadWriteDenyNone});
  auto unnamed = std::make_unique<DeclaredFile>(&DosDriverEntry, "", 10);
  unnamed->Expect(Op::kOPEN, 45, {platform::kReadWriteDenyNone});
  auto no_create = Declare("data.bin");
  // Clearing the attributes takes away the permission to create, which gives 54.
  no_create->file.attributes = 0;
  no_create->Expect(Op::kCREATE, 54);

  auto exclusive = Created("data.bin", platform::kReadWriteDenyAll);
  auto second = Declare("data.bin");
  second->Expect(Op::kOPEN, 5, {platform::kReadWriteDenyNone});  // sharing violation
  // A second open through the same declaration is refused as already open, whatever the sharing
  // mode, unlike the sharing error another declaration meets.
  exclusive->Expect(Op::kOPEN, 52, {platform::kReadWriteDenyNone});
  exclusive->Expect(Op::kCREATE, 52);
}

TEST_F(DosDriverTest, UnsupportedOperationGives80WithoutTouchingState) {
  auto file = Created("data.bin", platform::kReadWriteDenyAll);
  file->SetRecord("0123456789");
  file->Expect(Op::kADD, 0);
  // Taken after an add, so the word holds more than the plain result of the open and any bit
  // disturbed by the refused call would show.
  const std::uint32_t before = file->file.state->state;
  file->Expect(Op::kDELETE, 80);
  EXPECT_EQ(file->file.state->state, before);
}

TEST_F(DosDriverTest, OemFilesHoldStringsInTheOemCharacterSet) {
  auto file = Declare("oem.bin");
  file->file.attributes |= kDeclOem;
  file->Expect(Op::kCREATE, 0);
  file->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
  const std::string text = "\xC4pfel";  // Ä in the ANSI character set
  file->SetRecord(text);
  file->Expect(Op::kADD, 0);
  EXPECT_EQ(file->Record().substr(0, 6), text + " ") << "the buffer itself is not converted";
  // Reads the stored bytes into the buffer again, which has to convert them back to the ANSI set.
  file->Expect(Op::kGETfileptr, 0, {1});
  EXPECT_EQ(file->Record().substr(0, 6), text + " ");
  file->Expect(Op::kCLOSE, 0);
  // Only the five letters are compared; what follows is padding and the LONG.
  EXPECT_EQ(ReadAll(file->path()).substr(0, 5), platform::AnsiToOem(text));
}

TEST_F(DosDriverTest, SendOptions) {
  auto file = Declare("data.bin");
  // Options in the declaration take effect at the open: four file buffers of 512 bytes answer
  // 2048. Option names are matched without regard to case.
  file->SetOptions("/FILEBUFFERS=4");
  file->Expect(Op::kCREATE, 0);
  file->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyAll});
  file->Call(Op::kSEND, {}, {"filebuffers"});
  EXPECT_EQ(file->call.text, "2048");
  file->Call(Op::kSEND, {}, {"QUICKSCAN"});
  EXPECT_EQ(file->call.text, "ON") << "on for a file opened denying others";
  file->Call(Op::kSEND, {}, {"QuickScan=OFF"});
  EXPECT_EQ(file->call.text, "OFF");
  file->Call(Op::kSEND, {}, {"NOSUCHOPTION"});
  EXPECT_EQ(file->call.text, "");
  file->Call(Op::kNAME);
  EXPECT_EQ(file->call.text, file->path());
  file->Call(Op::kGET_PROPERTY, {0}, {"29453"});
  EXPECT_EQ(file->call.text, "DOS");
}

TEST_F(DosDriverTest, WholeFileOperations) {
  auto file = Created("data.bin", platform::kReadWriteDenyAll);
  file->SetRecord("0123456789");
  file->Expect(Op::kADD, 0);
  // Copying needs a closed file, so 52 is given here and the same call succeeds after the close.
  file->Expect(Op::kCOPY, 52, {}, {dir / "copy.bin"});
  // Emptying is allowed because the file was opened denying others; a shared open would be refused
  // with 63.
  file->Expect(Op::kEMPTY, 0);
  EXPECT_EQ(file->Call(Op::kBYTES), 10) << "the last write's bytes while a record is current";
  // The buffer outlives the emptying, so this add puts the same ten bytes into the file again.
  file->Expect(Op::kADD, 0);
  file->Expect(Op::kCLOSE, 0);
  file->Expect(Op::kCOPY, 0, {}, {dir / "copy.bin"});
  EXPECT_EQ(ReadAll(dir / "copy.bin"), "0123456789");
  file->Expect(Op::kRENAME, 0, {}, {dir / "renamed.bin"});
  EXPECT_EQ(ReadAll(dir / "renamed.bin"), "0123456789");
  // The declaration still names data.bin, which no longer exists after the rename, so the removal
  // gives 2.
  file->Expect(Op::kREMOVE, 2);
  // Removing the renamed file takes a declaration with the new name.
  auto renamed = Declare("renamed.bin");
  renamed->Expect(Op::kREMOVE, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "renamed.bin"));
}

TEST_F(DosDriverTest, LocksNestAndExcludeOtherOpens) {
  auto first = Created("data.bin", platform::kReadWriteDenyNone);
  auto second = Declare("data.bin");
  second->Expect(Op::kOPEN, 0, {platform::kReadWriteDenyNone});
  first->Expect(Op::kLOCKfile, 0);
  second->SetRecord("0123456789");
  second->Expect(Op::kADD, 5);  // a shared write needs the file lock
  // The number is the time to wait in seconds; when it runs out with the lock still held by the
  // first declaration, the call gives 333.
  second->Expect(Op::kLOCKfilesec, 333, {1});
  first->SetRecord("abcdefghij");
  first->Expect(Op::kADD, 0);  // the per-write lock nests inside the program lock
  // One unlock is enough, since the add gave back its own nested lock and left the program's lock
  // in place.
  first->Expect(Op::kUNLOCK, 0);
  // The buffer still holds the digits from the refused add, so they land after the first
  // declaration's record.
  second->Expect(Op::kADD, 0);
  second->Expect(Op::kLOCKfile, 0);
  second->Expect(Op::kUNLOCK, 0);
  first->Expect(Op::kCLOSE, 0);
  second->Expect(Op::kCLOSE, 0);
  EXPECT_EQ(ReadAll(dir / "data.bin"), "abcdefghij0123456789");
}

TEST_F(DosDriverTest, SharedReaderSeesAppendsOfAnotherProcess) {
  auto reader = Created("data.bin", platform::kReadWriteDenyNone);
  reader->SetRecord("0123456789");
  reader->Expect(Op::kADD, 0);
  EXPECT_EQ(reader->Call(Op::kRECORDSfile), 1);
  reader->Expect(Op::kSETfile, 0);
  reader->Expect(Op::kNEXT, 0);
  // The reader stands at the end of its one record before the other process writes.
  EXPECT_EQ(reader->Call(Op::kEOF), 1);

  const int status = testing::InChildProcess([this] {
    auto writer = Declare("data.bin");
    writer->Call(Op::kOPEN, {platform::kReadWriteDenyNone});
    for (const char* record : {"abcdefghij", "ABCDEFGHIJ"}) {
      writer->SetRecord(record);
      writer->Call(Op::kADD);
      // The loop stops at the first failure because a later call would clear the error. The status
      // goes back to the parent, where the result is checked.
      if (writer->Error() != 0) return 1;
    }
    writer->Call(Op::kCLOSE);
    return writer->Error();
  });
  ASSERT_EQ(status, 0);

  EXPECT_EQ(reader->Call(Op::kEOF), 0);
  // The count must come from the present size, 30 bytes / 10 = 3, and not from the 1 answered
  // earlier.
  EXPECT_EQ(reader->Call(Op::kRECORDSfile), 3);
  // The position was kept, so reading goes on with the first appended record.
  reader->Expect(Op::kNEXT, 0);
  EXPECT_EQ(reader->Record(), "abcdefghij");
  reader->Expect(Op::kNEXT, 0);
  EXPECT_EQ(reader->Record(), "ABCDEFGHIJ");
}

}  // namespace
}  // namespace norvane::drivers
