// Positions and resets, skipping, stream mode, unchanged PUTs and tables
// kept in the OEM character set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/store_records/keelbase_fixture.h"

namespace norvane::store {
namespace {

using drivers::Operation;
using testing::KeelbaseTest;

enum { kKeyId = 0, kKeyLast = 1 };

class KeelbasePositionsTest : public KeelbaseTest {
 protected:
  void AddFive() {
    CreateAndOpen();
    for (std::int32_t id = 1; id <= 5; ++id) AddPerson(id, id % 2 ? "Odd" : "Even");
  }
};

TEST_F(KeelbasePositionsTest, PositionsBringTheSequenceBack) {
  AddFive();
  Fill(3, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  Run(Operation::kPOSITIONfile);
  const std::string file_position = text();
  ASSERT_EQ(file_position.size(), 4u);
  RunKey(Operation::kPOSITIONkey, kKeyLast);
  const std::string key_position = text();
  EXPECT_EQ(key_position.size(), 4u + 12u);

  Run(Operation::kRESETfile, {}, {file_position});
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 4);

  RunKey(Operation::kRESETkey, kKeyLast, {}, {key_position});
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 5);  // the next "Odd" by record number

  Fill(0, "");
  RunKey(Operation::kREGETkey, kKeyLast, {}, {key_position});
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kREGETfile, {}, {file_position});
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kREGETfile, {}, {"    "});
  EXPECT_EQ(error(), 35);
}

// A read in key order answers POSITIONkey from the entry it read; the
// position must be the one a direct read gives, in the key followed and in
// another, and must follow a PUT that changes the key's field.
TEST_F(KeelbasePositionsTest, PositionsAfterReadsInKeyOrderMatchDirectReads) {
  AddFive();
  const auto direct_position = [&](std::int32_t id, int key) {
    Fill(id, "");
    RunKey(Operation::kGETfilekey, kKeyId);
    RunKey(Operation::kPOSITIONkey, key);
    return text();
  };
  for (const int key : {kKeyId, kKeyLast}) {
    std::vector<std::string> read_positions;
    std::vector<std::int32_t> ids;
    RunKey(Operation::kSETkey, kKeyLast);
    for (Run(Operation::kNEXT); error() == 0; Run(Operation::kNEXT)) {
      ids.push_back(record_.id);
      RunKey(Operation::kPOSITIONkey, key);
      read_positions.push_back(text());
    }
    ASSERT_EQ(ids.size(), 5u);
    for (std::size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(read_positions[i], direct_position(ids[i], key)) << "key " << key << ", id " << ids[i];
  }

  RunKey(Operation::kSETkey, kKeyLast);
  Run(Operation::kNEXT);
  const std::int32_t id = record_.id;
  Fill(id, "Changed");
  Run(Operation::kPUT);
  ASSERT_EQ(error(), 0);
  RunKey(Operation::kPOSITIONkey, kKeyLast);
  const std::string after_put = text();
  EXPECT_EQ(after_put, direct_position(id, kKeyLast));
}

// NEXT and PREVIOUS asked for their position answer what POSITION in the
// order read gives right after, with a long first run read ahead or not.
TEST_F(KeelbasePositionsTest, ReadsWithPositionAnswerThePositionOfTheirOrder) {
  AddFive();
  struct OrderCase {
    int key;  // -1: record-number order
    Operation read;
  };
  const OrderCase cases[] = {{-1, Operation::kNEXT},      {-1, Operation::kPREVIOUS},
                             {kKeyId, Operation::kNEXT},  {kKeyId, Operation::kPREVIOUS},
                             {kKeyLast, Operation::kNEXT}, {kKeyLast, Operation::kPREVIOUS}};
  for (const char* read_ahead : {"READAHEAD=1", "READAHEAD=20"}) {
    Run(Operation::kSEND, {}, {read_ahead});
    for (const OrderCase& c : cases) {
      SCOPED_TRACE(std::string(read_ahead) + " key " + std::to_string(c.key));
      if (c.key < 0) Run(Operation::kSETfile); else RunKey(Operation::kSETkey, c.key);
      std::vector<std::int32_t> ids;
      for (Run(c.read, {drivers::kReadWithPosition}); error() == 0; Run(c.read, {drivers::kReadWithPosition})) {
        const std::string answered = text();
        ids.push_back(record_.id);
        if (c.key < 0) Run(Operation::kPOSITIONfile); else RunKey(Operation::kPOSITIONkey, c.key);
        EXPECT_EQ(answered, text()) << record_.id;
      }
      EXPECT_EQ(ids.size(), 5u);
    }
  }
  Run(Operation::kSEND, {}, {"readahead=0"});
  EXPECT_EQ(text(), "1");
  Run(Operation::kSEND, {}, {"READAHEAD"});
  EXPECT_EQ(text(), "1");
}

TEST_F(KeelbasePositionsTest, SkipAndTheEndsOfASequence) {
  AddFive();
  RunKey(Operation::kSETkey, kKeyId);
  Run(Operation::kSKIP, {2});
  Run(Operation::kNEXT);
  EXPECT_EQ(record_.id, 3);
  Run(Operation::kSKIP, {10});  // stops at the end
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(Run(Operation::kEOF), 1);
  EXPECT_EQ(Run(Operation::kBOF), 0);
  Run(Operation::kPREVIOUS);  // the skip stopped on the last record
  EXPECT_EQ(record_.id, 4);

  // SETkeyptr continues in key order from the record's own value.
  Fill(2, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  const std::int32_t pointer = Run(Operation::kPOINTERfile);
  RunKey(Operation::kSETkeyptr, kKeyLast, {pointer});
  std::vector<std::int32_t> ids;
  while (Run(Operation::kNEXT), error() == 0) ids.push_back(record_.id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 4, 1, 3, 5}));
}

