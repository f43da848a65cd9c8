// The file manager over the people file of the data dictionary: lazy opening
// and creation, auto-numbering, inserts with their messages, reading to the
// end, and the read-only fallback when another process holds the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "data_fixture.h"
#include "framework/file_manager_registry.h"

namespace norvane::framework::testing {
namespace {

using drivers::Operation;

// Both calls answer 0 in a directory without the file, because opening only notes the wish to use
// it: creation waits until an operation needs the records.
TEST_F(DataTest, OpenAndCloseWithoutUseNeverTouchTheDisk) {
  RunProgram([&] {
    EXPECT_EQ(relation().ME->open(), 0);
    EXPECT_EQ(relation().ME->close(), 0);
  });
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "PEOPLE.KBF"));
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(DataTest, TheFirstRecordOfANewFileGetsIdOne) {
  RunProgram([&] {
    ASSERT_EQ(relation().open(), 0);
    EXPECT_EQ(people().prime_record(), 0);
    EXPECT_EQ(app::PEO.Id, 1);
    SetPerson(app::PEO.Id, "Ann", "Adams");
    EXPECT_EQ(people().insert(), 0);
    EXPECT_EQ(people().prime_record(), 0);
    EXPECT_EQ(app::PEO.Id, 2);
    EXPECT_EQ(LastName(), "");  // primed blank
    relation().close();
  });
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "PEOPLE.KBF"));
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(DataTest, AnIdAlreadyPresentIsADuplicateOfKeyId) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams", "Brown"});
    // AddPeople has used 1 and 2, and prime_record picks the next free number; writing 1 over it
    // makes the insert collide with Adams.
    people().prime_record();
    app::PEO.Id = 1;
    EXPECT_EQ(people().insert(), 5);
    ASSERT_EQ(errors.titles(), std::vector<std::string>{"Duplicate Key Error"});
    EXPECT_EQ(errors.shown[0].text, "Adding this record creates a duplicate entry for the key: PEO:KeyId");
    EXPECT_EQ(people().try_insert(), 5);  // the try form only leaves the number
    EXPECT_EQ(people().state().LASTERROR, 13);
    EXPECT_EQ(errors.shown.size(), 1u);
    relation().close();
  });
}

// Both extra records carry id 0 and would collide in KeyId, yet both inserts answer 0 because a
// zero id does not enter that key. The file therefore counts 3 records and the key 1, and a fetch
// of id 0 through the key finds nothing.
TEST_F(DataTest, RecordsWithIdZeroAreStoredButLeftOutOfTheKey) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams"});
    for (const char* last : {"Zero", "Nought"}) {
      people().prime_record();
      SetPerson(0, "No", last);
      ASSERT_EQ(people().insert(), 0);
    }
    drivers::FileDeclaration& file = app::PeopleFile();
    EXPECT_EQ(Answer(file, Operation::kRECORDSfile), 3);
    EXPECT_EQ(Answer(file, Operation::kRECORDSkey, &app::PeopleKeyId()), 1);
    app::PEO.Id = 0;
    EXPECT_EQ(people().fetch(app::PeopleKeyId()), 5);
    EXPECT_EQ(InKeyOrder(app::PeopleKeyId()), std::vector<std::string>{"Adams"});
    relation().close();
  });
}

TEST_F(DataTest, LastNamesDifferingInCaseSortTogether) {
  RunProgram([&] {
    relation().open();
    AddPeople({"smith", "Adams", "SMITH", "brown", "Smith"});
    // Case is ignored in comparing, so smith, SMITH and Smith are equal and keep the order of
    // their ids 1, 3 and 5.
    std::vector<std::string> names = InKeyOrder(app::PeopleKeyLastName());
    // Equal values of a key with duplicates follow in the order they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"Adams", "brown", "smith", "SMITH", "Smith"}));
    relation().close();
  });
}

