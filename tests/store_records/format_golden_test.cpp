// The bytes of a small store file, compared with a copy kept in the tree
// (tests/store_records/golden/PEOPLE.KBF), and that copy read back.
//
// The file holds the people table of the fixture with three records: short
// notes on one, notes of two pieces on another, a BLOB on the third, whose
// blank first name leaves it out of the OPT key. Everything in it follows
// from the statements below: the store takes no times, process numbers or
// names into a file outside a transaction.
//
// When the comparison fails, the store now writes other bytes than it did:
// files written before the change would read differently or not at all. If
// that is the intent, describe the new layout in store/FORMAT.md and
// regenerate the copy on purpose:
//
//   NORVANE_REGENERATE_GOLDEN=1 build/default/tests/test_store_records --gtest_filter='FormatGoldenTest.*'
//
// and commit the new copy with the change.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store::testing {
namespace {

constexpr int kPhoto = 2;  // memo number of the BLOB, from 1 over all memos

std::filesystem::path GoldenPath() {
  return std::filesystem::path(NORVANE_SOURCE_DIR) / "tests/store_records/golden/PEOPLE.KBF";
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two images first differ, with the bytes of both from there.
std::string FirstDifference(const std::string& written, const std::string& golden) {
  std::size_t at = 0;
  while (at < written.size() && at < golden.size() && written[at] == golden[at]) ++at;
  auto hex = [at](const std::string& bytes) {
    std::ostringstream out;
    for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) {
      char byte[4];
      std::snprintf(byte, sizeof byte, " %02X", static_cast<unsigned char>(bytes[i]));
      out << byte;
    }
    return out.str();
  };
  std::ostringstream out;
  out << "written " << written.size() << " bytes, kept " << golden.size() << " bytes; first difference at offset "
      << at << " (0x" << std::hex << at << std::dec << ")\n  written:" << hex(written)
      << "\n  kept:   " << hex(golden);
  return out.str();
}

class FormatGoldenTest : public KeelbaseTest {
 protected:
  void SetNotes(const std::string& text) {
    std::memset(notes_, ' ', sizeof notes_);
    std::memcpy(notes_, text.data(), text.size());
  }

  void WriteSample() {
    CreateAndOpen();
    SetNotes("Likes tea.");
    AddPerson(1, "Smith", "Anna");
    SetNotes(std::string(300, 'n'));
    AddPerson(2, "Jones", "Bob");
    SetNotes("");
    Fill(3, "Brown");
    Run(Operation::kBLOB_TAKE, {kPhoto, 0, 9}, {"0123456789"});
    Run(Operation::kADD);
    ASSERT_EQ(error(), 0);
    Run(Operation::kCLOSE);
    ASSERT_EQ(error(), 0);
  }
};

TEST_F(FormatGoldenTest, TheStoreWritesTheBytesOfTheKeptFile) {
  WriteSample();
  const std::string written = ReadAll(name_ + ".KBF");
  ASSERT_FALSE(written.empty());
  if (std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(GoldenPath().parent_path());
    std::ofstream(GoldenPath(), std::ios::binary) << written;
    GTEST_SKIP() << "wrote " << GoldenPath();
  }
  const std::string golden = ReadAll(GoldenPath());
  ASSERT_FALSE(golden.empty()) << GoldenPath() << " is missing";
  EXPECT_TRUE(written == golden)
      << FirstDifference(written, golden)
      << "\nIf the format changed on purpose, see the top of this test for how to regenerate "
      << GoldenPath();
}

TEST_F(FormatGoldenTest, TheKeptFileReadsBack) {
  std::filesystem::copy_file(GoldenPath(), name_ + ".KBF");
  Run(Operation::kOPEN, {0x42});
  ASSERT_EQ(error(), 0);
  Run(Operation::kRECORDSfile);
  EXPECT_EQ(call_.result, 3);

  // In last-name order: Brown (BLOB), Jones (two pieces of notes), Smith.
  RunKey(Operation::kSETkey, 1);
  struct Expected {
    std::int32_t id;
    const char* last;
    std::string notes;
  };
  const Expected people[] = {{3, "Brown", ""}, {2, "Jones", std::string(300, 'n')}, {1, "Smith", "Likes tea."}};
  for (const Expected& person : people) {
    Run(Operation::kNEXT);
    ASSERT_EQ(error(), 0) << person.last;
    EXPECT_EQ(record_.id, person.id);
    EXPECT_EQ(Last(), person.last);
    const std::string notes(notes_, sizeof notes_);
    EXPECT_EQ(notes.substr(0, notes.find_last_not_of(' ') + 1), person.notes) << person.last;
  }
  Run(Operation::kNEXT);
  EXPECT_EQ(error(), 33);

  Run(Operation::kGETfileptr, {4});  // the table took number 1, the records 2 to 4
  ASSERT_EQ(error(), 0);
  Run(Operation::kBLOB_YIELD, {kPhoto, 0, 9});
  EXPECT_EQ(text(), "0123456789");

  // The OPT key on the first name has no entry for Brown.
  Run(Operation::kRECORDSkey, {}, {}, &people_.keys[2]);
  EXPECT_EQ(call_.result, 2);
}

}  // namespace
}  // namespace norvane::store::testing