TEST_F(KeelbasePositionsTest, UnchangedPutStillReleasesTheHold) {
  AddFive();
  Run(Operation::kHOLDfile);
  Fill(1, "");
  RunKey(Operation::kGETfilekey, kKeyId);
  Run(Operation::kGET_PROPERTY, {0}, {"29445"});
  EXPECT_EQ(text(), "1");
  Run(Operation::kPUT);
  ASSERT_EQ(error(), 0);
  Run(Operation::kGET_PROPERTY, {0}, {"29445"});
  EXPECT_EQ(text(), "0");
}

TEST_F(KeelbasePositionsTest, StreamedChangesAreKeptAfterFlush) {
  CreateAndOpen();
  Run(Operation::kSTREAM);
  for (std::int32_t id = 1; id <= 50; ++id) AddPerson(id, "Streamed");
  Run(Operation::kFLUSH);
  ASSERT_EQ(error(), 0);
  Run(Operation::kCLOSE);
  Run(Operation::kOPEN, {0x40});
  EXPECT_EQ(Run(Operation::kRECORDSfile), 50);
  EXPECT_EQ(RunKey(Operation::kRECORDSkey, kKeyId), 50);
}

// In an OEM table the text is stored and ordered in the OEM character set:
// the pound sign (ANSI 0xA3, OEM 0x9C) then sorts after e acute (ANSI 0xE9,
// OEM 0x82), while in an ANSI table it sorts before it. So it is whether the
// entries come with each ADD or from a key build over appended records.
TEST_F(KeelbasePositionsTest, OemTablesOrderTheirTextInTheOemCharacterSet) {
  for (const bool built : {false, true}) {
  for (const bool oem : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "oem " << oem << " built " << built);
    if (people_.state) Run(Operation::kDESTROY);
    people_.attributes = drivers::kDeclCreate | (oem ? drivers::kDeclOem : 0);
    CreateAndOpen();
    if (built) {
      Run(Operation::kCLOSE);
      Run(Operation::kOPEN, {0x12});
      for (const auto& [id, last] : {std::pair{1, "\xA3"}, std::pair{2, "\xE9"}}) {
        Fill(id, last);
        Run(Operation::kAPPEND);
      }
      RunKey(Operation::kBUILDkey, kKeyLast);
      ASSERT_EQ(error(), 0);
    } else {
      AddPerson(1, "\xA3");
      AddPerson(2, "\xE9");
    }
    RunKey(Operation::kSETkey, kKeyLast);
    Run(Operation::kNEXT);
    EXPECT_EQ(record_.id, oem ? 2 : 1);
    EXPECT_EQ(Last(), oem ? "\xE9" : "\xA3");  // read back in ANSI
    Run(Operation::kCLOSE);
  }
  }
}

}  // namespace
}  // namespace norvane::store