TEST_F(DataTest, CancellingTheReservedRecordGivesItsNumberBack) {
  RunProgram([&] {
    relation().open();
    people().prime_record();
    EXPECT_EQ(app::PEO.Id, 1);
    // Cancelling clears AUTOINCDONE and leaves no record behind, so the next prime_record hands
    // out 1 again instead of 2.
    EXPECT_EQ(relation().cancel_auto_inc(), 0);
    EXPECT_EQ(people().state().AUTOINCDONE, 0);
    EXPECT_EQ(Answer(app::PeopleFile(), Operation::kRECORDSfile), 0);
    people().prime_record();
    EXPECT_EQ(app::PEO.Id, 1);
    EXPECT_EQ(people().cancel_auto_inc(nullptr), 0);  // the plain delete
    EXPECT_EQ(relation().cancel_auto_inc(), 0);       // nothing left to cancel
    relation().close();
  });
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(DataTest, NextAtTheEndAnswersFiveQuietly) {
  RunProgram([&] {
    relation().open();
    AddPeople({"A", "B", "C", "D", "E"});
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    for (int i = 1; i <= 5; ++i) {
      ASSERT_EQ(people().next(), 0);
      EXPECT_EQ(app::PEO.Id, i);
    }
    // A record held by another station also makes next() answer 5, so the number alone does not
    // prove the end of the file; here ATEOF is set and no message appears.
    EXPECT_EQ(people().next(), 5);
    EXPECT_EQ(people().state().ATEOF, 1);
    relation().close();
  });
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(DataTest, ARecordOperationBeforeAnyOpenIsAProgramError) {
  RunProgram([&] { EXPECT_EQ(people().next(), 3); });
  ASSERT_EQ(errors.shown.size(), 1u);
  EXPECT_EQ(errors.shown[0].title, "fatal");
  EXPECT_EQ(errors.shown[0].text, "Attempt to use file (people) before it was opened");
}

TEST_F(DataTest, AMissingFileWithoutCreateCannotBeOpened) {
  RunProgram([&] {
    // With CREATE off the missing file is found out in open() itself, which answers 3; with it on,
    // open() answers 0 and leaves the disk alone.
    people().CREATE = 0;
    EXPECT_EQ(relation().open(), 3);
    people().close();
  });
  ASSERT_EQ(errors.shown.size(), 1u);
  EXPECT_EQ(errors.shown[0].title, "fatal");
  EXPECT_EQ(errors.shown[0].text.rfind("File people could not be opened.  Error: File Not Found (2).", 0), 0u);
}

// Another process opens the people file denying writes and keeps it open
// until the pipe closes.
pid_t HoldExclusively(const std::filesystem::path& directory, int& release) {
  // ready carries one byte from the child, y or n for its open; done carries no data and serves by
  // being closed.
  int ready[2], done[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child must drop its own copy of the write end, or its read on done would never see the
    // pipe close and it would wait for ever.
    close(done[1]);
    std::filesystem::current_path(directory);
    drivers::FileDeclaration& file = app::PeopleFile();
    char ok = RunStatement(file, FileStatement{Operation::kOPEN, nullptr, {0x22}}) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    (void)!read(done[0], &ok, 1);
    // _exit leaves without running the exit handlers and static destructors copied from the test
    // process by fork.
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its open, so the parent cannot run ahead and take the file
  // first.
  EXPECT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  release = done[1];
  close(ready[0]), close(ready[1]), close(done[0]);
  return child;
}

TEST_F(DataTest, AFileHeldExclusivelyElsewhereIsOpenedReadOnly) {
  RunProgram([&] {
    relation().open();
    AddPeople({"Adams"});
    relation().close();
  });
  int release = -1;
  const pid_t child = HoldExclusively(dir_.path(), release);
  RunProgram([&] {
    EXPECT_EQ(relation().open(), 0);
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    EXPECT_EQ(people().next(), 0);
    EXPECT_EQ(LastName(), "Adams");
    // Tested after a read, since open() alone may not have touched the disk; by now the mode is
    // that of the read-only fallback.
    EXPECT_EQ(people().OPENMODE, 0x40);
    relation().close();
  });
  // Closing comes before waitpid: the child ends only when its read on done returns, so the other
  // order would wait for ever.
  close(release);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(errors.titles(), std::vector<std::string>{"Access Denied"});
  EXPECT_EQ(errors.shown[0].text, "Could not get write access to people so trying read-only.");
}

}  // namespace
}  // namespace norvane::framework::testing

namespace norvane::framework::testing {
namespace {

// A procedure called from another one reads the people file its caller is
// positioned in; when it closes the file the caller has its place back.
TEST_F(DataTest, ANestedProcedureGivesItsCallerPositionAndRecordBack) {
  RunProgram([&] {
    relation().open();
    AddPeople({"A", "B", "C", "D", "E"});
    relation().close();

    errors.set_procedure_name("Outer");
    relation().open();
    RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyId());
    people().next();
    people().next();
    ASSERT_EQ(LastName(), "B");
    {
      errors.set_procedure_name("Inner");
      relation().open();
      RunWithKey(app::PeopleFile(), Operation::kSETkey, app::PeopleKeyLastName());
      // Reading to the end by last name disturbs the position, the key order and the record
      // buffer, all of which the close must give back.
      while (people().next() == 0) {
      }
      // Closed while Inner is still the current name, so it is Inner's use that ends and Outer's
      // place at B that is restored.
      relation().close();
      errors.clear_procedure_name();
    }
    EXPECT_EQ(LastName(), "B");
    EXPECT_EQ(people().next(), 0);
    EXPECT_EQ(LastName(), "C");

    // A called procedure that changes records keeps its record in the buffer.
    errors.set_procedure_name("Writer");
    relation().open();
    people().use_file(use_level::kUpdate);
    app::PEO.Id = 5;
    people().fetch(app::PeopleKeyId());
    relation().close();
    errors.clear_procedure_name();
    EXPECT_EQ(LastName(), "E");
    EXPECT_EQ(people().next(), 0);
    EXPECT_EQ(LastName(), "D");  // the direct read left the caller's sequence alone

    relation().close();
    errors.clear_procedure_name();
    // Every open above has had its close under the same name, so no use may be left on record.
    EXPECT_TRUE(FileManagers().usage().empty());
  });
}

}  // namespace
}  // namespace norvane::framework::testing

namespace norvane::framework::testing {
namespace {

// Runs without the fixture, so the declarations are read with no program running and the manager
// pointer is null.
TEST(Dictionary, ThePeopleFileIsDeclaredWithItsKeys) {
  EXPECT_EQ(app::PeopleKeyId().attributes, 6);
  EXPECT_EQ(app::PeopleKeyLastName().attributes, 5);
  EXPECT_EQ(app::PeopleFile().record_length, 65u);
  EXPECT_EQ(app::PeopleManager(), nullptr);  // only between set-up and tear-down
}

}  // namespace
}  // namespace norvane::framework::testing
